// Sets of record numbers kept as runs of consecutive numbers, so that a file
// of any number of records costs as many entries as its set has gaps.
#pragma once

#include <cstddef>
#include <vector>

#include "data/file_channel.h"

namespace grmaint {

struct RecordRange {
  RecordNumber first = 0;
  RecordNumber last = 0;  // first <= last
};

// Numbers added in increasing order; a number next to the last run extends it.
class RecordRanges {
 public:
  void add(RecordNumber number);
  bool contains(RecordNumber number) const;
  std::size_t count() const { return count_; }
  const std::vector<RecordRange>& ranges() const { return ranges_; }

 private:
  std::vector<RecordRange> ranges_;
  std::size_t count_ = 0;
};

}  // namespace grmaint
