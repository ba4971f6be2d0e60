// The run's console output: a step sets outLine, then shows it.
#pragma once

namespace grmaint {

struct RunState;

// Prints outLine and ends the line.
void showLine(RunState& run);
// Prints outLine without ending the line.
void showText(RunState& run);

}  // namespace grmaint
