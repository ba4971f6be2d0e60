#include "rollover/rollover_schedule.h"

#include <cmath>
#include <string>

#include "data/clock_text.h"
#include "data/config_file.h"
#include "data/gab_file.h"
#include "data/run_state.h"
#include "data/step_scope.h"
#include "rollover/announcements.h"
#include "rollover/game_reset.h"

namespace grmaint {
namespace {

struct DateParts {
  Number month = 0;
  Number day = 0;
  Number year = 0;
};

DateParts dateParts(std::string_view text) {
  return {numericValue(midText(text, 1, 2)), numericValue(midText(text, 4, 2)),
          numericValue(lastChars(text, 4))};
}

void scheduleFirstRollover(RunState& run) {
  const DateParts today = dateParts(todayText(run));
  const SeasonLength season = normaliseSeasonLength(run);
  Number month = today.month;
  Number year = today.year;
  addMonths(month, year, season.days / 30);
  run.rolloverDate = twoDigitText(month) + "-01-" + numberText(year);
  writeConfigFile(run);
  updateAnnouncements(run);
}

}  // namespace

bool rolloverOverdue(std::string_view rolloverDate, std::string_view today) {
  const DateParts rollover = dateParts(rolloverDate);
  const DateParts now = dateParts(today);
  const bool sameYear = now.year == rollover.year;
  return (sameYear && now.month > rollover.month) ||
         (sameYear && now.month == rollover.month && now.day > rollover.day) ||
         now.year > rollover.year;
}

SeasonLength seasonLengthOf(std::string_view text) {
  SeasonLength season;
  season.days = numericValue(text);
  if (season.days > 90) {
    season.days = 90;
    season.changed = true;
  }
  if (season.days < 30) {
    season.days = 30;
    season.changed = true;
  }
  if (season.days / 30 != std::floor(season.days / 30)) {
    season.days = std::floor(season.days / 30) * 30;
    season.changed = true;
  }
  season.text = numberText(season.days);
  return season;
}

SeasonLength normaliseSeasonLength(RunState& run) {
  SeasonLength season = seasonLengthOf(run.seasonLengthText);
  run.seasonLengthText = season.text;
  return season;
}

void checkRollover(RunState& run) {
  StepLabel step(run, stepLabel::rolloverCheck);
  bool configChanged = false;
  if (run.rolloverDate.empty()) {
    scheduleFirstRollover(run);
    return;
  }
  if (midText(run.rolloverDate, 4, 2) != "01") {
    replaceChars(run.rolloverDate, 4, "01");
    configChanged = true;
  }
  const std::string today = todayText(run);
  if (rolloverOverdue(run.rolloverDate, today)) run.rolloverDate = today;
  if (normaliseSeasonLength(run).changed) configChanged = true;
  if (configChanged) writeConfigFile(run);
  if (todayText(run) != run.rolloverDate) return;

  const Number seasonMonths = numericValue(run.seasonLengthText) / 30;
  DateParts next = dateParts(run.rolloverDate);
  addMonths(next.month, next.year, seasonMonths);
  // A date past the year 9999 has no four-digit year: refused before the
  // reset, so that nothing of the game changes for a date that cannot be kept.
  if (next.year > 9999) {
    step.set(stepLabel::nextSeason);
    failOutOfRange("rollover after " + run.rolloverDate + " falls past the year 9999");
  }
  run.summary.seasonReset = true;
  resetGameFiles(run);

  step.set(stepLabel::nextSeason);
  replaceChars(run.rolloverDate, 1, twoDigitText(next.month));
  replaceChars(run.rolloverDate, 7, numberText(next.year));
  replaceChars(run.rolloverDate, 4, "01");
  run.seasonLengthText = numberText(seasonMonths * 30);

  // The new configuration is the rollover's commit point: all else the
  // rollover does comes first and is durable before it, so that a run
  // stopped earlier leaves the old schedule, and the next run does the whole
  // rollover again.
  step.set(stepLabel::rolloverConfig);
  try {
    run.platform.removeFile(std::string(gabRecord::fileName));
    noteFile(run.summary.filesDeleted, std::string(gabRecord::fileName));
    run.gabFileGone = true;
  } catch (const RunFailure& failure) {
    // Typically there is no gab file; the rollover goes on.
    run.gabFileGone = failure.code() == FailureCode::notFound;
  }
  updateAnnouncements(run);
  run.channel.syncWrittenFiles();
  writeConfigFile(run);
}

}  // namespace grmaint
