#include "report/calendar.h"

#include <chrono>

#include "data/clock_text.h"
#include "platform/platform.h"

namespace grmaint {
namespace {

// The first and the last year that a date text MM-DD-YYYY can name.
constexpr int firstYear = 1;
constexpr int lastYear = 9999;

std::chrono::year_month_day calendarDay(const CalendarDate& date) {
  return {std::chrono::year{date.year}, std::chrono::month{static_cast<unsigned>(date.month)},
          std::chrono::day{static_cast<unsigned>(date.day)}};
}

CalendarDate dateOfDays(std::chrono::sys_days days) {
  const std::chrono::year_month_day date{days};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

}  // namespace

int daysInMonth(int year, int month) {
  if (month < 1 || month > 12 || year < firstYear || year > lastYear) return 0;
  const std::chrono::year_month_day_last last{
      std::chrono::year{year},
      std::chrono::month_day_last{std::chrono::month{static_cast<unsigned>(month)}}};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

long dayNumber(const CalendarDate& date) {
  return static_cast<long>(std::chrono::sys_days{calendarDay(date)}.time_since_epoch().count());
}

CalendarDate addDays(const CalendarDate& date, long days) {
  return dateOfDays(std::chrono::sys_days{calendarDay(date)} + std::chrono::days{days});
}

namespace {

// The date of three digit runs of a ten-character text at fixed places,
// given as {start, width} for the year, the month and the day, each run
// ending at a hyphen or the text's end.
std::optional<CalendarDate> datePartsAt(std::string_view text, const std::size_t (&starts)[3],
                                        const std::size_t (&widths)[3]) {
  if (text.size() != 10) return std::nullopt;
  int parts[3] = {0, 0, 0};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t end = starts[k] + widths[k];
    if (end < text.size() && text[end] != '-') return std::nullopt;
    for (std::size_t i = starts[k]; i < end; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      parts[k] = parts[k] * 10 + (text[i] - '0');
    }
  }
  const CalendarDate date{parts[0], parts[1], parts[2]};
  if (date.year < firstYear || !calendarDay(date).ok()) return std::nullopt;
  return date;
}

}  // namespace

std::optional<CalendarDate> parseCalendarDate(std::string_view text) {
  return datePartsAt(text, {6, 0, 3}, {4, 2, 2});
}

std::optional<CalendarDate> parseIsoCalendarDate(std::string_view text) {
  return datePartsAt(text, {0, 5, 8}, {4, 2, 2});
}

std::string calendarText(const CalendarDate& date) {
  DateTime when;
  when.year = date.year;
  when.month = date.month;
  when.day = date.day;
  return dateText(when);
}

CalendarDate dateOf(const DateTime& when) { return {when.year, when.month, when.day}; }

}  // namespace grmaint
