/*
 * Collects record numbers into runs of consecutive ones, answers whether a number is among them,
 * and words lists of numbers for a report. The wording works on a plain list and finds the runs
 * itself, without the class.
 */
#include "report/record_ranges.h"

#include <algorithm>

namespace grmaint {

// Adding 5, 6 and 9 leaves the runs 5-6 and 9-9 and a count of 3. A repeated number would start a
// run of its own and be counted twice.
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
  // With runs 5-6 and 9-9, a search for 7 stops at 9-9, which starts too late, so 7 is not
  // contained.
  return found != ranges_.end() && found->first <= number;
}

std::string groupedNumber(RecordNumber number) {
  const std::string digits = std::to_string(number);
  const std::size_t sign = number < 0 ? 1 : 0;
  std::string grouped = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    if (i > sign && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::vector<std::string> recordListItems(const std::vector<RecordNumber>& numbers) {
  constexpr std::size_t joinedFrom = 3;  // "2, 3" reads as well as a range
  std::vector<std::string> items;
  for (std::size_t i = 0; i < numbers.size();) {
    // One past the end of the run that starts at i: for 1, 2, 3, 7 it stops at 3, giving "1-3",
    // and the next round starts at 7.
    std::size_t end = i + 1;
    while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) ++end;
    if (end - i >= joinedFrom) {
      items.push_back(std::to_string(numbers[i]) + "-" + std::to_string(numbers[end - 1]));
    } else {
      for (std::size_t k = i; k < end; ++k) items.push_back(std::to_string(numbers[k]));
    }
    i = end;
  }
  if (items.empty()) return items;
  if (numbers.size() > countedFrom) {
    items.back() += " (" + groupedNumber(static_cast<RecordNumber>(numbers.size())) + " records)";
  } else {
    items.front() = (numbers.size() == 1 ? "record " : "records ") + items.front();
  }
  return items;
}

}  // namespace grmaint
