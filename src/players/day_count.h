// Whole days from a stored date text to today.
#pragma once

#include <string_view>

#include "data/clock_text.h"
#include "text/lookup_tables.h"
#include "text/text_helpers.h"

namespace grmaint {

struct RunState;

// The day limits of the run: a player is removed when the last activity lies
// more than inactivityLimit days back, a message is erased when its date lies
// more than messageLifetime days back, a held player is let go when held for
// more than holdingLimit days.
inline constexpr Number inactivityLimit = 30;
inline constexpr Number messageLifetime = 14;
inline constexpr Number holdingLimit = 1;

// The count of every date before the month before today's: one more day than
// the longest limit, so that such a date is past every limit, and exactly
// what the count has always given (no longer month is counted at all).
inline constexpr Number farBackDays = 31;
static_assert(farBackDays > inactivityLimit && farBackDays > messageLifetime &&
              farBackDays > holdingLimit);

struct DayCount {
  Number elapsedDays = 0;  // never negative
  Number dateMonth = 0;    // 0: the text holds no date
};

// The three numbers of a date text, each as numericValue reads its part:
// characters 1 to 2, 4 to 5 and the last four.
struct DateNumbers {
  Number month = 0;
  Number day = 0;
  Number year = 0;
};
// A text of ten characters with digits at 1 to 2, 4 to 5 and 7 to 10 (a
// well-formed MM-DD-YYYY) is read digit by digit; any other goes through
// dateNumbersByValue, which gives the same numbers for every text.
DateNumbers dateNumbers(std::string_view dateText);
DateNumbers dateNumbersByValue(std::string_view dateText);

// Whole days from `dateText` to `today`: exact for dates in today's month and
// the month before it (December before a January today); every date further
// back counts farBackDays. Today, later dates and texts that hold no date
// count 0. February always has 28 days (monthDays).
DayCount dayCount(std::string_view dateText, const TodayParts& today, const MonthDays& monthDays);

// The run's day count, under the day count's label: today from the clock at
// the run's first count and the same day for every count after it; the count
// of a date text that repeats the last one counted is that one's.
DayCount daysSince(RunState& run, std::string_view dateText);

}  // namespace grmaint
