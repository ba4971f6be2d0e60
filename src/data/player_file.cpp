#include "data/player_file.h"

#include <string>

#include "data/run_state.h"
#include "data/step_scope.h"

namespace grmaint {

void openPlayerFile(RunState& run) {
  StepLabel step(run, stepLabel::openPlayer);
  run.playerCount = run.channel.openRecordFile(
      {playerRecord::fileName, playerRecord::recordLength, playerRecord::widths});
}

bool isFreePlayerName(std::string_view name) {
  return name.find_first_not_of(' ') == std::string_view::npos ||
         name.find_first_not_of('\0') == std::string_view::npos;
}

bool isFreePlayerRecord(const RunState& run) {
  const std::string name = run.channel.fieldText(playerRecord::nameField);
  return name.size() == playerRecord::nameWidth && isFreePlayerName(name);
}

}  // namespace grmaint
