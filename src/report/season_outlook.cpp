// The season schedule as the next run will read it.
#include "data/config_file.h"
#include "report/report_sections.h"
#include "rollover/rollover_schedule.h"
#include "data/clock_text.h"
#include "data/run_state.h"

namespace grmaint {

SeasonView seasonView(RunState& run, const GameSnapshot& game) {
  SeasonView view;
  const ScheduleText& schedule = game.schedule;
  if (!schedule.present) return view;
  view.lengthText = schedule.seasonLengthText;
  if (isSeasonOff(view.lengthText)) {
    view.state = SeasonView::State::off;
    return view;
  }
  view.lengthDays = seasonLengthOf(schedule.seasonLengthText).days;

  view.configuredDate = schedule.rolloverDate;
  if (view.configuredDate.empty()) {
    view.state = SeasonView::State::unscheduled;
    return view;
  }
  view.state = SeasonView::State::scheduled;
  view.rolloverDate = view.configuredDate;
  // The check makes the day "01"; a text too short for that ends the run.
  if (view.rolloverDate.size() >= 4) replaceChars(view.rolloverDate, 4, "01");

  const std::string today = todayText(run);
  view.overdue = rolloverOverdue(view.rolloverDate, today);
  if (view.overdue) return view;
  const std::optional<CalendarDate> rollover = parseCalendarDate(view.rolloverDate);
  const std::optional<CalendarDate> now = parseCalendarDate(today);
  if (rollover && now) view.daysToGo = dayNumber(*rollover) - dayNumber(*now);
  return view;
}

}  // namespace grmaint
