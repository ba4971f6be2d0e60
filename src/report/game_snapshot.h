// What a game directory holds, read through the file channel the
// way the maintenance reads it: record counts, the fields the report shows,
// and whether a record is damaged (cut short by the end of its file, or
// holding bytes that are neither text nor the NUL of never-written bytes).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_channel.h"
#include "data/player_file.h"
#include "data/record_ranges.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "report/game_view.h"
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
  StoredField<teamRecord::text1Width> text1;
  StoredField<teamRecord::text2Width> text2;
  StoredField<teamRecord::membersWidth> members;  // field 3 as stored, 12 characters
  bool damaged = false;
};

// What tells the changes of a run, a bit for each record: all that the
// snapshot of the game after tonight's preview keeps of its record files.
struct RecordMarks {
  std::vector<bool> freePlayers;  // SAILORS.GRD record n is free, at index n - 1
  std::vector<bool> heldStates;   // GREEF.GRD record n holds the holding location
  std::vector<bool> emptyTeams;   // TEAM.GRD record n has no members (field 3 begins "00000000")
};

// A record of a file with its date field as stored.
struct DatedRecord {
  RecordNumber number = 0;
  std::string date;
};

inline constexpr std::size_t laterDatesKept = 5;

// The most records a player, state or team file may hold for a report, far
// past the game's own tables (48 players and 12 teams) and past the largest
// games the maintenance is measured on (100,000 players). The snapshot keeps
// the shown fields of each record, about 120 bytes for a player with its
// state and team record, and the game after the preview a bit each; the
// report itself keeps only the first items of its lists. So all three files
// at this many records, of any content (0xFF bytes that JSON escapes
// sixfold included), keep a report or a dry run under 32 MiB (24 MiB at
// worst as measured, a night that removes every player); a file past
// it (a sparse file of gigabytes, for one) is refused rather than allowed to
// take the machine's memory. GAB.GRD, summarised as it is read, needs no
// such bound.
inline constexpr RecordNumber recordsReadAtMost = 150'000;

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
  std::vector<std::string> names;  // the game's file names
  bool ignoreCase = false;
  std::vector<PlayerSlot> players;  // record n at index n - 1
  std::vector<StateSlot> states;
  std::vector<TeamSlot> teams;
  RecordMarks marks;  // instead of the three above, in a snapshot of marks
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

// What a snapshot keeps: the game as the report shows it (the shown fields
// of every record, the messages counted), or, for the game after tonight's
// preview, only the marks of the records (the messages the run tells itself).
enum class SnapshotDepth { whole, marks };

// For a snapshot of marks after tonight's preview: the snapshot of the game
// before it, and for each record file the stretches of its bytes that the
// run may have changed (nothing: any of them). Only the records that those
// stretches touch are read again; the others keep their marks from before.
struct KnownChanges {
  const GameSnapshot* before = nullptr;
  std::function<std::optional<std::vector<ByteRange>>(const std::string& name)> changed;
};

// Reads the game that `run`'s platform reaches. Files that are not there are
// not opened, so reading creates nothing.
GameSnapshot readGameSnapshot(RunState& run, SnapshotDepth depth = SnapshotDepth::whole,
                              const KnownChanges* changes = nullptr);

}  // namespace grmaint
