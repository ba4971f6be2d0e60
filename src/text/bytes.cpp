/*
 * Narrows down the first difference in ever smaller units: blocks, words, then single bytes.
 */
#include "text/bytes.h"

#include <cstdint>
#include <cstring>

namespace grmaint {

std::size_t firstDifference(std::string_view a, std::string_view b, std::size_t from,
                            std::size_t to) {
  constexpr std::size_t stretch = 64;
  // Needs from <= to: the subtraction is unsigned and would wrap round.
  while (to - from >= stretch && std::memcmp(a.data() + from, b.data() + from, stretch) == 0)
    from += stretch;
  constexpr std::size_t word = sizeof(std::uint64_t);
  while (to - from >= word) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + from, word);
    std::memcpy(&y, b.data() + from, word);
    // Unequal words only end this loop; the byte loop below finds the exact index.
    if (x != y) break;
    from += word;
  }
  while (from < to && a[from] == b[from]) ++from;
  return from;
}

}  // namespace grmaint
