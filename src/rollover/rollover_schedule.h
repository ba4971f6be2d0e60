// When a season ends, and when the next one ends.
#pragma once

#include <string>
#include <string_view>

#include "text/text_helpers.h"

namespace grmaint {

struct RunState;

struct SeasonLength {
  Number days = 0;       // 30, 60 or 90
  bool changed = false;  // the number itself had to change
  std::string text;      // the days as the configuration holds them
};

// The season length that a text names, brought to 30, 60 or 90 days.
SeasonLength seasonLengthOf(std::string_view text);

// Brings seasonLengthText to "30", "60" or "90".
SeasonLength normaliseSeasonLength(RunState& run);

// Whether a rollover date has passed on `today` (both MM-DD-YYYY texts, read
// by position): a later year, or a later month or day of the same year.
bool rolloverOverdue(std::string_view rolloverDate, std::string_view today);

// Keeps the schedule in its allowed forms and, on a rollover day, resets the
// game files, moves the date on by one season, deletes GAB.GRD and renews
// the announcements. With no rolloverDate, schedules the first one.
void checkRollover(RunState& run);

}  // namespace grmaint
