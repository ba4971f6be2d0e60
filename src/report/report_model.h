// The content of a report, shared by the text and the JSON form, and the
// builders of its sections. Texts from the game files are kept as stored
// (trailing blanks and NUL bytes removed); each form shows them in its own way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/file_channel.h"
#include "data/state_file.h"
#include "platform/platform.h"
#include "report/calendar.h"
#include "report/error_log.h"
#include "report/game_entries.h"
#include "report/game_snapshot.h"
#include "report/last_night.h"
#include "text/lookup_tables.h"
#include "text/text_helpers.h"

namespace grmaint {

enum class PlayerStatus { active, unknownDate, dueForRemoval, free };

// A list that a file of many records makes long (100,000 players off the
// grid): its first items, which the report shows, and how many it holds in
// all. The items past the first are only counted, so that a report of any
// game keeps little of them.
inline constexpr std::size_t listItemsKept = 100;

template <typename Item>
class ShownList {
 public:
  // Whether an item added now is kept: one that is not need not be made.
  bool keeps() const { return items_.size() < listItemsKept; }
  void add(Item item) {
    if (keeps()) items_.push_back(std::move(item));
    ++total_;
  }
  // Counts items that are not kept.
  void countOnly(std::size_t count = 1) { total_ += count; }

  const std::vector<Item>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  // How many the list holds, kept or not, and how many of them are not kept.
  std::size_t total() const { return total_; }
  std::size_t more() const { return total_ - items_.size(); }
  bool empty() const { return total_ == 0; }

 private:
  std::vector<Item> items_;
  std::size_t total_ = 0;
};

// A record that a list names: its number and the name it holds ("" for none).
struct NamedRecord {
  RecordNumber number = 0;
  std::string name;
};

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
  std::size_t erasedByDate = 0;  // in use and more than 14 days old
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
  std::string name;  // as stored
};

struct GridMap {
  // Indexed [first][second], 1 to 16.
  std::array<std::array<int, gridSize + 1>, gridSize + 1> playerCounts{};  // players in each cell
  std::array<std::array<bool, gridSize + 1>, gridSize + 1> ships{};
  ShownList<PlayerPosition> players;  // where each player on the grid is
  ShownList<NamedRecord> offGrid;     // players whose location is not a cell
};

// How a failed run ends: the code and label that the error trap shows, the
// file it concerns ("" when the step names none) and what in the game causes
// the failure ("" when the game shows no cause).
struct TonightFailure {
  int code = 0;
  int label = 0;
  std::string file;
  std::string cause;
};

// "Error C: meaning; line L: meaning", as the reports tell a failure.
std::string failureSentence(const TonightFailure& failure);

// The block of room the night's files are counted in: the block that the
// common file systems give a file, so that a new file of a few bytes takes
// one whole.
inline constexpr std::uint64_t roomBlock = 4096;

struct TonightView {
  enum class Outcome { done, wiped, refused, failed };
  Outcome outcome = Outcome::done;
  int exitStatus = 0;
  ShownList<NamedRecord> playersRemoved;
  ShownList<NamedRecord> teamsEmptied;
  ShownList<NamedRecord> playersLetGo;
  RecordRanges messagesErased;
  // The state records the season reset rewrote, and the held players among
  // them; the messages in use of a GAB.GRD that the rollover or the wipe
  // deleted; the players in use at the daily guard and at the end
  // (countNotKnown where SAILORS.GRD could not be read).
  std::uint64_t movedByReset = 0;
  ShownList<NamedRecord> heldMovedByReset;
  std::uint64_t messagesDeletedWithGab = 0;
  std::uint64_t playersBefore = 0;
  std::uint64_t playersAfter = 0;
  bool rollover = false;
  bool wiped = false;
  bool seasonOff = false;  // the rollover is off after the run
  std::optional<std::string> nextRollover;
  std::vector<std::string> errorLog;  // the record appended to GRMAINT.ERR, without its asterisks
  std::optional<TonightFailure> failure;  // for a failed run
  std::vector<std::string> filesWritten;  // the undo data's journal among them
  std::vector<std::string> filesDeleted;
  // The undo data the run keeps: the length of GRMAINT.UND after it (which
  // follows the random roster's length, as the run's own does), and the
  // deleted files moved beside it (GRMAINT.UND.N); or why it keeps none.
  std::optional<std::uint64_t> undoBytes;
  std::size_t undoMoved = 0;  // files moved, those the run made and deleted among them
  std::string noUndo;
  // The bytes the run writes that take new room on the disk: the files it
  // replaces whole (the undo data's journal among them) and what the files
  // it writes in place grow by.
  std::uint64_t bytesWritten = 0;
  // The room that the game's own files need, all but the undo data's
  // journal (which the night can go without), in whole blocks of roomBlock.
  std::uint64_t gameBytesWritten = 0;
};

