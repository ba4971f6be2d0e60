// The parts of one file whose old bytes the night's undo data already holds:
// disjoint ranges in order, joined where they meet or overlap. A range listed
// is never forgotten, so none is kept twice however often the night writes
// it. The memory follows the number of separate ranges listed (16 bytes
// each), not the size of the file; the undo data's owner bounds that number
// by listing no more past its budget (see JournalingPlatform).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grmaint {

class KeptRanges {
 public:
  // Calls visit(start, end) for each part of [start, end) not kept yet, in order.
  template <typename Visit>
  void forEachGap(std::uint64_t start, std::uint64_t end, Visit visit) const {
    std::size_t i = firstEndingAfter(start);
    while (start < end) {
      if (i == ranges_.size() || ranges_[i].start >= end) {
        visit(start, end);
        return;
      }
      if (ranges_[i].start > start) visit(start, ranges_[i].start);
      start = ranges_[i].end;
      ++i;
    }
  }
  // Marks [start, end) kept.
  void add(std::uint64_t start, std::uint64_t end);
  std::size_t separateRanges() const { return ranges_.size(); }

 private:
  struct Range {
    std::uint64_t start;
    std::uint64_t end;
  };
  // The index of the first range whose end lies past `offset`.
  std::size_t firstEndingAfter(std::uint64_t offset) const;

  std::vector<Range> ranges_;
};

}  // namespace grmaint
