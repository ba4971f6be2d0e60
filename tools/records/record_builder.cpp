/*
 * Joins values and blanks left to right, so a returned record's length is the sum of its widths.
 */
#include "records/record_builder.h"

#include <stdexcept>

namespace grmaint::records {

std::string record(std::span<const std::size_t> widths,
                   std::initializer_list<std::string_view> values) {
  // Keeps widths[k] in range throughout the loop.
  if (values.size() > widths.size()) throw std::invalid_argument("more values than fields");
  std::string result;
  std::size_t k = 0;
  for (std::string_view value : values) {
    // Without this, the unsigned subtraction below would wrap to a huge blank count.
    if (value.size() > widths[k]) throw std::invalid_argument("value longer than its field");
    result.append(value);
    result.append(widths[k] - value.size(), ' ');
    ++k;
  }
  for (; k < widths.size(); ++k) result.append(widths[k], ' ');
  return result;
}

}  // namespace grmaint::records
