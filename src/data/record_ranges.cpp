/*
 * Adds runs of rising numbers to a bounded list, joining neighbours.
 */
#include "data/record_ranges.h"

namespace grmaint {

void RecordRanges::addRange(RecordNumber first, RecordNumber last) {
  const bool extends = count_ > 0 && last_ + 1 == first;
  count_ += static_cast<std::size_t>(last - first + 1);
  last_ = last;
  if (extends) {
    // The run goes on, kept or not.
    if (complete_) ranges_.back().last = last;
    return;
  }
  if (complete_ && ranges_.size() < runsKept) {
    ranges_.push_back({first, last});
  } else {
    // The 33rd run ends the keeping: ranges_ stays frozen while the count still grows.
    complete_ = false;
  }
}

}  // namespace grmaint
