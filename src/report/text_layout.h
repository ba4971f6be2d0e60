// Small pieces of text layout: game texts made printable, columns, and lists
// wrapped to the width of a terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace grmaint {

inline constexpr std::size_t reportWidth = 80;

std::string padRight(std::string_view text, std::size_t width);
std::string padLeft(std::string_view text, std::size_t width);

// "label" padded to `indent`, then the items separated by ", ", continued on
// lines indented by `indent`; every line at most reportWidth characters.
std::vector<std::string> wrapList(std::string_view label, const std::vector<std::string>& items,
                                  std::size_t indent);

// The same for the words of a sentence.
std::vector<std::string> wrapWords(std::string_view label, std::string_view text,
                                   std::size_t indent);

}  // namespace grmaint
