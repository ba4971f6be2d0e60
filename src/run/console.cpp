#include "run/console.h"

#include "run/run_state.h"
#include "run/step_labels.h"
#include "run/step_label.h"

namespace grmaint {

void showLine(RunState& run) {
  StepLabel step(run, stepLabel::showLine);
  run.platform.print(run.outLine);
  run.platform.endLine();
}

void showText(RunState& run) {
  StepLabel step(run, stepLabel::showText);
  run.platform.print(run.outLine);
}

}  // namespace grmaint
