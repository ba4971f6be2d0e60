// A page of HTML written by hand, in the form that both an HTML parser and
// an XML parser read alike: every element closed, every attribute quoted,
// and every text from the game made printable and escaped, so that no byte
// of a game file can open a tag, end an attribute or reach the page as code.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace grmaint {

// `text` made printable as the reports show it, then escaped for a text or
// an attribute value (always in double quotes): & < > and " as character
// references.
std::string htmlText(std::string_view text);

// An attribute: its name (the page's own) and its value (escaped as written).
using Attribute = std::pair<std::string_view, std::string>;

class Markup {
 public:
  // Opens an element, to be closed by close().
  void open(std::string_view tag, std::initializer_list<Attribute> attributes = {});
  void close();
  // An element with no content, written <tag .../> (HTML's void elements
  // and the shapes of an SVG drawing only).
  void empty(std::string_view tag, std::initializer_list<Attribute> attributes = {});
  // An element that holds only a text.
  void element(std::string_view tag, std::string_view text,
               std::initializer_list<Attribute> attributes = {});
  // A text from anywhere, made printable and escaped.
  void text(std::string_view text);
  // Markup of the page's own, written as it is.
  void raw(std::string_view markup) { out_ += markup; }
  // The elements written so far.
  std::size_t elements() const { return elements_; }
  // The page; every element opened is closed first.
  std::string take();

 private:
  void start(std::string_view tag, std::initializer_list<Attribute> attributes);

  std::string out_;
  std::vector<std::string> open_;
  std::size_t elements_ = 0;
};

}  // namespace grmaint
