#include "data/state_file.h"

#include "run/run_state.h"
#include "run/step_label.h"

namespace grmaint {

void openStateFile(RunState& run) {
  StepLabel step(run, 1270);
  run.stateCount = run.channel.openRecordFile(
      {stateRecord::fileName, stateRecord::recordLength, stateRecord::widths});
}

}  // namespace grmaint
