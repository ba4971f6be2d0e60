// A date text and the numbers it is read as, kept by the run between two
// readings of the clock.
#pragma once

#include <string>

#include "text/text_helpers.h"

namespace grmaint {

// Today's date text and the numbers a date text is read as, with the day of
// the clock that they were made from.
struct TodayParts {
  int clockYear = -1;
  int clockMonth = -1;
  int clockDay = -1;
  std::string text;  // MM-DD-YYYY
  Number month = 0;  // characters 1 to 2 of the text, as numericValue reads them
  Number day = 0;    // characters 4 to 5
  Number year = 0;   // the last four characters
};

}  // namespace grmaint
