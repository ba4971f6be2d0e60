// The text of a set of record numbers, as the reports show it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "data/record_ranges.h"

namespace grmaint {

// A number with its thousands grouped: "100,000".
std::string groupedNumber(RecordNumber number);

// The items of a set of record numbers as the text report shows it: runs of
// three or more consecutive numbers joined ("5-9"), the first item led by
// "record " or "records "; a set of more than `countedFrom` records instead
// ends with its count ("1-100000 (100,000 records)"), and a set of more runs
// than it keeps shows the first ones and "..." before its count. Only the
// count has its thousands grouped: in a list whose items are separated by
// ", ", grouped numbers would read as several. Empty for no numbers.
inline constexpr std::size_t countedFrom = 10;
std::vector<std::string> recordListItems(const RecordRanges& numbers);

}  // namespace grmaint
