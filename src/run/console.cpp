/*
 * Hands the run's pending text to the platform's console in one print call, with or without a line
 * end, and leaves outLine as it was.
 */
#include "run/console.h"

#include <string>

#include "data/run_state.h"
#include "data/step_labels.h"
#include "data/step_scope.h"

namespace grmaint {

void showLine(RunState& run) {
  StepLabel step(run, stepLabel::showLine);
  std::string text;
  text.reserve(run.outLine.size() + 1);
  text.append(run.outLine).push_back('\n');
  run.platform.print(text);
}

void showText(RunState& run) {
  StepLabel step(run, stepLabel::showText);
  run.platform.print(run.outLine);
}

}  // namespace grmaint
