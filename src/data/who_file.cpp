/*
 * Opens the player summary file on the run's channel and keeps what the call returns as the run's
 * player count.
 */
#include "data/who_file.h"

#include "data/run_state.h"
#include "data/step_scope.h"

namespace grmaint {

void openWhoFile(RunState& run) {
  StepLabel step(run, stepLabel::openWho);
  run.whoCount =
      run.channel.openRecordFile({whoRecord::fileName, whoRecord::recordLength, whoRecord::widths});
}

}  // namespace grmaint
