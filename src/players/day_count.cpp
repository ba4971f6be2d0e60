#include "players/day_count.h"

#include "data/clock_text.h"
#include "data/run_state.h"
#include "data/step_label.h"

namespace grmaint {

namespace {

DayCount countDays(RunState& run, StepLabel& step, std::string_view dateText) {
  const TodayParts& today = todayParts(run);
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
      result.elapsedDays = 31;
      return result;
    }
    if (month == 12 && todayMonth == 1 && year == todayYear - 1) {
      count = todayDay - day + 31;
    } else {
      result.elapsedDays = month == 12 ? 31 : 0;
      return result;
    }
  } else if (month == todayMonth) {
    count = todayDay - day;
  } else if (month + 1 == todayMonth) {
    count = run.tables.monthDays[static_cast<std::size_t>(month)] - day + todayDay;
  } else {
    result.elapsedDays = month + 1 < todayMonth ? 31 : 0;
    return result;
  }

  step.set(stepLabel::dayCountDays);
  result.elapsedDays = count < 1 ? 0 : count;
  return result;
}

}  // namespace

DayCount daysSince(RunState& run, std::string_view dateText) {
  StepLabel step(run, stepLabel::dayCount);
  const DayCount result = countDays(run, step, dateText);
  step.finish();
  return result;
}

}  // namespace grmaint
