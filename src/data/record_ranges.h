// Sets of record numbers kept as runs of consecutive numbers, with a bound:
// the first runs are kept and, past them, only the count, so that a set over
// a file of any number of records (every other one of millions, at worst)
// costs the same little memory.
#pragma once

#include <cstddef>
#include <vector>

#include "data/file_channel.h"

namespace grmaint {

struct RecordRange {
  RecordNumber first = 0;
  RecordNumber last = 0;  // first <= last
};

class RecordRanges {
 public:
  // The runs kept; a set of more runs keeps its count and the first ones.
  static constexpr std::size_t runsKept = 32;

  // Numbers are added in increasing order; a number next to the last one
  // added extends its run.
  void add(RecordNumber number) { addRange(number, number); }
  // Adds first to last (first <= last), all after every number added so far.
  void addRange(RecordNumber first, RecordNumber last);

  // How many numbers the set holds, kept or not.
  std::size_t count() const { return count_; }
  // The first runs of the set, at most runsKept of them.
  const std::vector<RecordRange>& ranges() const { return ranges_; }
  // Whether ranges() holds every number of the set.
  bool complete() const { return complete_; }
  bool empty() const { return count_ == 0; }

 private:
  std::vector<RecordRange> ranges_;
  std::size_t count_ = 0;
  RecordNumber last_ = 0;  // the last number added
  bool complete_ = true;
};

}  // namespace grmaint