// One thing the check finds wrong, the most serious kind first.
enum class Severity { failure, problem };

// What a finding is about, as a short token that stays from one version to
// the next, so that a script can test it (the JSON member `kind`); the
// dangerous nights' kinds are the reasons that --refuse-dangerous gives.
namespace findingKind {
inline constexpr std::string_view tonightFails = "tonight-fails";
inline constexpr std::string_view undoStopped = "undo-stopped";
inline constexpr std::string_view wipe = "wipe";
inline constexpr std::string_view massRemoval = "mass-removal";
inline constexpr std::string_view clockBeforeLastRun = "clock-before-last-run";
inline constexpr std::string_view clockJump = "clock-jump";
inline constexpr std::string_view suspectClock = "suspect-clock";
inline constexpr std::string_view lowSpace = "low-space";
inline constexpr std::string_view noSpace = "no-space";
inline constexpr std::string_view readOnlyMount = "read-only-mount";
inline constexpr std::string_view notWritable = "not-writable";
inline constexpr std::string_view notReadable = "not-readable";
inline constexpr std::string_view ownerDiffers = "owner-differs";
inline constexpr std::string_view notAFile = "not-a-file";
inline constexpr std::string_view otherLinks = "other-links";
inline constexpr std::string_view directoryNotReadable = "directory-not-readable";
inline constexpr std::string_view badSeasonLength = "bad-season-length";
inline constexpr std::string_view seasonLengthChanged = "season-length-changed";
inline constexpr std::string_view badRolloverDate = "bad-rollover-date";
inline constexpr std::string_view tornRecord = "torn-record";
inline constexpr std::string_view tooManyTeams = "too-many-teams";
inline constexpr std::string_view tooManyPlayers = "too-many-players";
inline constexpr std::string_view teamNumberOutOfRange = "team-number-out-of-range";
inline constexpr std::string_view announcementTooLong = "announcement-too-long";
inline constexpr std::string_view dateAfterToday = "date-after-today";
inline constexpr std::string_view pastError = "past-error";
inline constexpr std::string_view readWithoutLock = "read-without-lock";
inline constexpr std::string_view runAtWork = "run-at-work";
inline constexpr std::string_view lockReplaced = "lock-replaced";
}  // namespace findingKind

// Every kind, in the order of grreport(1)'s table.
inline constexpr std::string_view findingKinds[] = {
    findingKind::tonightFails,
    findingKind::undoStopped,
    findingKind::wipe,
    findingKind::massRemoval,
    findingKind::clockBeforeLastRun,
    findingKind::clockJump,
    findingKind::suspectClock,
    findingKind::lowSpace,
    findingKind::noSpace,
    findingKind::readOnlyMount,
    findingKind::notWritable,
    findingKind::notReadable,
    findingKind::ownerDiffers,
    findingKind::notAFile,
    findingKind::otherLinks,
    findingKind::directoryNotReadable,
    findingKind::badSeasonLength,
    findingKind::seasonLengthChanged,
    findingKind::badRolloverDate,
    findingKind::tornRecord,
    findingKind::tooManyTeams,
    findingKind::tooManyPlayers,
    findingKind::teamNumberOutOfRange,
    findingKind::announcementTooLong,
    findingKind::dateAfterToday,
    findingKind::pastError,
    findingKind::readWithoutLock,
    findingKind::runAtWork,
    findingKind::lockReplaced,
};

