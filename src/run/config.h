// GRMAINT.CFG: the season schedule, two lines (season length, rollover date).
#pragma once

#include "data/config_file.h"

namespace grmaint {

struct RunState;

// Fills seasonLengthText and rolloverDate from the first two items of the
// file. Without a first item seasonLengthText is empty; without a second,
// rolloverDate is lastRunDate, the date the daily guard read from DATE.GRD.
// When the file cannot be opened or read, writes the default instead and
// returns true: the run then skips the rollover check.
bool readConfig(RunState& run);

// Sets rolloverDate to the first day of the month three months on, writes
// "90" and that date, then renews the announcements. seasonLengthText is left
// as it was.
void writeDefaultConfig(RunState& run);

}  // namespace grmaint
