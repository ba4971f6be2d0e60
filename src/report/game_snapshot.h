// What one copy of a game directory holds, read through the file channel the
// way the maintenance reads it: record counts, the fields the report shows,
// and whether a record is damaged (cut short by the end of its file, or
// holding bytes that are neither text nor the NUL of never-written bytes).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_channel.h"
#include "report/record_ranges.h"
#include "text/text_helpers.h"

namespace grmaint {

struct RunState;

struct PlayerSlot {
  std::string name;      // field 1 as stored
  std::string lastDate;  // field 3 as stored
  bool free = false;     // field 1 all blanks or all NUL
  bool damaged = false;
};

struct StateSlot {
  std::string location;    // field 1 as stored
  std::string heldSince;   // field 9 as stored
  std::string teamFlag;    // field 8 as stored
  std::string teamNumber;  // field 11 as stored
  bool damaged = false;
};

struct TeamSlot {
  std::string text1;
  std::string text2;
  std::string members;  // field 3 as stored, 12 characters
  bool damaged = false;
};

// A record of a file with its date field as stored.
struct DatedRecord {
  RecordNumber number = 0;
  std::string date;
};

inline constexpr std::size_t laterDatesKept = 5;

// GAB.GRD summarised while it is read: a file of any number of messages
// costs the same little memory.
struct GabCounts {
  std::size_t records = 0;
  RecordRanges inUse;                   // field 1 is not two blanks
  std::size_t erasedByDate = 0;         // in use and more than 14 days old on the clock's day
  std::vector<DatedRecord> laterDated;  // the first messages in use dated after that day
  std::size_t laterDatedCount = 0;      // all of them
};

struct ShipLine {
  Number first = 0;
  Number second = 0;
  Number amount = 0;
};

struct ShipRoster {
  bool file = false;             // SHIPS.GRD could be read
  std::vector<ShipLine> rows;    // lines of three whole numbers, the first kept
  std::size_t damagedLines = 0;  // lines of another form
  std::size_t moreLines = 0;     // well-formed lines beyond the ones kept
};

inline constexpr std::size_t shipLinesKept = 256;

struct ScheduleText {
  bool present = false;          // GRMAINT.CFG could be read
  std::string seasonLengthText;  // its first item, or empty
  std::string rolloverDate;      // its second item, else the day of the last run
  bool rolloverGiven = false;    // the file has a second item
};

struct GameSnapshot {
  std::vector<std::string> names;  // the copy's file names
  bool ignoreCase = false;
  std::vector<PlayerSlot> players;  // record n at index n - 1
  std::vector<StateSlot> states;
  std::vector<TeamSlot> teams;
  GabCounts messages;
  std::optional<std::string> lastRunDate;  // the first item of DATE.GRD
  ScheduleText schedule;
  ShipRoster roster;
  std::map<std::string, std::uint64_t> recordFileBytes;  // the length of each record file read

  bool holds(const std::string& name) const;
};

// Reads the copy that `run`'s platform reaches. Files that are not there are
// not opened, so reading creates nothing.
GameSnapshot readGameSnapshot(RunState& run);

// A field as stored without its trailing blanks and NUL bytes.
std::string trimmedField(std::string_view field);

}  // namespace grmaint
