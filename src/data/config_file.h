// GRMAINT.CFG: the season schedule, two lines (season length, rollover date).
#pragma once

#include <string_view>

#include "data/game_files.h"

namespace grmaint {

struct RunState;

// Whether a season length text switches the rollover off: exactly "NO" or "no".
bool isSeasonOff(std::string_view seasonLengthText);

// Writes seasonLengthText and rolloverDate as the file's two lines.
void writeConfigFile(RunState& run);

}  // namespace grmaint
