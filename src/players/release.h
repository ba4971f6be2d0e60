// Letting players held at the holding location go.
#pragma once

#include "data/file_channel.h"
#include "players/day_count.h"
#include "text/text_helpers.h"

namespace grmaint {

struct RunState;

// Visits players 1 to `count`: a player held for more than one day gets a new
// location (second coordinate 14 or 15), copied to the who record, and a blank
// heldSince; any player elsewhere gets a blank heldSince when it is not blank.
// Precondition and postcondition: the channel is closed.
void releaseHeldPlayers(RunState& run, RecordNumber count);

}  // namespace grmaint
