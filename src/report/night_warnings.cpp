/*
 * Turns a report's facts about tonight into findings on mass removals, a doubtful clock and scarce
 * disk space, then picks out those that make the night dangerous and the advice to print. Nothing
 * is kept between calls: each function works from the Report it is given. Its preview, history,
 * boot mark, last run and free bytes must therefore be filled in first, since a missing optional
 * value silences the warning that rests on it.
 */
#include "report/night_warnings.h"

#include <algorithm>

#include "data/game_files.h"
#include "report/report_model.h"
#include "run/run_sequence.h"

namespace grmaint {
namespace {

const std::string dayMarker(dayMarkerName);

std::string days(long count) { return std::to_string(count) + (count == 1 ? " day" : " days"); }

// A number of bytes in KiB below 10 MiB, else in MiB: `up` rounds up (what
// is needed), else down (what is free).
std::string amount(std::uint64_t bytes, bool up) {
  // The two roundings keep a message from promising too much room: 5000 bytes are 5 KiB when
  // needed but 4 KiB when free. Exactly 10 MiB is already told in MiB.
  constexpr std::uint64_t kib = 1024;
  constexpr std::uint64_t mib = kib * 1024;
  const std::uint64_t unit = bytes < 10 * mib ? kib : mib;
  const std::uint64_t count = bytes / unit + (up && bytes % unit != 0 ? 1 : 0);
  return std::to_string(count) + (unit == kib ? " KiB" : " MiB");
}

// Adds a finding of severity problem without a failure code. The finding for a full disk needs a
// code and a higher severity, so addSpaceFindings() builds that one itself.
void warn(std::vector<Finding>& findings, std::string_view kind, const std::string& file,
          std::string message) {
  findings.push_back(
      {Severity::problem, file, std::move(message), std::nullopt, std::nullopt, "", kind});
}

void addRemovalWarnings(std::vector<Finding>& findings, const Report& report) {
  const TonightView& tonight = report.tonight;
  const std::size_t players = report.playersInUse;
  const std::size_t removed = tonight.playersRemoved.total();
  const std::string file(playerRecord::fileName);
  // A wipe is told instead of a mass removal, not besides it, so one night gives at most one of
  // the two.
  if (tonight.wiped) {
    warn(findings, findingKind::wipe, file,
         "tonight's run removes every player (" + std::to_string(removed) +
             ") and wipes the game: every *.GRD file is deleted");
  } else if (removed > 0 && 2 * removed >= players) {
    // Doubling the removed count avoids the rounding of a halved player count: 3 of 5 warns (6 >=
    // 5), 2 of 5 does not (4 < 5). The test for more than zero keeps a game without players quiet.
    warn(findings, findingKind::massRemoval, file,
         "tonight's run removes " + std::to_string(removed) + " of the " + std::to_string(players) +
             " players, half of them or more");
  }
}

void addGapWarnings(std::vector<Finding>& findings, const Report& report) {
  const std::optional<long> gap = daysSinceLastRun(report);
  if (!gap) return;
  // A gap is known only when lastRun holds a value, so it can be dereferenced below. Gaps from 0
  // to quietGapDays pass without a warning.
  if (*gap < 0) {
    warn(findings, findingKind::clockBeforeLastRun, dayMarker,
         "the last run was on " + printable(*report.lastRun) + ", " + days(-*gap) +
             " after the report's date; the clock may be wrong");
  } else if (*gap > quietGapDays) {
    // A long gap alone cannot tell a wrong clock from missed nights. A clock that moved within one
    // boot settles it, and that kind counts as dangerous in dangerousReasons(), while the
    // suspicion below does not.
    if (const std::optional<long> moved = clockMovedWithinBoot(report)) {
      warn(findings, findingKind::clockJump, dayMarker,
           "the last run was " + days(*gap) +
               " ago, and the machine has not started again since, but its clock was set " +
               days(*moved < 0 ? -*moved : *moved) + (*moved < 0 ? " back" : " forward") +
               " in the meantime: the clock jumped");
    } else {
      warn(findings, findingKind::suspectClock, dayMarker,
           "the last run was " + days(*gap) +
               " ago; the clock may be wrong, or the maintenance has not run");
    }
  }
}

// The room the night needs: its new files and growth, without which it
// fails (a rewrite in place needs none), and with its undo data and a margin
// to spare, without which it is warned of.
void addSpaceFindings(std::vector<Finding>& findings, const Report& report) {
  const TonightView& tonight = report.tonight;
  if (!report.freeBytes || tonight.outcome == TonightView::Outcome::refused) return;
  const std::string free =
      "the file system has " + amount(*report.freeBytes, false) + " free for the run's user";
  // Only the game's own files count here, and room that is exactly enough passes. The return after
  // this finding keeps the milder low-space warning from repeating it.
  if (*report.freeBytes < tonight.gameBytesWritten) {
    findings.push_back(
        {Severity::failure, ".",
         free + "; tonight's run needs about " + amount(tonight.gameBytesWritten, true) +
             " for its new files and their growth, and fails for want of space: "
             "free some room before tonight's run",
         static_cast<int>(FailureCode::diskFull), std::nullopt, "", findingKind::noSpace});
    return;
  }
  // The larger total, undo data included, plus the margin is only warned of, since the night can
  // still do its work with less.
  const std::uint64_t needed = tonight.bytesWritten + spaceMargin;
  if (*report.freeBytes >= needed) return;
  warn(findings, findingKind::lowSpace, ".",
       free + "; tonight's run writes about " + amount(tonight.bytesWritten, true) +
           " with its undo data, and " + amount(spaceMargin, true) + " more is asked to spare");
}

}  // namespace

// Days from the last run to the report's date, by day number: 02-27-2023 to 03-01-2023 gives 2.
// Negative when the last run is dated later; nothing when there is no last run or either text does
// not parse as a date.
std::optional<long> daysSinceLastRun(const Report& report) {
  if (!report.lastRun) return std::nullopt;
  const std::optional<CalendarDate> last = parseCalendarDate(trimmedField(*report.lastRun));
  const std::optional<CalendarDate> today = parseCalendarDate(report.date);
  if (!last || !today) return std::nullopt;
  return dayNumber(*today) - dayNumber(*last);
}

namespace {

// The line of the last run that did a night's work and stands (no undo took
// it back): a refused night changed nothing, so the clock is judged against
// the night before it as long as the refusal lasts.
const HistoryEntry* lastNightWorked(const HistoryView& history) {
  // Undos met on the way back from the newest line and not yet matched to a run. Each one cancels
  // the nearest earlier run, done or failed: for done A, done B, undone, the walk skips B and
  // returns A. Refused nights neither match an undo nor end the walk.
  std::size_t undone = 0;
  for (auto entry = history.entries.rbegin(); entry != history.entries.rend(); ++entry) {
    switch (entry->outcome) {
      case HistoryEntry::Outcome::refused:
        break;
      case HistoryEntry::Outcome::undone:
        ++undone;
        break;
      case HistoryEntry::Outcome::done:
      case HistoryEntry::Outcome::failed:
        if (undone == 0) return &*entry;
        --undone;
        break;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<long> clockMovedWithinBoot(const Report& report) {
  const HistoryEntry* last = lastNightWorked(report.history);
  // The result points into the report's own history, so it is valid only as long as the report is.
  if (!report.boot || last == nullptr) return std::nullopt;
  const std::optional<BootMark>& then = last->boot;
  // Clocks are compared only under the same boot id; after a restart the difference would say
  // nothing about a clock being set.
  if (!then || then->id != report.boot->id) return std::nullopt;
  const auto now = static_cast<std::int64_t>(report.boot->clock);
  const auto before = static_cast<std::int64_t>(then->clock);
  constexpr std::int64_t day = 24 * 60 * 60;
  // Up to a day either way counts as no move, so a result is never zero. Signed values let a move
  // back come out negative: 36 hours back gives -1, as the division drops the fraction.
  if (now - before <= day && before - now <= day) return std::nullopt;
  return static_cast<long>((now - before) / day);
}

void addNightWarnings(std::vector<Finding>& findings, const Report& report) {
  addRemovalWarnings(findings, report);
  addGapWarnings(findings, report);
  addSpaceFindings(findings, report);
}

// Works the warnings out afresh instead of searching report.findings, so the answer does not
// depend on whether the check has filled them yet.
std::vector<Finding> dangerousReasons(const Report& report) {
  std::vector<Finding> warnings;
  addNightWarnings(warnings, report);
  std::vector<Finding> reasons;
  for (Finding& warning : warnings) {
    // Half the players can be very few, as 1 of 2, so a mass removal must also reach
    // leastMassRemoval to count. A suspect clock and scarce space are left as warnings.
    const bool refuses = warning.kind == findingKind::wipe ||
                         warning.kind == findingKind::clockBeforeLastRun ||
                         warning.kind == findingKind::clockJump ||
                         (warning.kind == findingKind::massRemoval &&
                          report.tonight.playersRemoved.total() >= leastMassRemoval);
    if (refuses) reasons.push_back(std::move(warning));
  }
  return reasons;
}

}  // namespace grmaint

namespace grmaint {

std::optional<std::string> tonightNextStep(const Report& report) {
  const TonightView& tonight = report.tonight;
  if (tonight.outcome == TonightView::Outcome::failed) {
    // The preview's list of written files tells how far the failing night gets. Undo data is
    // reported to nextStep() only when the day marker was written as well.
    const bool dayRecorded = std::find(tonight.filesWritten.begin(), tonight.filesWritten.end(),
                                       dayMarker) != tonight.filesWritten.end();
    return nextStep(report.directoryPath, dayRecorded,
                    dayRecorded && tonight.undoBytes.has_value());
  }
  // Reached only when the night does not fail. A refused night gets no advice here, and neither
  // does one without dangerous reasons.
  if (tonight.outcome != TonightView::Outcome::refused && !dangerousReasons(report).empty())
    return dangerousNextStep(report.directoryPath);
  return std::nullopt;
}

}  // namespace grmaint