struct Finding {
  Severity severity = Severity::problem;
  std::string file;  // the game file it concerns, "." for the directory
  std::string message;
  std::optional<int> code;   // the failure code a run gives, where one applies
  std::optional<int> label;  // the step label, where one applies
  // What is wrong with the file, as findings compare it: of the findings of
  // one file and one cause only the most serious is told. "" for a finding
  // that shares its cause with no other.
  std::string cause;
  std::string_view kind;  // one of findingKinds
};

// The causes that findings of different kinds share: who may use the file
// (its owner, group and bits), and what stands in its place (a directory, a
// link, a file with other links).
inline constexpr std::string_view accessCause = "access";
inline constexpr std::string_view standInCause = "not a file";

// The exit statuses of grreport --check beside those the programs share (3
// not a game directory, 64 bad usage): the most serious finding decides.
enum CheckStatus : int {
  checkNothingFound = 0,
  checkNotMade = 1,   // the check could not be made (or written)
  checkWarnings = 2,  // warnings only: tonight's run ends normally
  checkErrors = 4,    // errors: tonight's run fails, or a file it needs is unusable
};

CheckStatus checkStatus(const std::vector<Finding>& findings);

struct Report {
  std::string date;
  std::string directory;
  std::string directoryPath;  // the directory as messages name it (its absolute path)
  std::optional<std::string> lastRun;
  std::vector<LeftOutEntry> leftOut;
  bool playerFile = false;  // the game holds SAILORS.GRD
  ShownList<PlayerLine> players;
  std::size_t playersInUse = 0;  // of all the records, not only those shown
  ShownList<TeamLine> teams;
  ShownList<HeldLine> held;
  GabSummary gab;
  SeasonView season;
  ShipRoster ships;
  GridMap map;
  TonightView tonight;
  ErrorLogView pastErrors;  // GRMAINT.ERR as it stands
  UndoView undo;            // whether the last run can be taken back
  HistoryView history;      // the end of GRMAINT.LOG
  LastNightView lastNight;  // the last night, from the history and the undo data
  // What the run's user may still write on the game's file system; nothing
  // when the system cannot tell.
  std::optional<std::uint64_t> freeBytes;
  // This start of the machine, when the system tells it: against the
  // history's last line, whether the clock moved while the machine ran.
  std::optional<BootMark> boot;
  std::vector<Finding> findings;  // what the check finds wrong
};

const char* statusText(PlayerStatus status);
const char* outcomeText(TonightView::Outcome outcome);
const char* severityText(Severity severity);

// The sections of the game as it stands, built from the snapshot of the game
// that the report reads. Day counts come from the maintenance's own day
// count, on `today` (the preview's clock: the report's date).
ShownList<PlayerLine> playerLines(DateTime today, const MonthDays& monthDays,
                                  const GameSnapshot& game);
ShownList<TeamLine> teamLines(const GameSnapshot& game);
GabSummary gabSummary(const GameSnapshot& game);

// The players whose state record holds the holding location, as on `date`.
ShownList<HeldLine> heldLines(const MonthDays& monthDays, CalendarDate date,
                              const GameSnapshot& game);

// The first day from `from` on whose run a player held since `heldSince` is
// let go: the first day on which the day count of heldSince passes the
// holding limit. Nothing when no such day comes.
std::optional<CalendarDate> releaseDay(const MonthDays& monthDays, CalendarDate from,
                                       std::string_view heldSince);

// The schedule as a run on `today` reads it.
SeasonView seasonView(DateTime today, const GameSnapshot& game);

GridMap gridMap(const GameSnapshot& game);

// The cell that a location "FFSS" names, when it names one.
std::optional<GridCell> cellOf(std::string_view location);

}  // namespace grmaint
