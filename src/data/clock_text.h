// The clock as the run's texts, read anew at every use.
#pragma once

#include <string>
#include <string_view>

#include "data/today_parts.h"

namespace grmaint {

struct RunState;
struct DateTime;

// Today's parts. The clock is read at every use; the text and its numbers
// are made again only when the day has changed.
const TodayParts& todayParts(RunState& run);
// The same for any day, without a clock.
TodayParts todayPartsOf(const DateTime& day);

// MM-DD-YYYY.
std::string todayText(RunState& run);
// HH:MM:SS, 24-hour clock.
std::string timeText(RunState& run);

std::string dateText(const DateTime& when);
std::string timeOfDayText(const DateTime& when);

// Whether `date` and `time` have the shapes these texts have, MM-DD-YYYY and
// HH:MM:SS with a digit at every letter, as both logs (GRMAINT.ERR and the
// history GRMAINT.LOG) give a moment; whether they name a day and a time of
// the calendar is not asked.
bool momentTextsShaped(std::string_view date, std::string_view time);

}  // namespace grmaint
