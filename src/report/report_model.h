// The content of a report, shared by the text and the JSON form. Texts from
// the game files are kept as stored (trailing blanks and NUL bytes removed);
// each form shows them in its own way.
#pragma once

#include "data/state_file.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/file_channel.h"
#include "report/calendar.h"
#include "report/directory_copy.h"
#include "report/error_log.h"
#include "report/game_snapshot.h"
#include "text/text_helpers.h"

namespace grmaint {

enum class PlayerStatus { active, unknownDate, dueForRemoval, free };

struct PlayerLine {
  RecordNumber number = 0;
  std::string name;
  std::string lastActive;
  Number days = 0;  // the day count of the maintenance on the report's date
  PlayerStatus status = PlayerStatus::active;
  bool damaged = false;
};

struct TeamMember {
  int slot = 0;                     // 1 to 4
  Number player = 0;                // the slot's player number
  std::optional<std::string> name;  // nothing when that record holds no player
};

struct TeamLine {
  RecordNumber number = 0;
  std::string name;
  std::string secondText;
  std::vector<TeamMember> members;  // the slots that are not empty
  bool damaged = false;
};

struct HeldLine {
  RecordNumber number = 0;
  std::string name;
  std::string heldSince;
  std::optional<CalendarDate> letGoOn;  // nothing: never
};

struct GabSummary {
  std::size_t records = 0;
  std::size_t inUse = 0;
  std::size_t dueForErasure = 0;  // in use and more than 14 days old
};

struct SeasonView {
  enum class State { missing, off, unscheduled, scheduled };
  State state = State::missing;
  std::string lengthText;      // as configured
  Number lengthDays = 0;       // as the maintenance reads it: 30, 60 or 90
  std::string configuredDate;  // as configured
  std::string rolloverDate;    // with its day made "01", as the maintenance reads it
  bool overdue = false;
  std::optional<long> daysToGo;  // nothing when overdue or not a date
};

struct GridCell {
  int first = 0;
  int second = 0;
};

inline constexpr int gridSize = 16;
inline constexpr GridCell holdingCell{holdingFirst, holdingSecond};

struct PlayerPosition {
  RecordNumber number = 0;
  GridCell cell;
};

struct GridMap {
  // Indexed [first][second], 1 to 16.
  std::array<std::array<int, gridSize + 1>, gridSize + 1> players{};
  std::array<std::array<bool, gridSize + 1>, gridSize + 1> ships{};
  std::vector<PlayerPosition> positions;
  std::vector<RecordNumber> offGrid;  // players whose location is not a cell
};

struct TonightView {
  enum class Outcome { done, wiped, refused, failed };
  Outcome outcome = Outcome::done;
  int exitStatus = 0;
  std::vector<RecordNumber> playersRemoved;
  std::vector<RecordNumber> teamsEmptied;
  std::vector<RecordNumber> playersLetGo;
  std::vector<RecordNumber> messagesErased;
  bool rollover = false;
  bool wiped = false;
  bool seasonOffAfter = false;
  std::optional<std::string> nextRollover;
  std::vector<std::string> errorLog;  // the lines the run appends to GRMAINT.ERR
  // For a failed run: the code and label that the error trap shows, and
  // what in the game causes the failure ("" when the game shows no cause).
  std::optional<int> failureCode;
  std::optional<int> failureLabel;
  std::string failureCause;
  std::string failureFile;  // the file it concerns, "" when the step names none
  std::vector<std::string> filesWritten;
  std::vector<std::string> filesDeleted;
};

// One thing the check finds wrong, the most serious kind first.
enum class Severity { failure, problem };

struct Finding {
  Severity severity = Severity::problem;
  std::string file;  // the game file it concerns, "." for the directory
  std::string message;
  std::optional<int> code;   // the failure code a run gives, where one applies
  std::optional<int> label;  // the step label, where one applies
};

struct Report {
  std::string date;
  std::string directory;
  std::optional<std::string> lastRun;
  std::vector<LeftOutEntry> leftOut;
  bool hasPlayerFile = false;
  std::vector<PlayerLine> players;
  std::vector<TeamLine> teams;
  std::vector<HeldLine> held;
  GabSummary gab;
  SeasonView season;
  ShipRoster roster;
  GridMap map;
  TonightView tonight;
  ErrorLogView errorLog;          // GRMAINT.ERR as it stands
  std::vector<Finding> findings;  // what the check finds wrong
};

const char* statusText(PlayerStatus status);
const char* outcomeText(TonightView::Outcome outcome);
const char* severityText(Severity severity);

}  // namespace grmaint
