#include "run/console.h"

#include "data/run_state.h"
#include "data/step_labels.h"
#include "data/step_scope.h"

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
