// Taking a removed player out of the team's record.
#pragma once

#include "data/file_channel.h"

namespace grmaint {

struct RunState;

// Preconditions: the channel is closed and WorkFields hold state record n
// with teamFlag "1". Writes the team's record back and closes the channel.
// A team number outside 1 to 12 is a failure.
void leaveTeam(RunState& run, RecordNumber n);

}  // namespace grmaint
