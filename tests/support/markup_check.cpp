/*
 * Walks the page once from left to right, taking a run of text and then a tag in turn, and keeps
 * the names of the open elements on a stack. An end tag must match the top of the stack, and only
 * one root may stand at the bottom. The walk stops at the first problem; offsets in the messages
 * are bytes from the start of the page, doctype included. Comments and processing instructions are
 * refused, as their '<' is not followed by a name.
 */
#include "support/markup_check.h"

#include <vector>

namespace grmaint::test {
namespace {

bool nameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == ':' || c == '_' || c == '.';
}

// A reference at `at` (on its '&'): a named one of XML's five or a number.
bool reference(std::string_view page, std::size_t at) {
  const std::size_t end = page.find(';', at);
  // At most nine characters may stand between '&' and ';', so a '&' in plain text does not pair up
  // with a far-off semicolon.
  if (end == std::string_view::npos || end - at > 10) return false;
  const std::string_view name = page.substr(at + 1, end - at - 1);
  if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
    return true;
  // Only decimal numbers pass: "&#65;" is taken, while "&#;" is too short and "&#x41;" stops at
  // its 'x'.
  if (name.size() < 2 || name[0] != '#') return false;
  for (std::size_t k = 1; k < name.size(); ++k) {
    if (name[k] < '0' || name[k] > '9') return false;
  }
  return true;
}

// A text or an attribute value from `from` to `to`: no '<', references only.
std::string textProblem(std::string_view page, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k) {
    if (page[k] == '<') return "'<' in a text at " + std::to_string(k);
    if (page[k] == '&' && !reference(page, k)) return "a stray '&' at " + std::to_string(k);
    // Where char is signed, the bytes of UTF-8 text from 0x80 up are negative and would count as
    // control bytes without the cast.
    const auto byte = static_cast<unsigned char>(page[k]);
    if (byte < 0x20 && page[k] != '\n' && page[k] != '\t' && page[k] != '\r') {
      return "a control byte at " + std::to_string(k);
    }
  }
  return "";
}

}  // namespace

MarkupCheck checkMarkup(std::string_view page) {
  MarkupCheck check;
  constexpr std::string_view doctype = "<!DOCTYPE html>";
  if (page.substr(0, doctype.size()) != doctype) {
    check.problem = "no doctype";
    return check;
  }
  // Names of the elements not yet closed, outermost first. They are views into `page`, so nothing
  // is copied.
  std::vector<std::string_view> open;
  bool rootDone = false;
  std::size_t k = doctype.size();
  while (k < page.size()) {
    const std::size_t tag = page.find('<', k);
    const std::size_t textEnd = tag == std::string_view::npos ? page.size() : tag;
    if (std::string problem = textProblem(page, k, textEnd); !problem.empty()) {
      check.problem = problem;
      return check;
    }
    // Before and after the root only newlines and spaces may stand; a tab or a carriage return,
    // which textProblem() lets pass, is a problem here.
    if (open.empty()) {
      for (std::size_t t = k; t < textEnd; ++t) {
        if (page[t] != '\n' && page[t] != ' ') {
          check.problem = "a text outside the root at " + std::to_string(t);
          return check;
        }
      }
    }
    if (tag == std::string_view::npos) break;
    k = tag + 1;
    const bool closing = k < page.size() && page[k] == '/';
    if (closing) ++k;
    const std::size_t nameStart = k;
    while (k < page.size() && nameChar(page[k])) ++k;
    const std::string_view name = page.substr(nameStart, k - nameStart);
    if (name.empty()) {
      check.problem = "a tag without a name at " + std::to_string(tag);
      return check;
    }
    if (closing) {
      if (k >= page.size() || page[k] != '>') {
        check.problem = "an end tag not closed at " + std::to_string(tag);
        return check;
      }
      // Names are compared byte for byte, so "<P></p>" fails. The emptiness test comes first
      // because back() needs an element.
      if (open.empty() || open.back() != name) {
        check.problem =
            "</" + std::string(name) + "> closes nothing open at " + std::to_string(tag);
        return check;
      }
      open.pop_back();
      ++k;
      // The stack is empty again, so the root has ended and a further start tag is a second root.
      if (open.empty()) rootDone = true;
      continue;
    }
    if (rootDone || (open.empty() && check.elements > 0)) {
      check.problem = "a second root at " + std::to_string(tag);
      return check;
    }
    std::vector<std::string_view> attributes;
    bool selfClosed = false;
    while (true) {
      while (k < page.size() && (page[k] == ' ' || page[k] == '\n')) ++k;
      if (k >= page.size()) {
        check.problem = "a tag not ended at " + std::to_string(tag);
        return check;
      }
      if (page[k] == '>') {
        ++k;
        break;
      }
      if (page[k] == '/' && k + 1 < page.size() && page[k + 1] == '>') {
        selfClosed = true;
        k += 2;
        break;
      }
      const std::size_t attributeStart = k;
      while (k < page.size() && nameChar(page[k])) ++k;
      const std::string_view attribute = page.substr(attributeStart, k - attributeStart);
      // No blanks are allowed around '='. A '/' that is not followed by '>' also ends up here, as
      // an attribute with an empty name. The size test keeps page[k + 1] inside the page.
      if (attribute.empty() || k + 1 >= page.size() || page[k] != '=' || page[k + 1] != '"') {
        check.problem = "an attribute not name=\"value\" at " + std::to_string(attributeStart);
        return check;
      }
      for (const std::string_view seen : attributes) {
        if (seen == attribute) {
          check.problem = "an attribute twice at " + std::to_string(attributeStart);
          return check;
        }
      }
      attributes.push_back(attribute);
      const std::size_t valueEnd = page.find('"', k + 2);
      if (valueEnd == std::string_view::npos) {
        check.problem = "an attribute value not ended at " + std::to_string(k);
        return check;
      }
      if (std::string problem = textProblem(page, k + 2, valueEnd); !problem.empty()) {
        check.problem = problem;
        return check;
      }
      k = valueEnd + 1;
      // The next round skips blanks but does not ask for one, so without this test a="1"b="2"
      // would pass as two attributes.
      if (k < page.size() && page[k] != ' ' && page[k] != '>' && page[k] != '/') {
        check.problem = "attributes not apart at " + std::to_string(k);
        return check;
      }
    }
    // A self-closed element counts but is not pushed, so it adds nothing to the depth:
    // "<p><br/></p>" gives 2 elements and a deepest of 1.
    ++check.elements;
    if (selfClosed) {
      if (open.empty()) rootDone = true;
    } else {
      open.push_back(name);
      if (open.size() > check.deepest) check.deepest = open.size();
    }
  }
  // The page ended without a problem in any tag or text; what is left to find is an element still
  // open or no element at all.
  if (!open.empty()) {
    check.problem = "<" + std::string(open.back()) + "> never closed";
  } else if (check.elements == 0) {
    check.problem = "no root element";
  }
  return check;
}

}  // namespace grmaint::test
