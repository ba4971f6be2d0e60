/*
 * Builds JSON text by appending to one string, with a stack of flags, one per open object or
 * array, that decides commas, line breaks and indentation. Values, keys and opening brackets all
 * pass through beforeValue(), so callers write no separators. Calls must nest: each begin needs
 * its end before finish() hands over the text and resets the writer for another document.
 */
#include "report/json_writer.h"

#include <cmath>

namespace grmaint {

std::string jsonString(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte >= 0x7f) {
      out += "\\u00";
      out.push_back(hex[byte >> 4]);
      out.push_back(hex[byte & 0x0f]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

void JsonWriter::newLine() {
  out_.push_back('\n');
  out_.append(2 * hasItems_.size(), ' ');
}

void JsonWriter::beforeValue() {
  // key() has already placed the comma and the line break, so its value stays on the same line.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (hasItems_.empty()) return;
  if (hasItems_.back()) out_.push_back(',');
  hasItems_.back() = true;
  newLine();
}

void JsonWriter::key(std::string_view name) {
  beforeValue();
  out_ += jsonString(name);
  out_ += ": ";
  afterKey_ = true;
}

void JsonWriter::beginObject() {
  beforeValue();
  out_.push_back('{');
  hasItems_.push_back(false);
}

void JsonWriter::endObject() {
  const bool items = hasItems_.back();
  hasItems_.pop_back();
  // The level is popped first, so the bracket lines up with its parent's items; an empty object
  // stays "{}".
  if (items) newLine();
  out_.push_back('}');
}

void JsonWriter::beginArray() {
  beforeValue();
  out_.push_back('[');
  hasItems_.push_back(false);
}

void JsonWriter::endArray() {
  endObject();
  // endObject() has just written '}' as the last character, which is overwritten here.
  out_.back() = ']';
}

void JsonWriter::string(std::string_view text) {
  beforeValue();
  out_ += jsonString(text);
}

void JsonWriter::number(Number value) {
  beforeValue();
  // JSON has no infinities or NaN; the game's numbers are finite anyway.
  out_ += std::isfinite(value) ? numberText(value) : "null";
}

void JsonWriter::integer(long long value) {
  beforeValue();
  out_ += std::to_string(value);
}

void JsonWriter::boolean(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  beforeValue();
  out_ += "null";
}

std::string JsonWriter::finish() {
  std::string document = std::move(out_);
  document.push_back('\n');
  out_.clear();
  hasItems_.clear();
  afterKey_ = false;
  return document;
}

std::string jsonArrayOf(const std::vector<std::string>& documents) {
  // A document's line ends are all between its items (a string escapes its
  // line ends), so indenting each line nests it one level down.
  std::string array = "[";
  for (std::size_t i = 0; i < documents.size(); ++i) {
    array += i == 0 ? "\n  " : ",\n  ";
    const std::string& document = documents[i];
    // The document's last line end is dropped so that the comma or closing bracket follows its
    // text directly.
    const std::size_t end =
        document.empty() || document.back() != '\n' ? document.size() : document.size() - 1;
    for (std::size_t k = 0; k < end; ++k) {
      array.push_back(document[k]);
      if (document[k] == '\n') array += "  ";
    }
  }
  array += documents.empty() ? "]\n" : "\n]\n";
  return array;
}

}  // namespace grmaint
