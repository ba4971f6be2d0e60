// The sections of a report that show the game as it stands, each built from
// the snapshot of the game that the report reads (day counts are the
// maintenance's own, on the report's date).
#include "report/report_model.h"

#include <algorithm>
#include <cmath>

#include "data/clock_text.h"
#include "data/config_file.h"
#include "data/player_file.h"
#include "data/step_labels.h"
#include "data/team_file.h"
#include "players/day_count.h"
#include "players/message_expiry.h"
#include "players/player_pass.h"
#include "players/release.h"
#include "report/game_entries.h"
#include "rollover/rollover_schedule.h"
#include "run/run_sequence.h"

namespace grmaint {
namespace {

// A held date counts 0 until its own day, and more than 1 within two months
// of it; the search need not go further.
constexpr long searchedDays = 75;

// The day that the parts of a date text name, when they name one.
std::optional<CalendarDate> namedDay(std::string_view text) {
  // The parts are taken by position: the month from characters 1 and 2, the day from 4 and 5, the
  // year from the last four.
  const Number month = numericValue(midText(text, 1, 2));
  const Number day = numericValue(midText(text, 4, 2));
  const Number year = numericValue(lastChars(text, 4));
  // The comparisons with floor turn away fractions, since numericValue can give a month or year
  // that is not whole.
  if (month < 1 || month > 12 || year < 1 || year > 9999 || month != std::floor(month) ||
      year != std::floor(year)) {
    return std::nullopt;
  }
  const int y = static_cast<int>(year);
  const int m = static_cast<int>(month);
  const int length = daysInMonth(y, m);
  // A day outside the month is moved to its nearest end instead of being refused: day 0 becomes 1,
  // and 30 February 2023 becomes the 28th.
  const int d = day < 1 ? 1 : day > length ? length : static_cast<int>(day);
  return CalendarDate{y, m, d};
}

TodayParts partsOf(CalendarDate date) {
  return todayPartsOf(DateTime{date.year, date.month, date.day});
}

// Grid coordinates count from 1. The test for a whole number matters because callers turn the
// value into an array index, where 2.5 would silently become 2.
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
  // Reached only by a value that is none of the enumerators.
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

const char* severityText(Severity severity) {
  return severity == Severity::failure ? "error" : "warning";
}

std::string failureSentence(const TonightFailure& failure) {
  return "Error " + std::to_string(failure.code) + ": " +
         std::string(failureMeaning(failure.code)) + "; line " + std::to_string(failure.label) +
         ": " + std::string(stepMeaning(labelFromNumber(failure.label)));
}

// One error decides the status, however many warnings stand beside it.
CheckStatus checkStatus(const std::vector<Finding>& findings) {
  if (findings.empty()) return checkNothingFound;
  const bool error = std::any_of(findings.begin(), findings.end(), [](const Finding& finding) {
    return finding.severity == Severity::failure;
  });
  return error ? checkErrors : checkWarnings;
}

// The players, the teams and the gab messages as they stand.

ShownList<PlayerLine> playerLines(DateTime now, const MonthDays& monthDays,
                                  const GameSnapshot& game) {
  ShownList<PlayerLine> lines;
  // The day count asked as a pure question: today from the preview's clock once.
  const TodayParts today = todayPartsOf(now);
  // Free slots are listed and numbered too, so the number stays the slot's place in the player
  // file, counted from 1.
  RecordNumber number = 0;
  for (const PlayerSlot& slot : game.players) {
    if (!lines.keeps()) break;
    PlayerLine line;
    line.number = ++number;
    line.name = trimmedField(slot.name);
    line.lastActive = trimmedField(slot.lastDate);
    line.damaged = slot.damaged;
    const DayCount count = dayCount(slot.lastDate.view(), today, monthDays);
    line.days = count.elapsedDays;
    // The order decides: a free slot is free whatever its date says, and a date without a readable
    // month is unknown before its day count is looked at. Exactly inactivityLimit days is not yet
    // due. A player who meets none of these keeps the status that PlayerLine starts with.
    if (slot.free) {
      line.status = PlayerStatus::free;
    } else if (count.dateMonth == 0) {
      line.status = PlayerStatus::unknownDate;
    } else if (count.elapsedDays > inactivityLimit) {
      line.status = PlayerStatus::dueForRemoval;
    }
    lines.add(std::move(line));
  }
  // Adds the players left out when the loop stopped early, so that the total covers the whole
  // file: with 500 of 800 added, 300 more are counted. After a full loop this adds 0.
  lines.countOnly(game.players.size() - lines.total());
  return lines;
}

ShownList<TeamLine> teamLines(const GameSnapshot& game) {
  ShownList<TeamLine> lines;
  RecordNumber number = 0;
  for (const TeamSlot& slot : game.teams) {
    if (!lines.keeps()) break;
    TeamLine line;
    line.number = ++number;
    line.name = trimmedField(slot.text1);
    line.secondText = trimmedField(slot.text2);
    line.damaged = slot.damaged;
    for (int k = 1; k <= static_cast<int>(teamRecord::memberSlots); ++k) {
      const Number player = memberSlotValue(slot.members, static_cast<std::size_t>(k));
      // A member slot holding 0 is empty and is not listed.
      if (player == 0) continue;
      TeamMember member{k, player, std::nullopt};
      // The range is checked before the conversion to an index, because a number too large for the
      // index type has no defined result there. Comparing the index with the number afterwards
      // turns away fractions such as 2.5. A member that fails either test, or whose player slot is
      // free, is still listed, by number and without a name.
      if (player >= 1 && player <= static_cast<Number>(game.players.size())) {
        const auto index = static_cast<std::size_t>(player);
        if (player == static_cast<Number>(index) && !game.players[index - 1].free) {
          member.name = trimmedField(game.players[index - 1].name);
        }
      }
      line.members.push_back(std::move(member));
    }
    lines.add(std::move(line));
  }
  lines.countOnly(game.teams.size() - lines.total());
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
  // Without a readable month in the held date there is no count to search by, so no day is given.
  if (dayCount(heldSince, partsOf(from), monthDays).dateMonth == 0) return std::nullopt;
  // Before the held date's own day the count is 0: the search starts there.
  CalendarDate start = from;
  // A held date far ahead could lie beyond the searched days if the search began at the report's
  // date. Moving the start to the held date keeps its release within reach.
  if (const std::optional<CalendarDate> named = namedDay(heldSince)) {
    if (dayNumber(*named) > dayNumber(from)) start = *named;
  }
  std::optional<CalendarDate> found;
  // Tries the start day and the 74 after it, and takes the first whose count passes holdingLimit.
  // Asking dayCount for each day, instead of adding the limit to the held date, keeps the answer
  // in step with that count. When no day passes, the result is empty.
  for (long i = 0; i < searchedDays && !found; ++i) {
    const CalendarDate candidate = addDays(start, i);
    if (dayCount(heldSince, partsOf(candidate), monthDays).elapsedDays > holdingLimit) {
      found = candidate;
    }
  }
  return found;
}

ShownList<HeldLine> heldLines(const MonthDays& monthDays, CalendarDate date,
                              const GameSnapshot& game) {
  ShownList<HeldLine> lines;
  // The two lists may differ in length; only records present in both can be looked at.
  const std::size_t count = std::min(game.players.size(), game.states.size());
  for (std::size_t i = 0; i < count; ++i) {
    const StateSlot& state = game.states[i];
    if (state.location != holdingLocation) continue;
    // The day a player is let go is searched for the players shown only.
    if (!lines.keeps()) {
      // The loop goes on after the list is full, because the number of held players is known only
      // once every state has been seen.
      lines.countOnly();
      continue;
    }
    HeldLine line;
    line.number = static_cast<RecordNumber>(i + 1);
    if (!game.players[i].free) line.name = trimmedField(game.players[i].name);
    line.heldSince = trimmedField(state.heldSince);
    line.letGoOn = releaseDay(monthDays, date, state.heldSince);
    lines.add(std::move(line));
  }
  return lines;
}

// The season schedule as the next run will read it.

SeasonView seasonView(DateTime today, const GameSnapshot& game) {
  // Each return leaves the later fields as SeasonView starts them, so state has to be read before
  // the dates and the days to go.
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
  // The copy is changed below, while configuredDate keeps the text as the schedule gives it:
  // "03/15/2024" there becomes "03/01/2024" here.
  view.rolloverDate = view.configuredDate;
  // The check makes the day "01"; a text too short for that ends the run.
  if (view.rolloverDate.size() >= 4) replaceChars(view.rolloverDate, 4, "01");

  const std::string todayText = dateText(today);
  view.overdue = rolloverOverdue(view.rolloverDate, todayText);
  // An overdue rollover gets no days to go.
  if (view.overdue) return view;
  const std::optional<CalendarDate> rollover = parseCalendarDate(view.rolloverDate);
  const std::optional<CalendarDate> now = parseCalendarDate(todayText);
  // Set only when both texts parse as calendar dates: from 25 February 2024 to 1 March 2024 it is
  // 5.
  if (rollover && now) view.daysToGo = dayNumber(*rollover) - dayNumber(*now);
  return view;
}

// The 16 x 16 grid: the ships of the roster and the players' positions.

std::optional<GridCell> cellOf(std::string_view location) {
  // Exactly four digits, two for each coordinate: "0312" is cell 3, 12, while "0017" is refused
  // because both of its coordinates are outside the grid.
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
    // Ships outside the grid are left out without being counted; the check also keeps both indexes
    // within the array.
    if (onGrid(ship.first) && onGrid(ship.second)) {
      map.ships[static_cast<std::size_t>(ship.first)][static_cast<std::size_t>(ship.second)] = true;
    }
  }
  for (std::size_t i = 0; i < game.players.size(); ++i) {
    if (game.players[i].free) continue;
    const auto number = static_cast<RecordNumber>(i + 1);
    // A player without a state record has no location and is treated like one whose location is no
    // cell.
    const std::optional<GridCell> cell =
        i < game.states.size() ? cellOf(game.states[i].location) : std::nullopt;
    if (!cell) {
      if (map.offGrid.keeps()) {
        map.offGrid.add({number, trimmedField(game.players[i].name)});
      } else {
        map.offGrid.countOnly();
      }
      continue;
    }
    // Counted before the list is asked whether it still keeps lines, so the cell counts stay
    // complete when the list of players is cut short.
    ++map.playerCounts[static_cast<std::size_t>(cell->first)]
                      [static_cast<std::size_t>(cell->second)];
    if (map.players.keeps()) {
      map.players.add({number, *cell, trimmedField(game.players[i].name)});
    } else {
      map.players.countOnly();
    }
  }
  return map;
}

}  // namespace grmaint
