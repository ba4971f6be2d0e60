// The start of a new season in the state, who and team files.
#pragma once

namespace grmaint {

struct RunState;

struct GridPosition {
  int first = 0;   // 1 to 16
  int second = 0;  // 1 to 16
};

// A random grid position, each coordinate 1 to 16, never the holding cell.
GridPosition randomGridPosition(RunState& run);

// Gives every state record a new location and the season-start values, the
// who records the same locations, and clears every team's member values.
void resetGameFiles(RunState& run);

}  // namespace grmaint
