/*
 * Turns a set of record numbers into the items that a report lists. The set already holds its
 * numbers as runs, so a run is either joined or spelled out; the count or the leading word is then
 * attached to an item at one end.
 */
#include "report/record_list_text.h"

namespace grmaint {

std::string groupedNumber(RecordNumber number) {
  const std::string digits = std::to_string(number);
  const std::size_t sign = number < 0 ? 1 : 0;
  std::string grouped = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits remains: 100000 gets one before its fourth
    // digit, and -1000 becomes "-1,000".
    if (i > sign && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::vector<std::string> recordListItems(const RecordRanges& numbers) {
  constexpr RecordNumber joinedFrom = 3;  // "2, 3" reads as well as a range
  std::vector<std::string> items;
  for (const RecordRange& range : numbers.ranges()) {
    if (range.last - range.first + 1 >= joinedFrom) {
      items.push_back(std::to_string(range.first) + "-" + std::to_string(range.last));
    } else {
      for (RecordNumber n = range.first; n <= range.last; ++n) items.push_back(std::to_string(n));
    }
  }
  if (items.empty()) return items;
  // Added before the count, so that the count follows the dots.
  if (!numbers.complete()) items.emplace_back("...");
  if (numbers.count() > countedFrom) {
    items.back() += " (" + groupedNumber(static_cast<RecordNumber>(numbers.count())) + " records)";
  } else {
    items.front() = (numbers.count() == 1 ? "record " : "records ") + items.front();
  }
  return items;
}

}  // namespace grmaint
