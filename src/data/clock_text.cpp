/*
 * Formats clock readings as date and time texts, keeps the current day's parts in the run's state,
 * and checks the shape of such texts. Dates and times share one formatter, and the month, day and
 * year numbers are read back out of the date text.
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
  // Three ints of at most ten digits, two separators and the NUL need 33 bytes, so nothing is cut.
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%02d%c%02d%c%0*d", std::max(a, 0), separator,
                                   std::max(b, 0), separator, lastWidth, std::max(c, 0));
  return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

// Whether `text` is `pattern` with a digit at every '9'.
bool shaped(std::string_view text, std::string_view pattern) {
  // Equal lengths keep pattern[i] in range below.
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == '9' ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i]) return false;
  }
  return true;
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
  // In "03-01-1991" the month starts at position 1 and the day at 4, counted from 1.
  parts.month = numericValue(midText(parts.text, 1, 2));
  parts.day = numericValue(midText(parts.text, 4, 2));
  parts.year = numericValue(lastChars(parts.text, 4));
  return parts;
}

const TodayParts& todayParts(RunState& run) {
  const DateTime now = run.platform.now();
  TodayParts& today = run.today;
  // Compares the clock's own numbers, kept beside the text. The reference returned is to
  // run.today, which a later call may overwrite on a new day.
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

bool momentTextsShaped(std::string_view date, std::string_view time) {
  return shaped(date, "99-99-9999") && shaped(time, "99:99:99");
}

}  // namespace grmaint
