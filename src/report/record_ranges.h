// Sets of record numbers kept as runs of consecutive numbers, so that a file
// of any number of records costs as many entries as its set has gaps.
#pragma once

#include <cstddef>
#include <string>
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

// A number with its thousands grouped: "100,000".
std::string groupedNumber(RecordNumber number);

// The items of a list of record numbers as the text report shows it: runs of
// three or more consecutive numbers joined ("5-9"), the first item led by
// "record " or "records "; a list of more than `countedFrom` records instead
// ends with its count ("1-100000 (100,000 records)"). Only the count has its
// thousands grouped: in a list whose items are separated by ", ", grouped
// numbers would read as several. Empty for no numbers.
inline constexpr std::size_t countedFrom = 10;
std::vector<std::string> recordListItems(const std::vector<RecordNumber>& numbers);

}  // namespace grmaint
