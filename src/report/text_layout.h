// The layout of the text report: lines at most as wide as a terminal, cells
// padded to their column, and lists and sentences wrapped after a label.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace grmaint {

// Every line is at most this wide.
inline constexpr std::size_t reportWidth = 80;
// Width of the labels of label-and-value lines.
inline constexpr std::size_t labelWidth = 21;

// The report's text as the terminal gets it, made line by line: each line
// is cut at the report's width, loses its trailing blanks and is ended as it
// comes, so that a long report keeps no line apart from its text.
class ReportText {
 public:
  explicit ReportText(std::size_t expectedLines = 0) {
    text_.reserve(expectedLines * (reportWidth + 1));
  }
  void add(std::string_view line) {
    if (line.size() > reportWidth) line = line.substr(0, reportWidth);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    text_ += line;
    text_ += '\n';
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// `text` with blanks after it, or before it, up to `width`; a longer text
// is left whole.
std::string padRight(std::string_view text, std::size_t width);
std::string padLeft(std::string_view text, std::size_t width);

// "label" padded to `indent`, then the items separated by ", ", continued on
// lines indented by `indent`; every line at most reportWidth characters.
std::vector<std::string> wrapList(std::string_view label, const std::vector<std::string>& items,
                                  std::size_t indent);

// The same for the words of a sentence.
std::vector<std::string> wrapWords(std::string_view label, std::string_view text,
                                   std::size_t indent);

// A label and a sentence wrapped after it, at the labels' width.
void words(ReportText& lines, std::string_view label, std::string_view text);

}  // namespace grmaint
