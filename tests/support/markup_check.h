// Whether a page of markup is well-formed XML (after an HTML5 doctype): the
// form both HTML and XML parsers read alike, with every element closed in
// order, every attribute quoted, and no '<' or stray '&' in a text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace grmaint::test {

struct MarkupCheck {
  std::string problem;       // "" when the page is well-formed
  std::size_t elements = 0;  // the elements in it
  std::size_t deepest = 0;   // how deep they nest
  bool wellFormed() const { return problem.empty(); }
};

MarkupCheck checkMarkup(std::string_view page);

}  // namespace grmaint::test
