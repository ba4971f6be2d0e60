/*
 * Reads the end of the error log into memory, parses it into records and compares each with the
 * last run's day and the last good run's moment, to keep the failures that no later run has left
 * behind. Days are compared first, and the time counts only within the good run's own day. A log
 * that cannot be opened or read leaves a view without records instead of stopping the report.
 */
#include "report/error_log.h"

#include "data/game_files.h"
#include "platform/platform.h"

namespace grmaint {

ErrorLogView readErrorLog(Platform& directory, const std::optional<std::string>& lastRunDate,
                          bool dayMarkerAfterLog, const std::optional<LoggedMoment>& lastGoodRun) {
  ErrorLogView view;
  std::vector<ErrorRecord> records;
  try {
    const std::unique_ptr<File> file =
        directory.openFile(std::string(errorLogName), OpenMode::readOnly);
    view.bytes = file->size();
    const std::uint64_t offset =
        view.bytes > errorLogTailBytes ? view.bytes - errorLogTailBytes : 0;
    std::string tail(static_cast<std::size_t>(view.bytes - offset), '\0');
    // Cuts the buffer to the bytes really read, so that a short read leaves no zero bytes for the
    // parser.
    tail.resize(file->readAt(offset, tail.data(), tail.size()));
    // A tail that does not start at the log's first byte may begin inside a record.
    records = errorRecordsIn(tail, offset > 0);
    view.file = true;
  } catch (const RunFailure&) {
    // No log, or none that can be read: no failure is known.
  }
  const std::size_t shown = records.size() < errorRecordsShown ? records.size() : errorRecordsShown;
  view.records.assign(records.end() - static_cast<std::ptrdiff_t>(shown), records.end());

  const std::optional<CalendarDate> lastRun =
      lastRunDate ? parseCalendarDate(*lastRunDate) : std::nullopt;
  for (const ErrorRecord& record : records) {
    // A record whose date is no day cannot be placed; it counts as recent.
    if (const std::optional<CalendarDate> recordDay = parseCalendarDate(record.date)) {
      const long day = dayNumber(*recordDay);
      if (lastRun &&
          (day < dayNumber(*lastRun) || (dayMarkerAfterLog && day == dayNumber(*lastRun))))
        continue;
      if (lastGoodRun) {
        const long goodDay = dayNumber(lastGoodRun->day);
        if (day < goodDay || (day == goodDay && record.time <= lastGoodRun->time)) continue;
      }
    }
    view.sinceLastRun.push_back(record);
  }
  if (lastRun || lastGoodRun) {
    view.lastRunNormal = view.sinceLastRun.empty();
  } else if (!records.empty()) {
    // Records without a known run count as a failure; with neither, the answer stays unset.
    view.lastRunNormal = false;
  }
  return view;
}

}  // namespace grmaint
