// The clock as the run's texts, read anew at every use.
#pragma once

#include <string>

namespace grmaint {

struct RunState;
struct DateTime;

// MM-DD-YYYY.
std::string todayText(RunState& run);
// HH:MM:SS, 24-hour clock.
std::string timeText(RunState& run);

std::string dateText(const DateTime& when);

}  // namespace grmaint
