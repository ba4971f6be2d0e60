// The players held at the holding location, and the day each one goes.
#include <cmath>

#include "data/run_state.h"
#include "players/day_count.h"
#include "players/release.h"
#include "report/report_sections.h"
#include "report/text_layout.h"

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

TodayParts partsOf(CalendarDate date) { return todayPartsOf(DateTime{date.year, date.month, date.day}); }

}  // namespace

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

}  // namespace grmaint
