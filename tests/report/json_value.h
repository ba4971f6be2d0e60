// A strict reader of JSON documents for the tests: it rejects what a JSON
// parser would reject, and gives the values to look at.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grmaint::reportTest {

struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0;
  std::string text;  // \u0000 to \u00FF read back as single bytes
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // A member of an object; a test failure and a null value when absent.
  const JsonValue& operator[](const std::string& name) const;
  const JsonValue& operator[](std::size_t index) const;
  // The numbers of an array of numbers.
  std::vector<long> numbers() const;
};

// The document's value, or nothing (with the reason in `error`) when the
// text is not exactly one valid JSON document.
std::optional<JsonValue> parseJson(std::string_view text, std::string* error = nullptr);

}  // namespace grmaint::reportTest
