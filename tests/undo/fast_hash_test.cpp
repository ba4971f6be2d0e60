// The checksum that the undo data keeps of each game file: its values are on
// the disk of every game with a night to take back, so they never change,
// and they never depend on how the bytes were cut into pieces.
#include "undo/fast_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace grmaint {
namespace {

std::string sampleBytes(std::size_t length) {
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>((i * 7 + 3) % 251));
  return bytes;
}

TEST(FastHashTest, ValuesStayWhatUndoDataOnDiskHolds) {
  // Lengths around the 8-, 4- and 32-byte steps of the function.
  const struct {
    std::size_t length;
    std::uint64_t value;
  } cases[] = {
      {0, 0xEF46DB3751D8E999ULL},  {1, 0x1F25C8D0BC1F4BB6ULL},   {3, 0x31D2363F52E564C9ULL},
      {4, 0x9BB64B7D66EE9FDAULL},  {7, 0x9A7B149959CE60D8ULL},   {8, 0xDAB99D95C6F90092ULL},
      {31, 0xA2AA5F33CC4A6119ULL}, {32, 0x23C3C17EF790FD97ULL},  {33, 0x50A7CFC7BA588784ULL},
      {64, 0x2CD990A1BEED6894ULL}, {100, 0x778E26DF8290F456ULL}, {1000, 0x021F7A7424085EA4ULL},
  };
  const std::string bytes = sampleBytes(1000);
  for (const auto& each : cases) {
    EXPECT_EQ(fastHash(std::string_view(bytes).substr(0, each.length)), each.value) << each.length;
  }
}

TEST(FastHashTest, PiecesOfAnySizeGiveTheValueOfTheWhole) {
  const std::string bytes = sampleBytes(5000);
  const std::uint64_t whole = fastHash(bytes);
  for (std::size_t piece = 1; piece <= 70; ++piece) {
    FastHash hash;
    // Pieces of one size, and of that size and a long one in turn, so that
    // stripes start both within a piece and across two.
    for (std::size_t at = 0, k = 0; at < bytes.size(); ++k) {
      const std::size_t length = k % 2 == 1 ? piece * 37 : piece;
      hash.add(std::string_view(bytes).substr(at, length));
      at += std::min(length, bytes.size() - at);
    }
    EXPECT_EQ(hash.value(), whole) << piece;
  }
}

}  // namespace
}  // namespace grmaint
