// JSON written by hand: the writer of one document, its strings, and an
// array of documents made by it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text_helpers.h"

namespace grmaint {

// A JSON document written by hand, two blanks of indentation a level. Any
// bytes make a valid document: control characters, '"', '\' and every byte
// above 127 are escaped (bytes above 127 as \u0080 to \u00FF).
class JsonWriter {
 public:
  // Objects and arrays; a member of an object is named with key() first.
  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  void key(std::string_view name);

  void string(std::string_view text);
  void number(Number value);
  void integer(long long value);
  void boolean(bool value);
  void null();

  // key() and a value at once.
  void member(std::string_view name, std::string_view text) {
    key(name);
    string(text);
  }
  void member(std::string_view name, const char* text) {
    key(name);
    string(text);
  }
  void memberNumber(std::string_view name, Number value) {
    key(name);
    number(value);
  }
  void memberInteger(std::string_view name, long long value) {
    key(name);
    integer(value);
  }
  void memberBoolean(std::string_view name, bool value) {
    key(name);
    boolean(value);
  }

  // The document, ended by a line end.
  std::string finish();

 private:
  void beforeValue();
  void newLine();

  std::string out_;
  std::vector<bool> hasItems_;  // one entry per open object or array
  bool afterKey_ = false;
};

// `text` as a JSON string literal, quotes included.
std::string jsonString(std::string_view text);

// Documents of the writer above as one JSON array, each one an element.
std::string jsonArrayOf(const std::vector<std::string>& documents);

}  // namespace grmaint
