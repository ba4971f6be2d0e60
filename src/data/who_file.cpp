#include "data/who_file.h"

#include "run/run_state.h"
#include "run/step_label.h"

namespace grmaint {

void openWhoFile(RunState& run) {
  StepLabel step(run, 1300);
  run.whoCount =
      run.channel.openRecordFile({whoRecord::fileName, whoRecord::recordLength, whoRecord::widths});
}

}  // namespace grmaint
