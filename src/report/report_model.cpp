// The sections of a report that show the game as it stands, each built from
// the snapshot of the copy that the report reads (day counts are the
// maintenance's own, on the report's date), and the whole report made of them.
#include "report/report_model.h"

#include <cmath>

#include "data/clock_text.h"
#include "data/config_file.h"
#include "data/player_file.h"
#include "data/run_state.h"
#include "data/team_file.h"
#include "players/day_count.h"
#include "players/message_expiry.h"
#include "players/player_pass.h"
#include "players/release.h"
#include "report/directory_copy.h"
#include "report/report_program.h"
#include "report/tonight_preview.h"
#include "rollover/rollover_schedule.h"
#include "run/run_sequence.h"

namespace grmaint {
namespace {

// A held date counts 0 until its own day, and more than 1 within two months
// of it; the search need not go further.
constexpr long searchedDays = 75;

// The day that the parts of a date text name, when they name one.
std::optional<CalendarDate> namedDay(std::string_view text) {
  const Number month = numericValue(midText(text, 1, 2));
  const Number day = numericValue(midText(text, 4, 2));
  const Number year = numericValue(lastChars(text, 4));
  if (month < 1 || month > 12 || year < 1 || year > 9999 || month != std::floor(month) ||
      year != std::floor(year)) {
    return std::nullopt;
  }
  const int y = static_cast<int>(year);
  const int m = static_cast<int>(month);
  const int length = daysInMonth(y, m);
  const int d = day < 1 ? 1 : day > length ? length : static_cast<int>(day);
  return CalendarDate{y, m, d};
}

TodayParts partsOf(CalendarDate date) {
  return todayPartsOf(DateTime{date.year, date.month, date.day});
}

bool onGrid(Number value) { return value >= 1 && value <= gridSize && value == std::floor(value); }

}  // namespace

const char* statusText(PlayerStatus status) {
  switch (status) {
    case PlayerStatus::active:
      return "active";
    case PlayerStatus::unknownDate:
      return "unknown date";
    case PlayerStatus::dueForRemoval:
      return "due for removal";
    case PlayerStatus::free:
      return "free";
  }
  return "?";
}

const char* outcomeText(TonightView::Outcome outcome) {
  switch (outcome) {
    case TonightView::Outcome::done:
      return "done";
    case TonightView::Outcome::wiped:
      return "wiped";
    case TonightView::Outcome::refused:
      return "refused";
    case TonightView::Outcome::failed:
      return "failed";
  }
  return "?";
}

std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) c = '?';
  }
  return shown;
}

// The players, the teams and the gab messages as they stand.

