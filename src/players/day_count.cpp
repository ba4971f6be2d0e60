#include "players/day_count.h"

#include "data/clock_text.h"
#include "data/run_state.h"
#include "data/step_scope.h"

namespace grmaint {

DayCount dayCount(std::string_view dateText, const TodayParts& today, const MonthDays& monthDays) {
  DayCount result;
  result.dateMonth = numericValue(midText(dateText, 1, 2));
  const Number day = numericValue(midText(dateText, 4, 2));
  const Number year = numericValue(lastChars(dateText, 4));
  const Number todayMonth = today.month;
  const Number todayDay = today.day;
  const Number todayYear = today.year;
  const Number month = result.dateMonth;

  if (dateText == today.text || month == 0 || year > todayYear) return result;

  Number count = 0;
  if (year < todayYear) {
    if (month < 12) {
      result.elapsedDays = farBackDays;
      return result;
    }
    if (month == 12 && todayMonth == 1 && year == todayYear - 1) {
      count = todayDay - day + monthDays[12];
    } else {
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

  result.elapsedDays = count < 1 ? 0 : count;
  return result;
}

DayCount daysSince(RunState& run, std::string_view dateText) {
  // The count itself cannot fail; the label stands for its stretch all the same.
  StepLabel step(run, stepLabel::dayCount);
  const DayCount result = dayCount(dateText, todayParts(run), run.tables.monthDays);
  step.finish();
  return result;
}

}  // namespace grmaint
