// Comparison of two stretches of bytes, for what a write changes.
#pragma once

#include <cstddef>
#include <string_view>

namespace grmaint {

// The first index in [from, to) where `a` and `b` differ, or `to` when they
// agree there; both hold at least `to` bytes. Equal stretches are passed
// over 64 bytes at a time, then eight.
std::size_t firstDifference(std::string_view a, std::string_view b, std::size_t from,
                            std::size_t to);

}  // namespace grmaint