std::vector<PlayerLine> playerLines(RunState& run, const GameSnapshot& game) {
  std::vector<PlayerLine> lines;
  lines.reserve(game.players.size());
  // The day count asked as a pure question: today from the copy's clock once.
  const TodayParts today = todayPartsOf(run.platform.now());
  RecordNumber number = 0;
  for (const PlayerSlot& slot : game.players) {
    PlayerLine line;
    line.number = ++number;
    line.name = trimmedField(slot.name);
    line.lastActive = trimmedField(slot.lastDate);
    line.damaged = slot.damaged;
    const DayCount count = dayCount(slot.lastDate.view(), today, run.tables.monthDays);
    line.days = count.elapsedDays;
    if (slot.free) {
      line.status = PlayerStatus::free;
    } else if (count.dateMonth == 0) {
      line.status = PlayerStatus::unknownDate;
    } else if (count.elapsedDays > inactivityLimit) {
      line.status = PlayerStatus::dueForRemoval;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<TeamLine> teamLines(const GameSnapshot& game) {
  std::vector<TeamLine> lines;
  RecordNumber number = 0;
  for (const TeamSlot& slot : game.teams) {
    TeamLine line;
    line.number = ++number;
    line.name = trimmedField(slot.text1);
    line.secondText = trimmedField(slot.text2);
    line.damaged = slot.damaged;
    for (int k = 1; k <= static_cast<int>(teamRecord::memberSlots); ++k) {
      const Number player = memberSlotValue(slot.members, static_cast<std::size_t>(k));
      if (player == 0) continue;
      TeamMember member{k, player, std::nullopt};
      if (player >= 1 && player <= static_cast<Number>(game.players.size())) {
        const auto index = static_cast<std::size_t>(player);
        if (player == static_cast<Number>(index) && !game.players[index - 1].free) {
          member.name = trimmedField(game.players[index - 1].name);
        }
      }
      line.members.push_back(std::move(member));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

GabSummary gabSummary(const GameSnapshot& game) {
  return {.records = game.messages.records,
          .inUse = game.messages.inUse.count(),
          .erasedByDate = game.messages.erasedByDate};
}

// The players held at the holding location, and the day each one goes.

std::optional<CalendarDate> releaseDay(const MonthDays& monthDays, CalendarDate from,
                                       std::string_view heldSince) {
  if (dayCount(heldSince, partsOf(from), monthDays).dateMonth == 0) return std::nullopt;
  // Before the held date's own day the count is 0: the search starts there.
  CalendarDate start = from;
  if (const std::optional<CalendarDate> named = namedDay(heldSince)) {
    if (dayNumber(*named) > dayNumber(from)) start = *named;
  }
  std::optional<CalendarDate> found;
  for (long i = 0; i < searchedDays && !found; ++i) {
    const CalendarDate candidate = addDays(start, i);
    if (dayCount(heldSince, partsOf(candidate), monthDays).elapsedDays > holdingLimit) {
      found = candidate;
    }
  }
  return found;
}

std::vector<HeldLine> heldLines(const RunState& run, CalendarDate date, const GameSnapshot& game) {
  std::vector<HeldLine> lines;
  const std::size_t count = std::min(game.players.size(), game.states.size());
  for (std::size_t i = 0; i < count; ++i) {
    const StateSlot& state = game.states[i];
    if (state.location != holdingLocation) continue;
    HeldLine line;
    line.number = static_cast<RecordNumber>(i + 1);
    if (!game.players[i].free) line.name = trimmedField(game.players[i].name);
    line.heldSince = trimmedField(state.heldSince);
    line.letGoOn = releaseDay(run.tables.monthDays, date, state.heldSince);
    lines.push_back(std::move(line));
  }
  return lines;
}

// The season schedule as the next run will read it.

SeasonView seasonView(RunState& run, const GameSnapshot& game) {
  SeasonView view;
  const ScheduleText& schedule = game.schedule;
  if (!schedule.present) return view;
  view.lengthText = schedule.seasonLengthText;
  if (isSeasonOff(view.lengthText)) {
    view.state = SeasonView::State::off;
    return view;
  }
  view.lengthDays = seasonLengthOf(schedule.seasonLengthText).days;

  view.configuredDate = schedule.rolloverDate;
  if (view.configuredDate.empty()) {
    view.state = SeasonView::State::unscheduled;
    return view;
  }
  view.state = SeasonView::State::scheduled;
  view.rolloverDate = view.configuredDate;
  // The check makes the day "01"; a text too short for that ends the run.
  if (view.rolloverDate.size() >= 4) replaceChars(view.rolloverDate, 4, "01");

  const std::string today = dateText(run.platform.now());
  view.overdue = rolloverOverdue(view.rolloverDate, today);
  if (view.overdue) return view;
  const std::optional<CalendarDate> rollover = parseCalendarDate(view.rolloverDate);
  const std::optional<CalendarDate> now = parseCalendarDate(today);
  if (rollover && now) view.daysToGo = dayNumber(*rollover) - dayNumber(*now);
  return view;
}

// The 16 x 16 grid: the ships of the roster and the players' positions.

std::optional<GridCell> cellOf(std::string_view location) {
  if (location.size() != 4) return std::nullopt;
  for (const char c : location) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const GridCell cell{(location[0] - '0') * 10 + (location[1] - '0'),
                      (location[2] - '0') * 10 + (location[3] - '0')};
  if (cell.first < 1 || cell.first > gridSize || cell.second < 1 || cell.second > gridSize) {
    return std::nullopt;
  }
  return cell;
}

GridMap gridMap(const GameSnapshot& game) {
  GridMap map;
  for (const ShipLine& ship : game.roster.rows) {
    if (onGrid(ship.first) && onGrid(ship.second)) {
      map.ships[static_cast<std::size_t>(ship.first)][static_cast<std::size_t>(ship.second)] = true;
    }
  }
  for (std::size_t i = 0; i < game.players.size(); ++i) {
    if (game.players[i].free) continue;
    const auto number = static_cast<RecordNumber>(i + 1);
    const std::optional<GridCell> cell =
        i < game.states.size() ? cellOf(game.states[i].location) : std::nullopt;
    if (!cell) {
      map.offGrid.push_back(number);
      continue;
    }
    ++map.playerCounts[static_cast<std::size_t>(cell->first)]
                      [static_cast<std::size_t>(cell->second)];
    map.players.push_back({number, *cell});
  }
  return map;
}

// The whole report: the copies, the sections, tonight's preview and the check.

Report makeReport(const ReportSystem& system, Platform& source, const std::string& directory,
                  CalendarDate date, DateTime timeOfDay, const std::optional<UserIdentity>& user) {
  // A maintenance run in progress finishes before the copy is taken. The
  // listing comes first: a private directory made in the temporary area is
  // never among the game's files, even when the game lives there.
  LockRequest request;
  request.use = LockUse::report;
  request.limit = lockWaitLimit;
  request.waiting = [&system] {
    if (system.tell) system.tell("another run is working on the game; waiting for it\n");
  };
  std::unique_ptr<DirectoryLock> lock;
  try {
    lock = source.lockGameDirectory(request);
  } catch (const RunFailure& failure) {
    // A lock file that is no file of its own (a link, a FIFO, a file with
    // other links) holds no lock: every run fails on it, as the preview
    // foresees, and the copy is taken without it.
    if (failure.code() != FailureCode::notAFile) throw;
  }
  std::vector<LeftOutEntry> unlisted;
  const std::vector<DirectoryEntry> entries = gameDirectoryEntries(source, unlisted);
  std::optional<AccessFacts> facts;
  if (system.accessFacts) {
    const UserIdentity who = user                 ? *user
                             : system.currentUser ? system.currentUser()
                                                  : UserIdentity{};
    facts = system.accessFacts(directory, who);
    // Root, with --as root as without --as, is foreseen as the user its run
    // becomes.
    if (facts) facts->user = runningUser(*facts);
  }
  // The files are read as the run will take them: a file with other links
  // as the user it works as takes it.
  if (facts) {
    std::vector<std::uint32_t> groups = facts->user.groups;
    groups.push_back(facts->user.gid);
    source.judgeLinksAs(facts->user.uid, groups);
  }
  const std::unique_ptr<PrivateDirectory> privateCopy = system.makePrivateDirectory();
  PreviewPlatform copy(privateCopy->platform(), date, timeOfDay);
  CopyOutcome copied = copyGameFiles(source, entries, {&copy});
  copied.leftOut.insert(copied.leftOut.begin(), unlisted.begin(), unlisted.end());
  // The undo data as grmaint --undo would judge it now, with the files it
  // covers as they were copied.
  const UndoView undo = undoViewOf(source);
  HistoryView history = historyViewOf(source);
  lock.reset();

  // The copy is read as it stands, then the maintenance runs on it.
  RunState run(copy);
  buildTables(run.tables);
  const GameSnapshot game = readGameSnapshot(run);
  Report report;
  report.date = calendarText(date);
  report.directory = directory;
  report.lastRun = game.lastRunDate;
  report.leftOut = copied.leftOut;
  report.playerFile = game.holds(std::string(playerRecord::fileName));
  report.players = playerLines(run, game);
  report.teams = teamLines(game);
  report.held = heldLines(run, date, game);
  report.gab = gabSummary(game);
  report.season = seasonView(run, game);
  report.ships = game.roster;
  report.map = gridMap(game);
  // File times, not the times the log holds (in a time zone it does not
  // name): whether the day was written after the log's last record.
  bool dayMarkerAfterLog = false;
  if (facts) {
    const auto marker = facts->entries.find(std::string(dayMarkerName));
    const auto log = facts->entries.find(std::string(errorLogName));
    if (marker != facts->entries.end() && log != facts->entries.end() &&
        marker->second.modifiedNanoseconds && log->second.modifiedNanoseconds) {
      dayMarkerAfterLog = *marker->second.modifiedNanoseconds > *log->second.modifiedNanoseconds;
    }
  }
  report.pastErrors = readErrorLog(source, game.lastRunDate, dayMarkerAfterLog);
  std::optional<AccessModel> access;
  if (facts) access.emplace(*facts);
  report.undo = undo;
  report.history = std::move(history);
  if (system.freeSpace) {
    const std::uint32_t uid = facts                ? facts->user.uid
                              : system.currentUser ? system.currentUser().uid
                                                   : 0;
    report.freeBytes = system.freeSpace(directory, uid);
  }
  report.tonight = previewTonight(copy, game, access ? &*access : nullptr);
  // A copy removed under the report reads as a game without its files.
  privateCopy->requireIntact();
  report.findings = checkGame(report, game, facts);
  return report;
}

}  // namespace grmaint
