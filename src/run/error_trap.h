// The general failure handler of a run.
#pragma once

#include "run/failure.h"

namespace grmaint {

struct RunState;

// Shows the failure with its code and step label on the console and appends
// a record of it to GRMAINT.ERR. A log that cannot be written loses the
// record; the console message stands. The caller ends the run.
void errorTrap(RunState& run, int failureCode, int stepLabel);

}  // namespace grmaint
