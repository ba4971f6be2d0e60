// The general failure handler of a run.
#pragma once

#include "data/step_labels.h"
#include "platform/failure.h"

namespace grmaint {

struct RunState;

// Shows the failure with its code and step label on the console, appends a
// record of it to GRMAINT.ERR and writes one diagnostics line, with the
// meaning of the code and the label, the file and the system's reason, for
// the operator. A log that cannot be written loses the record; the console
// message and the diagnostics stand. The caller ends the run.
void errorTrap(RunState& run, const RunFailure& failure, Label label);

}  // namespace grmaint
