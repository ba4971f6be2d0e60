/*
 * Reads month, day and year out of a date text and turns them into whole days before today, exact
 * for this month and the last and a fixed value elsewhere. dayCount works from its arguments
 * alone; daysSince keeps the state, fixing today once in the RunState and remembering the last
 * text counted.
 */
#include "players/day_count.h"

#include "data/clock_text.h"
#include "data/run_state.h"
#include "data/step_scope.h"

namespace grmaint {

namespace {

// A character below '0' gives a negative difference, which the cast wraps to a large value: '/'
// becomes 255, so one compare covers both ends.
bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
int digit(char c) { return c - '0'; }

// Equal texts, compared in place: the texts are a date field's few
// characters, for which a call to compare them costs more than the compare.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

DateNumbers dateNumbersByValue(std::string_view dateText) {
  return {numericValue(midText(dateText, 1, 2)), numericValue(midText(dateText, 4, 2)),
          numericValue(lastChars(dateText, 4))};
}

DateNumbers dateNumbers(std::string_view dateText) {
  // Whatever stands at characters 3 and 6, the numbers come from the others.
  const std::string_view t = dateText;
  if (t.size() != 10 || !isDigit(t[0]) || !isDigit(t[1]) || !isDigit(t[3]) || !isDigit(t[4]) ||
      !isDigit(t[6]) || !isDigit(t[7]) || !isDigit(t[8]) || !isDigit(t[9])) {
    return dateNumbersByValue(dateText);
  }
  return {static_cast<Number>(digit(t[0]) * 10 + digit(t[1])),
          static_cast<Number>(digit(t[3]) * 10 + digit(t[4])),
          static_cast<Number>(((digit(t[6]) * 10 + digit(t[7])) * 10 + digit(t[8])) * 10 +
                              digit(t[9]))};
}

DayCount dayCount(std::string_view dateText, const TodayParts& today, const MonthDays& monthDays) {
  DayCount result;
  const DateNumbers numbers = dateNumbers(dateText);
  result.dateMonth = numbers.month;
  const Number day = numbers.day;
  const Number year = numbers.year;
  const Number todayMonth = today.month;
  const Number todayDay = today.day;
  const Number todayYear = today.year;
  const Number month = result.dateMonth;

  // The month is already in the result, so a caller can tell a text without a date (month 0) from
  // a date that counts 0 days.
  if (dateText == today.text || month == 0 || year > todayYear) return result;

  Number count = 0;
  if (year < todayYear) {
    if (month < 12) {
      result.elapsedDays = farBackDays;
      return result;
    }
    if (month == 12 && todayMonth == 1 && year == todayYear - 1) {
      // With 31 days in December, 12-20 seen on 01-05 gives 5 - 20 + 31 = 16.
      count = todayDay - day + monthDays[12];
    } else {
      // Only months from 12 up get here: an earlier December is far back, while a number such as
      // 13 counts 0.
      result.elapsedDays = month == 12 ? farBackDays : 0;
      return result;
    }
  } else if (month == todayMonth) {
    count = todayDay - day;
  } else if (month + 1 == todayMonth) {
    count = monthDays[static_cast<std::size_t>(month)] - day + todayDay;
  } else {
    result.elapsedDays = month + 1 < todayMonth ? farBackDays : 0;
    return result;
  }

  // A later day of this month comes out negative and counts 0. There is no upper cap: 03-01 seen
  // on 04-30 gives 31 - 1 + 30 = 60, above farBackDays.
  result.elapsedDays = count < 1 ? 0 : count;
  return result;
}

DayCount daysSince(RunState& run, std::string_view dateText) {
  // The count itself cannot fail; the label stands for its stretch all the same.
  StepLabel step(run, stepLabel::dayCount);
  CountedDate& last = run.lastCounted;
  if (!last.held || !sameText(last.text, dateText)) {
    if (!run.countingDay) run.countingDay = todayParts(run);
    const DayCount count = dayCount(dateText, *run.countingDay, run.tables.monthDays);
    last.held = true;
    last.text.assign(dateText);
    last.elapsedDays = count.elapsedDays;
    last.dateMonth = count.dateMonth;
  }
  step.finish();
  return {last.elapsedDays, last.dateMonth};
}

}  // namespace grmaint
