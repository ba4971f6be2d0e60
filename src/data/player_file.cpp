#include "data/player_file.h"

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
  // Looked at where it lies: this is asked of every record of a pass.
  const std::string_view name = run.channel.fieldView(playerRecord::nameField);
  return name.size() == playerRecord::nameWidth && isFreePlayerName(name);
}

}  // namespace grmaint
