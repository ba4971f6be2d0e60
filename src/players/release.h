// Letting players held at the holding location go.
#pragma once

#include "data/file_channel.h"
#include "text/text_helpers.h"

namespace grmaint {

struct RunState;

// The grid cell that holds players until a daily run lets them go.
inline constexpr const char* holdingLocation = "0910";
// A held player is let go when held for more than this many days.
inline constexpr Number holdingLimit = 1;

// Visits players 1 to `count`: a player held for more than one day gets a new
// location (second coordinate 14 or 15), copied to the who record, and a blank
// heldSince; any player elsewhere gets a blank heldSince when it is not blank.
// Precondition and postcondition: the channel is closed.
void releaseHeldPlayers(RunState& run, RecordNumber count);

}  // namespace grmaint
