// The program's entry and run sequence.
#pragma once

#include <cstddef>
#include <string>

namespace grmaint {

class Platform;

// Exit statuses of a run.
enum ExitStatus : int {
  exitDone = 0,     // closing message shown, or the empty game wiped
  exitFailed = 1,   // ended through the error trap
  exitRefused = 2,  // the daily guard found that the program already ran today
  exitNotAGame = 3,  // the directory holds none of the game's files; nothing was done
  exitUsage = 64,    // bad command line; nothing was done
};

// Runs the whole maintenance sequence once and returns its exit status.
int runMaintenance(Platform& platform);

// The line (with its line end) for the operator when a run found no player
// left and deleted `count` files.
std::string wipeNotice(std::size_t count);

}  // namespace grmaint
