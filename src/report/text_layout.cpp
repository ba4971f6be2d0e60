/*
 * Pads cells to a column and breaks labelled lists and sentences into lines of the report's width.
 * The two wrapping functions only prepare pieces and a separator; one shared routine fills the
 * lines, so both break by the same rule. They return the lines, while words() adds them to a
 * ReportText itself.
 */
#include "report/text_layout.h"

namespace grmaint {
namespace {

std::vector<std::string> wrap(std::string_view label, const std::vector<std::string>& pieces,
                              std::string_view separator, std::size_t indent) {
  std::vector<std::string> lines;
  std::string line = padRight(label, indent);
  bool empty = true;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string piece = pieces[i] + std::string(i + 1 < pieces.size() ? separator : "");
    // A separator's trailing blank may stand past the end of a line.
    const std::size_t shown = piece.size() - (!piece.empty() && piece.back() == ' ' ? 1 : 0);
    // The first piece stays on the label's line whatever its length. With 70 characters in the
    // line, a piece of nine letters, a comma and a blank still fits: ten of its characters count,
    // and the blank goes when the line is pushed.
    if (!empty && line.size() + shown > reportWidth) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      line = std::string(indent, ' ');
    }
    line += piece;
    empty = false;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  lines.push_back(line);
  // A label or a single piece too long for one line is cut here, not split.
  for (std::string& each : lines) {
    if (each.size() > reportWidth) each.resize(reportWidth);
  }
  return lines;
}

}  // namespace

std::string padRight(std::string_view text, std::size_t width) {
  std::string result(text);
  if (result.size() < width) result.append(width - result.size(), ' ');
  return result;
}

std::string padLeft(std::string_view text, std::size_t width) {
  std::string result(text);
  if (result.size() < width) result.insert(0, width - result.size(), ' ');
  return result;
}

std::vector<std::string> wrapList(std::string_view label, const std::vector<std::string>& items,
                                  std::size_t indent) {
  return wrap(label, items, ", ", indent);
}

std::vector<std::string> wrapWords(std::string_view label, std::string_view text,
                                   std::size_t indent) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t blank = text.find(' ', start);
    const std::size_t end = blank == std::string_view::npos ? text.size() : blank;
    // Blanks in a row give no empty word.
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return wrap(label, words, " ", indent);
}

void words(ReportText& lines, std::string_view label, std::string_view text) {
  for (std::string& line : wrapWords(label, text, labelWidth)) lines.add(line);
}

}  // namespace grmaint
