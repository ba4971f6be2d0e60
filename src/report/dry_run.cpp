#include "report/dry_run.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "data/run_summary.h"
#include "report/calendar.h"
#include "report/game_check.h"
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

// The bytes of the directory's regular files; nothing when one cannot be
// measured.
std::optional<std::uint64_t> directoryBytes(Platform& directory) {
  std::uint64_t bytes = 0;
  try {
    for (const DirectoryEntry& entry : directory.listDirectory()) {
      if (entry.type != EntryType::regularFile) continue;
      std::unique_ptr<File> file = directory.openFile(entry.name, OpenMode::readOnly);
      bytes += file->size();
      file->close();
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
    if (!freeSpace) return true;  // a preview would tell nothing of the room either
    // The room that any user may write: root's is never less.
    constexpr std::uint32_t notRoot = 1;
    const std::optional<std::uint64_t> free = freeSpace(directory, notRoot);
    if (!free) return true;
    const std::optional<std::uint64_t> bytes = directoryBytes(source);
    constexpr std::uint64_t mib = 1024 * 1024;
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max() / 8;
    return bytes && *bytes < most && *free >= 4 * *bytes + 4 * mib + spaceMargin;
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
