/*
 * Converts numbers to plain decimal text and back, and trims, cuts, overwrites and quotes texts.
 * The conversions rest on std::to_chars and std::from_chars, which ignore the locale, with a short
 * path for whole numbers. No state is kept between calls. Functions that return a view point into
 * the caller's text, so the result lasts only as long as that text does.
 */
#include "text/text_helpers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/failure.h"

namespace grmaint {

std::string numberText(Number number) {
  if (std::isnan(number)) return "0";
  number += 0.0;  // -0 becomes 0
  // Fixed notation has no exponent, so the text can be long: the largest double takes 309 digits,
  // and the tiniest fractions a little over 320 characters. Both fit.
  char buffer[400];
  // A whole number prints the same as the integer it equals, and faster.
  if (std::fabs(number) < 1e15 && number == std::trunc(number)) {
    const auto whole =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number));
    return std::string(buffer, whole.ptr);
  }
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

Number numericValue(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const start = p;
  // Whole numbers of up to 15 digits, the common case, are exact by plain
  // accumulation; anything else goes to the full decimal conversion.
  Number whole = 0;
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) whole = whole * 10 + (*p++ - '0');
  const auto digits = static_cast<std::size_t>(p - start);
  const bool point = p != end && *p == '.';
  // Fifteen digits stay below 2^53 (about 9.007e15), up to which a double holds every whole number
  // exactly. With no digit read, whole is still 0, and "12AB" gives 12.
  if (!point && digits <= 15) return negative ? -whole : whole;
  if (point) {
    ++p;
    while (p != end && static_cast<unsigned char>(*p - '0') < 10) ++p;
    if (p - start == 1) return 0;  // a point with no digit
  }
  Number value = 0;
  // std::from_chars accepts no plus sign, so start lies past the sign and the sign is applied at
  // the end.
  const auto result = std::from_chars(start, p, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Far too many digits: the nearest finite value, or 0 for a tiny fraction.
    const std::string_view number(start, static_cast<std::size_t>(p - start));
    // A nonzero digit ahead of the point means the number was too large. Without a point the
    // second find gives npos, so any nonzero digit counts as ahead of it.
    const bool huge = number.find_first_of("123456789") < number.find('.');
    value = huge ? std::numeric_limits<Number>::max() : 0;
  } else if (result.ec != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

std::string trimRight(std::string_view text) { return std::string(trimmedRight(text)); }

std::string_view trimmedRight(std::string_view text) {
  if (!text.empty() && text.front() == '\0') return {};
  std::size_t length = text.size();
  while (length > 0 && text[length - 1] == ' ') --length;
  return text.substr(0, length);
}

std::string trimmedField(std::string_view field) {
  // Blanks and NUL bytes are taken off in any mixture, and a leading NUL does not empty the field
  // as it does in trimmedRight.
  std::size_t end = field.size();
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  return std::string(field.substr(0, end));
}

std::string_view midText(std::string_view text, std::size_t first, std::size_t count) {
  // Checked first because substr throws when its start lies beyond the end. A count that is too
  // large is simply cut: characters 4 to 8 of "ABCDE" give "DE".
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
  // Writing "XYZ" from character 4 of "ABCDE" leaves room for 2 characters, so the result is
  // "ABCXY".
  const std::size_t count = std::min(replacement.size(), text.size() - (first - 1));
  text.replace(first - 1, count, replacement.substr(0, count));
}

std::string twoDigitText(Number number) {
  std::string text = numberText(number);
  if (text.size() < 2) text.insert(0, "0");
  return text;
}

void addMonths(Number& month, Number& year, Number months) {
  month += months;
  // One subtraction is enough for a month of 1 to 12 and at most 12 months added: 11 plus 3 is 14,
  // which becomes month 2 of the next year.
  if (month > 12) {
    month -= 12;
    year += 1;
  }
}

std::optional<long long> wholeNumberIn(Number value, long long low, long long high) {
  // The range test comes first, so that the conversion is always defined.
  if (!(value >= static_cast<Number>(low) && value <= static_cast<Number>(high)))
    return std::nullopt;
  const auto whole = static_cast<long long>(value);
  // The cast drops the fraction: 7.5 becomes 7, which no longer equals the value, so nothing is
  // returned.
  if (static_cast<Number>(whole) != value) return std::nullopt;
  return whole;
}

std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // A plain char may be signed, and bytes from 0x80 up would then compare as negative. A
    // character of several bytes gives one '?' for each byte.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) c = '?';
  }
  return shown;
}

std::string shellWord(std::string_view text, CommandShell shell) {
  std::string shown = printable(text);
  const bool windows = shell == CommandShell::windows;
  const std::string_view plainMarks = windows ? "\\/:._-" : "/._-+,:@%";
  // An empty text does not count as plain: it has to appear as a pair of quotes to remain a word
  // of the command.
  const bool plain = !shown.empty() && std::all_of(shown.begin(), shown.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           plainMarks.find(c) != std::string_view::npos;
  });
  if (plain) return shown;
  if (windows) {
    std::replace(shown.begin(), shown.end(), '"', '?');
    // The index just past the last character that is not a backslash; what follows is appended a
    // second time. A name ending in one backslash thus ends in two before the closing quote.
    const std::size_t end = shown.find_last_not_of('\\') + 1;
    return '"' + shown + shown.substr(end) + '"';
  }
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
  // quote added, and the quoting opened again.
  for (const char c : shown) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace grmaint
