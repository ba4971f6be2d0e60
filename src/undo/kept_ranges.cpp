#include "undo/kept_ranges.h"

#include <algorithm>

namespace grmaint {

std::size_t KeptRanges::firstEndingAfter(std::uint64_t offset) const {
  // The night writes a file from its start to its end: most lookups are at
  // or past the last range.
  if (ranges_.empty() || ranges_.back().end <= offset) return ranges_.size();
  const auto found = std::upper_bound(ranges_.begin(), ranges_.end(), offset,
                                      [](std::uint64_t at, const Range& r) { return at < r.end; });
  return static_cast<std::size_t>(found - ranges_.begin());
}

void KeptRanges::add(std::uint64_t start, std::uint64_t end) {
  if (start >= end) return;
  if (ranges_.empty() || ranges_.back().end < start) {
    ranges_.push_back({start, end});
    return;
  }
  // The ranges that meet or overlap [start, end) become one.
  auto first = std::lower_bound(ranges_.begin(), ranges_.end(), start,
                                [](const Range& r, std::uint64_t at) { return r.end < at; });
  auto last = first;
  while (last != ranges_.end() && last->start <= end) ++last;
  if (first == last) {
    ranges_.insert(first, {start, end});
    return;
  }
  first->start = std::min(first->start, start);
  first->end = std::max(std::prev(last)->end, end);
  ranges_.erase(std::next(first), last);
}

}  // namespace grmaint
