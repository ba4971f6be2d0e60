#include "data/clock_text.h"

#include "data/run_state.h"

namespace grmaint {
namespace {

// Writes the decimal digits of a value from 0, at least `width` of them, and
// returns the position after them.
char* putPadded(char* out, int value, std::size_t width) {
  char digits[12];
  std::size_t count = 0;
  unsigned magnitude = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (std::size_t i = count; i < width; ++i) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

std::string joined(int a, int b, int c, std::size_t lastWidth, char separator) {
  char text[40];
  char* out = putPadded(text, a, 2);
  *out++ = separator;
  out = putPadded(out, b, 2);
  *out++ = separator;
  out = putPadded(out, c, lastWidth);
  return std::string(text, out);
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
  if (now.year != today.clockYear || now.month != today.clockMonth || now.day != today.clockDay) {
    today = todayPartsOf(now);
  }
  return today;
}

std::string todayText(RunState& run) { return todayParts(run).text; }

std::string timeText(RunState& run) {
  const DateTime when = run.platform.now();
  return joined(when.hour, when.minute, when.second, 2, ':');
}

}  // namespace grmaint
