/*
 * Opens the state file under its own step label and keeps the record count that the channel
 * returns.
 */
#include "data/state_file.h"

#include "data/run_state.h"
#include "data/step_scope.h"

namespace grmaint {

void openStateFile(RunState& run) {
  StepLabel step(run, stepLabel::openState);
  run.stateCount = run.channel.openRecordFile(
      {stateRecord::fileName, stateRecord::recordLength, stateRecord::widths});
}

}  // namespace grmaint
