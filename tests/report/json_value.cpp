/*
 * Reads one JSON document by recursive descent and gives tests a tree of values to look into.
 * parseJson makes a Reader, whose readValue picks a method by the next character and is called
 * again by readObject and readArray for what they hold; they share one position that only moves
 * forward. The first error throws from fail, and parseJson turns it into an empty result with the
 * reason. Lookups in the tree do not throw: they record a test failure and return a shared null
 * value, so a chain of lookups can go on.
 */
#include "json_value.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace grmaint::reportTest {
namespace {

// Lookups return references to this after a failure, so it has to live as long as the program.
const JsonValue nullValue;

// position_ is the next unread byte, and a method that succeeds leaves it just after what it read.
// text_ is only a view, so the caller's text must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  JsonValue document() {
    JsonValue value = readValue(0);
    skipBlanks();
    // Without this check "{} {}" would pass as its first object.
    if (position_ != text_.size()) fail("text after the document");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " at byte " + std::to_string(position_));
  }
  void skipBlanks() {
    while (position_ < text_.size() &&
           std::string_view(" \t\r\n").find(text_[position_]) != std::string_view::npos)
      ++position_;
  }
  // NUL stands for the end of the text. It matches none of the characters the callers look for, so
  // they need no check of the length.
  char peek() { return position_ < text_.size() ? text_[position_] : '\0'; }
  void expect(std::string_view word) {
    if (text_.substr(position_, word.size()) != word) fail("expected " + std::string(word));
    position_ += word.size();
  }

  JsonValue readValue(int depth) {
    // Bounds the recursion. The outermost value has depth 0, so 65 arrays may be nested and the
    // 66th fails.
    if (depth > 64) fail("nested too deeply");
    skipBlanks();
    JsonValue value;
    switch (peek()) {
      case '{':
        return readObject(depth);
      case '[':
        return readArray(depth);
      case '"':
        value.kind = JsonValue::Kind::string;
        value.text = readString();
        return value;
      case 't':
        expect("true");
        value.kind = JsonValue::Kind::boolean;
        value.boolean = true;
        return value;
      case 'f':
        expect("false");
        value.kind = JsonValue::Kind::boolean;
        return value;
      case 'n':
        expect("null");
        return value;
      default:
        return readNumber();
    }
  }

  JsonValue readObject(int depth) {
    JsonValue value;
    value.kind = JsonValue::Kind::object;
    ++position_;
    skipBlanks();
    // An empty object is accepted only here. After a comma the loop insists on a name, which is
    // what refuses {"a": 1,}.
    if (peek() == '}') {
      ++position_;
      return value;
    }
    for (;;) {
      skipBlanks();
      if (peek() != '"') fail("expected a member name");
      const std::string name = readString();
      if (value.members.count(name) != 0) fail("member " + name + " twice");
      skipBlanks();
      expect(":");
      value.members[name] = readValue(depth + 1);
      skipBlanks();
      if (peek() == ',') {
        ++position_;
        continue;
      }
      expect("}");
      return value;
    }
  }

  JsonValue readArray(int depth) {
    JsonValue value;
    value.kind = JsonValue::Kind::array;
    ++position_;
    skipBlanks();
    if (peek() == ']') {
      ++position_;
      return value;
    }
    // After a comma readValue must find a value; a closing bracket there ends in readNumber, which
    // fails.
    for (;;) {
      value.items.push_back(readValue(depth + 1));
      skipBlanks();
      if (peek() == ',') {
        ++position_;
        continue;
      }
      expect("]");
      return value;
    }
  }

  std::string readString() {
    ++position_;
    std::string text;
    for (;;) {
      if (position_ >= text_.size()) fail("string not ended");
      const char c = text_[position_++];
      if (c == '"') return text;
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (static_cast<unsigned char>(c) >= 0x80) fail("byte above 127 in a string");
      if (c != '\\') {
        text.push_back(c);
        continue;
      }
      // If the text ends after the backslash, this is NUL and the switch fails with "bad escape".
      const char e = peek();
      ++position_;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          text.push_back(e);
          break;
        case 'b':
          text.push_back('\b');
          break;
        case 'f':
          text.push_back('\f');
          break;
        case 'n':
          text.push_back('\n');
          break;
        case 'r':
          text.push_back('\r');
          break;
        case 't':
          text.push_back('\t');
          break;
        case 'u': {
          const std::string hex(text_.substr(position_, 4));
          // The size is checked because substr gives fewer than four characters near the end, and
          // the digits because strtol would also take blanks and a sign.
          if (hex.size() != 4 ||
              hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            fail("bad \\u escape");
          position_ += 4;
          const long code = std::strtol(hex.c_str(), nullptr, 16);
          if (code > 0xff) fail("\\u escape above 00FF (not written by the report)");
          text.push_back(static_cast<char>(code));
          break;
        }
        default:
          fail("bad escape");
      }
    }
  }

  JsonValue readNumber() {
    const std::size_t start = position_;
    if (peek() == '-') ++position_;
    // A leading zero stands alone: for 01 the number ends after the 0, and the caller then fails
    // on the 1.
    if (peek() == '0') {
      ++position_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++position_;
    } else {
      fail("expected a value");
    }
    if (peek() == '.') {
      ++position_;
      if (!(peek() >= '0' && peek() <= '9')) fail("no digit after the point");
      while (peek() >= '0' && peek() <= '9') ++position_;
    }
    JsonValue value;
    value.kind = JsonValue::Kind::number;
    // strtod needs a NUL at the end, which a part of a view does not have, hence the copy.
    value.number =
        std::strtod(std::string(text_.substr(start, position_ - start)).c_str(), nullptr);
    return value;
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
  const auto found = members.find(name);
  if (kind != Kind::object || found == members.end()) {
    ADD_FAILURE() << "no member " << name;
    return nullValue;
  }
  return found->second;
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
  if (kind != Kind::array || index >= items.size()) {
    ADD_FAILURE() << "no item " << index;
    return nullValue;
  }
  return items[index];
}

std::vector<long> JsonValue::numbers() const {
  std::vector<long> result;
  for (const JsonValue& item : items) {
    EXPECT_EQ(item.kind, Kind::number);
    // An item of another kind is a test failure but still adds its default 0, so positions are
    // kept. Fractions are cut off: 2.5 gives 2.
    result.push_back(static_cast<long>(item.number));
  }
  return result;
}

std::optional<JsonValue> parseJson(std::string_view text, std::string* error) {
  try {
    return Reader(text).document();
  } catch (const std::runtime_error& failure) {
    if (error != nullptr) *error = failure.what();
    return std::nullopt;
  }
}

}  // namespace grmaint::reportTest
