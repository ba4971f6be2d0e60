// The one case-fold of file names: the letters of the game's names are
// ASCII, so a file system that ignores case is matched on those alone, and
// every other byte stands as it is.
#pragma once

namespace grmaint {

// `c` as an upper-case letter where it is an ASCII lower-case one.
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace grmaint
