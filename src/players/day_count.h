// Whole days from a stored date text to today.
#pragma once

#include <string_view>

#include "text/text_helpers.h"

namespace grmaint {

struct RunState;

struct DayCount {
  Number elapsedDays = 0;  // never negative
  Number dateMonth = 0;    // 0: the text holds no date
};

// Exact for dates in today's month and the month before it (December before a
// January today); every date further back counts 31. Today, later dates and
// texts that hold no date count 0. February always has 28 days.
DayCount daysSince(RunState& run, std::string_view dateText);

}  // namespace grmaint
