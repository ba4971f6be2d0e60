// The real calendar, leap years included: the days on which runs take place.
// (The maintenance itself counts February as 28 days; see players/day_count.h.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace grmaint {

struct DateTime;

struct CalendarDate {
  int year = 0;   // 1 to 9999
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to the month's length

  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The length of a month of a year from 1 to 9999; 0 for no such month.
int daysInMonth(int year, int month);

// Days since 1 January 1970 (negative before it).
long dayNumber(const CalendarDate& date);
CalendarDate addDays(const CalendarDate& date, long days);

// Exactly MM-DD-YYYY, two-digit month and day, four-digit year, naming a day
// of the real calendar; nothing for anything else.
std::optional<CalendarDate> parseCalendarDate(std::string_view text);
// The same for exactly YYYY-MM-DD (ISO 8601, as the JSON report gives dates).
std::optional<CalendarDate> parseIsoCalendarDate(std::string_view text);

// MM-DD-YYYY.
std::string calendarText(const CalendarDate& date);

CalendarDate dateOf(const DateTime& when);

}  // namespace grmaint
