// The error log GRMAINT.ERR as the report reads it: only its tail, so that a
// log of any length or content takes the same little memory and time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/error_record.h"
#include "report/calendar.h"

namespace grmaint {

class Platform;

// The most of the log's end that is read: over a thousand records.
inline constexpr std::size_t errorLogTailBytes = 64 * 1024;
// The records a report shows.
inline constexpr std::size_t errorRecordsShown = 5;

// A moment as both logs give it (GRMAINT.ERR and the history GRMAINT.LOG),
// on the clock of the runs that wrote them.
struct LoggedMoment {
  CalendarDate day;
  std::string time;  // HH:MM:SS
};

struct ErrorLogView {
  bool file = false;                 // the log is there and could be read
  std::uint64_t bytes = 0;           // its length
  std::vector<ErrorRecord> records;  // the last records, oldest first, at most errorRecordsShown
  // The records of the tail that no later run has left behind (all of them
  // when no run is known): the failures since the last good run.
  std::vector<ErrorRecord> sinceLastRun;
  // Whether the last run ended normally: no error record came after it.
  // Nothing when no run is known.
  std::optional<bool> lastRunNormal;
};

// Reads the end of the log in `directory` and relates it to the runs that
// came after its records. A record dated before the day of the last run (the
// first item of DATE.GRD, as stored) is past. With `dayMarkerAfterLog`
// (DATE.GRD was last written after the log was), no record of the log came
// from the run that wrote the day, so a record of that day is an earlier
// run's that a later one followed (as when DATE.GRD is removed after a
// failure and the run started again). A record at or before `lastGoodRun`,
// the end of the last run that the history has as done, is past too: that
// run followed it, and the file times that `dayMarkerAfterLog` rests on need
// not tell (a file system that keeps whole seconds, a copied game, a system
// without them). Only a run that followed a failure ends in the same second
// as its record.
ErrorLogView readErrorLog(Platform& directory, const std::optional<std::string>& lastRunDate,
                          bool dayMarkerAfterLog = false,
                          const std::optional<LoggedMoment>& lastGoodRun = std::nullopt);

}  // namespace grmaint
