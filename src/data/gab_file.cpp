/*
 * Opens the short-message file on the run's channel under its own step label and keeps its record
 * count.
 */
#include "data/gab_file.h"

#include "data/run_state.h"
#include "data/step_scope.h"

namespace grmaint {

void openGabFile(RunState& run) {
  StepLabel step(run, stepLabel::openGab);
  run.gabCount =
      run.channel.openRecordFile({gabRecord::fileName, gabRecord::recordLength, gabRecord::widths});
}

}  // namespace grmaint
