#include "run/config.h"

#include "data/clock_text.h"
#include "data/run_state.h"
#include "data/step_labels.h"
#include "data/step_scope.h"
#include "data/text_file.h"
#include "rollover/announcements.h"
#include "text/text_helpers.h"

namespace grmaint {

bool readConfig(RunState& run) {
  // A value that the file does not give: no season length, and for the date
  // the one that the daily guard read from DATE.GRD (empty when it read none).
  run.seasonLengthText.clear();
  run.rolloverDate = run.lastRunDate;
  try {
    File& file = run.channel.openText(std::string(configFileName), OpenMode::readOnly);
    TextReader reader(file);
    if (auto item = reader.readItem()) run.seasonLengthText = std::move(*item);
    if (auto item = reader.readItem()) run.rolloverDate = std::move(*item);
    run.channel.closeFile();
    return false;
  } catch (const RunFailure&) {
    StepLabel::enter(run, stepLabel::configFallback);
    run.channel.abandon();
  }
  StepLabel::enter(run, stepLabel::defaultConfig);
  writeDefaultConfig(run);
  return true;
}

void writeDefaultConfig(RunState& run) {
  StepLabel step(run, stepLabel::writeDefaultConfig);
  std::string date = todayText(run);
  Number month = numericValue(midText(date, 1, 2));
  Number year = numericValue(lastChars(date, 4));
  addMonths(month, year, 3);
  replaceChars(date, 1, twoDigitText(month));
  replaceChars(date, 7, numberText(year));
  replaceChars(date, 4, "01");
  run.rolloverDate = date;
  writeTextFileWhole(run, std::string(configFileName), {"90", run.rolloverDate});
  updateAnnouncements(run);
}

}  // namespace grmaint
