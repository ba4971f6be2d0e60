#include "report/dry_run.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "data/game_files.h"
#include "data/player_file.h"
#include "data/record_layout.h"
#include "data/run_summary.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "report/calendar.h"
#include "report/game_check.h"
#include "report/game_snapshot.h"
#include "report/last_night.h"
#include "report/night_warnings.h"
#include "report/text_report.h"
#include "undo/history_log.h"

namespace grmaint {

DryRunStatus dryRunStatus(const Report& report, bool refuseDangerous) {
  if (report.tonight.outcome == TonightView::Outcome::refused) return dryRunRefused;
  if (refuseDangerous && !dangerousReasons(report).empty()) return dryRunRefusedDangerous;
  if (report.tonight.outcome == TonightView::Outcome::failed) return dryRunFails;
  std::vector<Finding> warnings;
  addNightWarnings(warnings, report);
  const bool fails = std::any_of(warnings.begin(), warnings.end(), [](const Finding& finding) {
    return finding.severity == Severity::failure;
  });
  return fails ? dryRunFails : warnings.empty() ? dryRunDone : dryRunWarned;
}

NightForesight foreseeNight(const ReportSystem& system, Platform& source,
                            const std::string& directory) {
  const DateTime now = source.now();
  const Report report = makeReport(system, source, directory, dateOf(now), now);
  NightForesight foresight;
  foresight.playersInUse = report.playersInUse;
  if (report.tonight.outcome == TonightView::Outcome::refused) return foresight;
  std::vector<Finding> warnings;
  addNightWarnings(warnings, report);
  for (const Finding& warning : warnings)
    foresight.warnings.push_back({std::string(warning.kind), warning.message});
  for (const Finding& reason : dangerousReasons(report))
    foresight.reasons.push_back({std::string(reason.kind), reason.message});
  return foresight;
}

namespace {

NightAccountWatch::Warnings warningsOf(const Report& report) {
  std::vector<Finding> findings;
  addNightWarnings(findings, report);
  NightAccountWatch::Warnings warnings;
  for (const Finding& finding : findings)
    warnings.push_back({std::string(finding.kind), finding.message});
  return warnings;
}

// A file whose records the report keeps one by one and that holds more of
// them than a report reads: the preview of such a game fails, and says so.
bool pastTheReportsLimit(std::string_view name, std::uint64_t size, bool ignoreCase) {
  const RecordLayout layouts[] = {
      {playerRecord::fileName, playerRecord::recordLength, playerRecord::widths},
      {stateRecord::fileName, stateRecord::recordLength, stateRecord::widths},
      {teamRecord::fileName, teamRecord::recordLength, teamRecord::widths},
  };
  for (const RecordLayout& layout : layouts)
    if (sameFileName(name, layout.fileName, ignoreCase) &&
        recordsInLength(size, layout.recordLength) > recordsReadAtMost)
      return true;
  return false;
}

// The bytes of the directory's regular files; nothing when one cannot be
// measured, when their sum passes what a count holds, or when the preview
// would refuse to read one (see pastTheReportsLimit).
std::optional<std::uint64_t> directoryBytes(Platform& directory) {
  std::uint64_t bytes = 0;
  try {
    for (const DirectoryEntry& entry : directory.listDirectory()) {
      if (entry.type != EntryType::regularFile) continue;
      std::unique_ptr<File> file = directory.openFile(entry.name, OpenMode::readOnly);
      const std::uint64_t size = file->size();
      file->close();
      if (pastTheReportsLimit(entry.name, size, directory.namesIgnoreCase())) return std::nullopt;
      if (size > std::numeric_limits<std::uint64_t>::max() - bytes) return std::nullopt;
      bytes += size;
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

NightAccountWatch accountWatch(const ReportSystem& system, const std::string& directory) {
  NightAccountWatch watch;
  // A report with only what the clock's warnings are told from.
  watch.clock = [](Platform& source, const std::string& lastRun) {
    Report report;
    report.date = calendarText(dateOf(source.now()));
    if (!lastRun.empty()) report.lastRun = lastRun;
    report.history = historyViewOf(source);
    report.boot = bootMarkOf(source);
    return warningsOf(report);
  };
  // And one with only what the removals' are told from.
  watch.removals = [](const RunSummary& summary) {
    Report report;
    report.playersInUse = static_cast<std::size_t>(summary.playersAtGuard);
    report.tonight.wiped = summary.gameWiped;
    report.tonight.playersRemoved.countOnly(summary.playersRemoved.size());
    return warningsOf(report);
  };
  watch.roomToSpare = [freeSpace = system.freeSpace, directory](Platform& source) {
    // Measured first: a game whose preview fails has it made, and told.
    const std::optional<std::uint64_t> bytes = directoryBytes(source);
    if (!bytes) return false;
    if (!freeSpace) return true;  // a preview would tell nothing of the room either
    // The room that any user may write: root's is never less.
    constexpr std::uint32_t notRoot = 1;
    const std::optional<std::uint64_t> free = freeSpace(directory, notRoot);
    if (!free) return true;
    constexpr std::uint64_t mib = 1024 * 1024;
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max() / 8;
    return *bytes < most && *free >= 4 * *bytes + 4 * mib + spaceMargin;
  };
  return watch;
}

int dryRunPreview(const ReportSystem& system, Platform& source, const std::string& directory,
                  const std::function<bool(std::string_view)>& show, bool refuseDangerous) {
  std::string text;
  DryRunStatus status = dryRunNotMade;
  try {
    const DateTime now = source.now();
    const Report report = makeReport(system, source, directory, dateOf(now), now);
    text = tonightText(report);
    // What the check finds follows the preview, as grreport --check says it.
    if (!report.findings.empty()) text += "\nFindings\n" + findingsText(report.findings);
    status = dryRunStatus(report, refuseDangerous);
  } catch (const std::bad_alloc&) {
    source.printError("grmaint: cannot preview tonight's run: out of memory\n");
    return dryRunNotMade;
  } catch (const std::exception& failure) {
    source.printError(std::string("grmaint: cannot preview tonight's run: ") + failure.what() +
                      "\n");
    return dryRunNotMade;
  }
  return show(text) ? status : dryRunNotMade;
}

}  // namespace grmaint
