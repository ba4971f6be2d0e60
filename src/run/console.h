// The run's console output: a step sets outLine, then shows it. outLine may
// hold several lines, each but the last ended by '\n': they go to the console
// with one write, so a step shows at once what it has to say before anything
// that may wait or fail.
#pragma once

namespace grmaint {

struct RunState;

// Prints outLine and ends the line.
void showLine(RunState& run);
// Prints outLine without ending the line.
void showText(RunState& run);

}  // namespace grmaint
