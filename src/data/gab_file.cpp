#include "data/gab_file.h"

#include "run/run_state.h"
#include "run/step_label.h"

namespace grmaint {

void openGabFile(RunState& run) {
  StepLabel step(run, 1390);
  run.gabCount =
      run.channel.openRecordFile({gabRecord::fileName, gabRecord::recordLength, gabRecord::widths});
}

}  // namespace grmaint
