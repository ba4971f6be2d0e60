// The run-wide values that the procedures of one run share. Nothing here
// survives the run except what the procedures write to files.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "data/file_channel.h"
#include "data/run_summary.h"
#include "data/tables.h"
#include "data/today_parts.h"
#include "platform/platform.h"
#include "text/lookup_tables.h"

namespace grmaint {

// The unpacked copy of a state record, entries 1 to fieldCount.
using WorkFields = std::array<std::string, fieldCount + 1>;

// The last date text that the run's day count counted, and its count.
struct CountedDate {
  bool held = false;
  std::string text;
  Number elapsedDays = 0;
  Number dateMonth = 0;
};

struct RunState {
  explicit RunState(Platform& platformIn)
      : platform(platformIn), channel(platformIn, currentStep) {}

  Platform& platform;
  Label currentStep = stepLabel::startUp;

  std::string outLine;
  std::string versionText;
  std::string lastRunDate;
  std::string seasonLengthText;
  std::string rolloverDate;
  TodayParts today;  // the day's texts, made again when the day changes
  // The day counts' today, taken at the run's first count: every record of
  // the run is counted against the same day.
  std::optional<TodayParts> countingDay;
  CountedDate lastCounted;

  LookupTables tables;
  FileChannel channel;
  WorkFields workFields;

  RecordNumber playerCount = 0;
  RecordNumber stateCount = 0;
  RecordNumber teamCount = 0;
  RecordNumber whoCount = 0;
  RecordNumber gabCount = 0;
  RecordNumber passCount = 0;
  RecordNumber currentRecord = 0;
  std::size_t wipedFiles = 0;  // the files the empty-game wipe deleted
  // The rollover deleted GAB.GRD or found none, and nothing of the run makes
  // it again: the expiry has no message to look at and no file to delete.
  bool gabFileGone = false;

  RunSummary summary;

  TeamTable teamTable;
  WhoTable whoTable;
  RecordNumber loadedTeamCount = 0;
};

}  // namespace grmaint
