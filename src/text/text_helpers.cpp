#include "text/text_helpers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "run/failure.h"

namespace grmaint {

std::string numberText(Number number) {
  if (std::isnan(number)) return "0";
  number += 0.0;  // -0 becomes 0
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

Number numericValue(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t start = pos;
  bool digits = false;
  bool point = false;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++pos;
  }
  if (!digits) return 0;
  Number value = 0;
  const auto result = std::from_chars(text.data() + start, text.data() + pos, value,
                                      std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Far too many digits: the nearest finite value, or 0 for a tiny fraction.
    const bool huge = text.substr(start, pos - start).find_first_of("123456789") <
                      text.substr(start, pos - start).find('.');
    value = huge ? std::numeric_limits<Number>::max() : 0;
  } else if (result.ec != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

std::string trimRight(std::string_view text) {
  if (!text.empty() && text.front() == '\0') return {};
  const std::size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return {};
  return std::string(text.substr(0, last + 1));
}

std::string_view midText(std::string_view text, std::size_t first, std::size_t count) {
  if (first == 0 || first > text.size()) return {};
  return text.substr(first - 1, count);
}

std::string_view lastChars(std::string_view text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

void replaceChars(std::string& text, std::size_t first, std::string_view replacement) {
  if (first == 0 || first > text.size()) {
    failOutOfRange("text of " + std::to_string(text.size()) + " characters has no character " +
                   std::to_string(first));
  }
  const std::size_t count = std::min(replacement.size(), text.size() - (first - 1));
  text.replace(first - 1, count, replacement.substr(0, count));
}

std::string twoDigitText(Number number) {
  std::string text = numberText(number);
  if (text.size() < 2) text.insert(0, "0");
  return text;
}

}  // namespace grmaint
