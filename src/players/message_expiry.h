// Erasing gab messages older than 14 days.
#pragma once

#include "players/day_count.h"
#include "text/text_helpers.h"

namespace grmaint {

struct RunState;

// Blanks every message dated more than 14 days back, and deletes GAB.GRD when
// every record is free. Precondition and postcondition: the channel is closed.
void expireMessages(RunState& run);

}  // namespace grmaint
