/*
 * Turns a filled-in report into warnings appended to the caller's findings. addNightWarnings runs
 * three independent checks on removals, dates and disk space, in that order, and each adds at most
 * one finding. They only read the report, so its tonight view, dates, player count and free bytes
 * must be set before the call.
 */
#include "report/night_warnings.h"

#include <algorithm>

#include "data/game_files.h"
#include "report/report_model.h"

namespace grmaint {
namespace {

const std::string dayMarker(dayMarkerName);

std::string days(long count) { return std::to_string(count) + (count == 1 ? " day" : " days"); }

// A number of bytes in KiB below 10 MiB, else in MiB: `up` rounds up (what
// is needed), else down (what is free).
std::string amount(std::uint64_t bytes, bool up) {
  // 10,000,000 bytes is under the 10 MiB limit, so it shows as 9766 KiB rounded up and 9765 KiB
  // rounded down.
  constexpr std::uint64_t kib = 1024;
  constexpr std::uint64_t mib = kib * 1024;
  const std::uint64_t unit = bytes < 10 * mib ? kib : mib;
  const std::uint64_t count = bytes / unit + (up && bytes % unit != 0 ? 1 : 0);
  return std::to_string(count) + (unit == kib ? " KiB" : " MiB");
}

void warn(std::vector<Finding>& findings, const std::string& file, std::string message) {
  findings.push_back({Severity::problem, file, std::move(message), std::nullopt, std::nullopt, ""});
}

void addRemovalWarnings(std::vector<Finding>& findings, const Report& report) {
  const TonightView& tonight = report.tonight;
  const std::size_t players = report.playersInUse;
  const std::size_t removed = tonight.playersRemoved.total();
  const std::string file(playerRecord::fileName);
  // Tested first, so that a wipe gives its own warning and not the one on half the players as
  // well.
  if (tonight.wiped) {
    warn(findings, file,
         "tonight's run removes every player (" + std::to_string(removed) +
             ") and wipes the game: every *.GRD file is deleted");
  } else if (removed > 0 && 2 * removed >= players) {
    // Doubling avoids a rounded half: 3 of 5 warns, 2 of 5 does not. The test for more than 0
    // keeps a game without players quiet.
    warn(findings, file,
         "tonight's run removes " + std::to_string(removed) + " of the " + std::to_string(players) +
             " players, half of them or more");
  }
}

void addGapWarnings(std::vector<Finding>& findings, const Report& report) {
  const std::optional<long> gap = daysSinceLastRun(report);
  if (!gap) return;
  // A gap exists only when lastRun is set, so reading it below is sound.
  if (*gap < 0) {
    warn(findings, dayMarker,
         "the last run was on " + printable(*report.lastRun) + ", " + days(-*gap) +
             " after the report's date; the clock may be wrong");
  } else if (*gap > quietGapDays) {
    warn(findings, dayMarker,
         "the last run was " + days(*gap) +
             " ago; the clock may be wrong, or the maintenance has not run");
  }
}

void addSpaceWarning(std::vector<Finding>& findings, const Report& report) {
  const TonightView& tonight = report.tonight;
  if (!report.freeBytes || tonight.outcome == TonightView::Outcome::refused) return;
  const std::uint64_t needed = tonight.bytesWritten + spaceMargin;
  // Room exactly equal to the need raises no warning.
  if (*report.freeBytes >= needed) return;
  warn(findings, ".",
       "the file system has " + amount(*report.freeBytes, false) +
           " free for the run's user; tonight's run writes about " +
           amount(tonight.bytesWritten, true) + " with its undo data, and " +
           amount(spaceMargin, true) + " more is asked to spare");
}

}  // namespace

std::optional<long> daysSinceLastRun(const Report& report) {
  if (!report.lastRun) return std::nullopt;
  const std::optional<CalendarDate> last = parseCalendarDate(trimmedField(*report.lastRun));
  const std::optional<CalendarDate> today = parseCalendarDate(report.date);
  if (!last || !today) return std::nullopt;
  // Last run on 30 April and a report for 2 May give 2, which is still quiet; 3 would warn.
  return dayNumber(*today) - dayNumber(*last);
}

void addNightWarnings(std::vector<Finding>& findings, const Report& report) {
  addRemovalWarnings(findings, report);
  addGapWarnings(findings, report);
  addSpaceWarning(findings, report);
}

}  // namespace grmaint
