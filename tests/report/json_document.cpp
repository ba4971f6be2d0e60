/*
 * Parses a report's JSON text with nlohmann's reader under a callback that refuses repeated member
 * names, and turns parts of the result into what tests compare: raw bytes and lists of record
 * numbers. A test calls parseJson first and hands members of its value to the other two functions.
 * Failures show in three ways: parseJson returns nothing, bytesOf throws, and recordNumbersOf
 * records a gtest failure.
 */
#include "json_document.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace grmaint::reportTest {

std::optional<nlohmann::json> parseJson(std::string_view text, std::string* error) {
  // The names met so far in each object that is open, innermost last.
  std::vector<std::set<std::string>> names;
  const nlohmann::json::parser_callback_t refuseRepeatedNames =
      [&names](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) names.emplace_back();
        if (event == Event::object_end) names.pop_back();
        // A key comes only inside an open object, so names has a last set here. A nested object
        // has a set of its own and may reuse an outer name.
        if (event == Event::key && !names.back().insert(parsed.get<std::string>()).second) {
          throw std::runtime_error("the name " + parsed.dump() + " is given twice in one object");
        }
        return true;
      };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), refuseRepeatedNames);
  } catch (const std::exception& failure) {
    if (error != nullptr) *error = failure.what();
    return std::nullopt;
  }
}

std::string bytesOf(const nlohmann::json& text) {
  const std::string utf8 = text.get<std::string>();
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes.push_back(static_cast<char>(lead));
    } else if ((lead == 0xc2 || lead == 0xc3) && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[++i]);
      // The lead's low two bits become the top two of the byte: C3 A9 gives (3 << 6) | 0x29 =
      // 0xE9.
      bytes.push_back(static_cast<char>(((lead & 0x03u) << 6) | (next & 0x3fu)));
    } else {
      throw std::runtime_error("a character above U+00FF in " + text.dump());
    }
  }
  return bytes;
}

std::vector<long> recordNumbersOf(const nlohmann::json& set) {
  std::vector<long> numbers;
  EXPECT_TRUE(set.at("complete").get<bool>());
  for (const nlohmann::json& range : set.at("ranges")) {
    for (long n = range.at("first").get<long>(); n <= range.at("last").get<long>(); ++n)
      numbers.push_back(n);
  }
  EXPECT_EQ(numbers.size(), set.at("count").get<std::size_t>());
  return numbers;
}

}  // namespace grmaint::reportTest
