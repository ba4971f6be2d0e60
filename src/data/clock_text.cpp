/*
 * Formats the platform's clock as date and time texts and keeps the current day's parts in the
 * run. The numbers are read back out of the finished text, so they agree with what the text shows.
 */
#include "data/clock_text.h"

#include <algorithm>
#include <cstdio>

#include "data/run_state.h"

namespace grmaint {
namespace {

// Three numbers from 0 up, the first two of at least two digits, the last of
// at least `lastWidth`, with `separator` between them.
std::string joined(int a, int b, int c, int lastWidth, char separator) {
  char text[48];
  // Negative numbers count as 0, so no minus sign gets in. Widths are minimums: 3, 1, 1991 with a
  // last width of 4 and '-' gives "03-01-1991".
  const int length = std::snprintf(text, sizeof text, "%02d%c%02d%c%0*d", std::max(a, 0), separator,
                                   std::max(b, 0), separator, lastWidth, std::max(c, 0));
  return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

}  // namespace

std::string dateText(const DateTime& when) {
  return joined(when.month, when.day, when.year, 4, '-');
}

TodayParts todayPartsOf(const DateTime& day) {
  TodayParts parts;
  parts.clockYear = day.year;
  parts.clockMonth = day.month;
  parts.clockDay = day.day;
  parts.text = dateText(day);
  parts.month = numericValue(midText(parts.text, 1, 2));
  parts.day = numericValue(midText(parts.text, 4, 2));
  parts.year = numericValue(lastChars(parts.text, 4));
  return parts;
}

const TodayParts& todayParts(RunState& run) {
  const DateTime now = run.platform.now();
  TodayParts& today = run.today;
  // The -1 values of a fresh TodayParts match no date, so the first call fills it. The returned
  // reference shows the new day after a later call.
  if (now.year != today.clockYear || now.month != today.clockMonth || now.day != today.clockDay) {
    today = todayPartsOf(now);
  }
  return today;
}

std::string todayText(RunState& run) { return todayParts(run).text; }

std::string timeText(RunState& run) { return timeOfDayText(run.platform.now()); }

std::string timeOfDayText(const DateTime& when) {
  return joined(when.hour, when.minute, when.second, 2, ':');
}

}  // namespace grmaint
