/*
 * Opens the player file on the run's channel and tells from the record buffer whether a record is
 * free.
 */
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

bool isFreePlayerRecord(const RunState& run) {
  // Compared at full width, so a name mixing blanks and NULs counts as a player.
  const std::string name = run.channel.fieldText(playerRecord::nameField);
  return name == std::string(playerRecord::nameWidth, ' ') ||
         name == std::string(playerRecord::nameWidth, '\0');
}

}  // namespace grmaint
