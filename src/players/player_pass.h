// The day's work on the players: marking, removal, the empty-game wipe,
// release from holding and message expiry, in that order.
#pragma once

#include <cstddef>

#include "data/file_channel.h"
#include "players/day_count.h"
#include "text/text_helpers.h"

namespace grmaint {

struct RunState;

enum class PassOutcome {
  continueRun,  // go on with the closing message
  gameWiped,    // no player was left: every *.GRD file is gone and the run ends
};

PassOutcome playerPass(RunState& run);

// Blanks player n's team place, state, who and player records, in that order.
// Precondition: the player file is open; postcondition: it is open again.
void removePlayer(RunState& run, RecordNumber n);

// Deletes the regular files and symbolic links of the game directory whose
// names end in ".GRD"; directories and anything below are never touched.
// Returns how many it deleted.
std::size_t wipeGameFiles(RunState& run);

}  // namespace grmaint
