// What one copy of a game directory holds, read through the file channel the
// way the maintenance reads it: record counts, the fields the report shows,
// and whether a record is damaged (cut short by the end of its file, or
// holding bytes that are neither text nor the NUL of never-written bytes).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_channel.h"
#include "data/player_file.h"
#include "data/record_ranges.h"
#include "data/state_file.h"
#include "text/text_helpers.h"

namespace grmaint {

struct RunState;

// A field as stored, kept in place: a snapshot of a large game holds a few
// of them for every record, without a string of its own each.
template <std::size_t Width>
class StoredField {
  static_assert(Width < 256);

 public:
  StoredField() = default;
  explicit StoredField(std::string_view text)
      : length_(static_cast<std::uint8_t>(std::min(text.size(), Width))) {
    std::copy_n(text.data(), length_, bytes_.data());
  }
  std::string_view view() const { return {bytes_.data(), length_}; }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  friend bool operator==(const StoredField& field, std::string_view text) {
    return field.view() == text;
  }

 private:
  std::array<char, Width> bytes_{};
  std::uint8_t length_ = 0;
};

struct PlayerSlot {
  StoredField<playerRecord::nameWidth> name;          // field 1 as stored
  StoredField<playerRecord::lastDateWidth> lastDate;  // field 3 as stored
  bool free = false;                                  // field 1 all blanks or all NUL
  bool damaged = false;
};

struct StateSlot {
  StoredField<stateRecord::locationWidth> location;      // field 1 as stored
  StoredField<stateRecord::heldSinceWidth> heldSince;    // field 9 as stored
  StoredField<stateRecord::teamFlagWidth> teamFlag;      // field 8 as stored
  StoredField<stateRecord::teamNumberWidth> teamNumber;  // field 11 as stored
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

// The most records a player, state or team file may hold for a report: the
// game's own tables hold 48 players and 12 teams, and a report keeps every
// record of these files, with its lines in the report's text, so a file past
// this (a sparse file of gigabytes, for one) is refused rather than allowed
// to take the machine's memory. All three files at this many records, every
// text of them bytes that JSON escapes sixfold, keep a JSON report under
// 28 MiB; GAB.GRD, summarised as it is read, needs no such bound.
inline constexpr RecordNumber recordsReadAtMost = 5'000;

// GAB.GRD summarised while it is read: a file of any number of messages
// costs the same little memory.
struct GabCounts {
  std::size_t records = 0;
  RecordRanges inUse;                   // field 1 is not two blanks (NUL bytes are in use)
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
  // The lines of HELLO.TXT that are no announcement lines, counted up to
  // one more than a rollover keeps.
  std::size_t textLines = 0;

  bool holds(const std::string& name) const;
};

// Whether the snapshot reads the messages of GAB.GRD or only notes the file.
enum class MessageReading { counted, skipped };

// Reads the copy that `run`'s platform reaches. Files that are not there are
// not opened, so reading creates nothing.
GameSnapshot readGameSnapshot(RunState& run, MessageReading messages = MessageReading::counted);

// A field as stored without its trailing blanks and NUL bytes.
std::string trimmedField(std::string_view field);

}  // namespace grmaint
