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

std::optional<CalendarDate> parseCalendarDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 3, 6};
  const std::size_t widths[3] = {2, 2, 4};
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t i = starts[k]; i < starts[k] + widths[k]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      parts[k] = parts[k] * 10 + (text[i] - '0');
    }
  }
  const CalendarDate date{parts[2], parts[0], parts[1]};
  if (date.year < firstYear || !calendarDay(date).ok()) return std::nullopt;
  return date;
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
