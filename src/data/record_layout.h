// A fixed-record layout: the record length and the widths of its fields in
// slot order. Each file's layout is defined once, in its own unit, with its
// widths checked against the record length at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>

namespace grmaint {

// The number of field slots of the record buffer.
inline constexpr std::size_t fieldCount = 20;

struct RecordLayout {
  std::string_view fileName;
  std::size_t recordLength;
  std::span<const std::size_t> widths;
};

// The records a file of `length` bytes holds: a last record of more than
// half its bytes counts as a record, its missing bytes read as NUL.
constexpr std::uint64_t recordsInLength(std::uint64_t length, std::uint64_t recordLength) {
  return length / recordLength + (2 * (length % recordLength) > recordLength ? 1 : 0);
}

template <std::size_t N>
constexpr std::size_t sumOfWidths(const std::array<std::size_t, N>& widths) {
  return std::accumulate(widths.begin(), widths.end(), std::size_t{0});
}

}  // namespace grmaint
