/*
 * Recognizes the text that turns the season off and writes the run's two schedule values out as a
 * whole file.
 */
#include "data/config_file.h"

#include <string>

#include "data/run_state.h"
#include "data/text_file.h"

namespace grmaint {

bool isSeasonOff(std::string_view seasonLengthText) {
  return seasonLengthText == "NO" || seasonLengthText == "no";
}

void writeConfigFile(RunState& run) {
  writeTextFileWhole(run, std::string(configFileName), {run.seasonLengthText, run.rolloverDate});
}

}  // namespace grmaint
