#include "report/record_ranges.h"

#include <algorithm>

namespace grmaint {

void RecordRanges::add(RecordNumber number) {
  ++count_;
  if (!ranges_.empty() && ranges_.back().last + 1 == number) {
    ranges_.back().last = number;
  } else {
    ranges_.push_back({number, number});
  }
}

bool RecordRanges::contains(RecordNumber number) const {
  // The first run that does not end before `number`.
  const auto found = std::lower_bound(
      ranges_.begin(), ranges_.end(), number,
      [](const RecordRange& range, RecordNumber wanted) { return range.last < wanted; });
  return found != ranges_.end() && found->first <= number;
}

}  // namespace grmaint
