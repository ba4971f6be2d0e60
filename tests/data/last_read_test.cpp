#include "data/last_read.h"

#include <gtest/gtest.h>

#include <string>

namespace grmaint {
namespace {

// A window of "abcdefgh" read at offset 100, then one write: a write within
// it changes the bytes kept, one that runs over an edge leaves none, one
// beside it leaves them as they were.
TEST(LastReadTest, AWriteChangesTheWindowOrLetsItGo) {
  const struct {
    std::uint64_t offset;
    const char* data;
    const char* after;  // nullptr: none are kept
  } cases[] = {
      {100, "XY", "XYcdefgh"},         {106, "XY", "abcdefXY"}, {103, "", "abcdefgh"},
      {100, "XYZWVUTS", "XYZWVUTS"},   {107, "XY", nullptr},    {99, "XY", nullptr},
      {96, "XXXXXXXXXXXXXX", nullptr}, {90, "XY", "abcdefgh"},  {108, "XY", "abcdefgh"},
      {98, "XY", "abcdefgh"},
  };
  for (const auto& each : cases) {
    LastRead lastRead;
    lastRead.read(100, "abcdefgh");
    lastRead.wrote(each.offset, each.data);
    if (each.after == nullptr) {
      EXPECT_TRUE(lastRead.bytes().empty()) << "a write at " << each.offset;
    } else {
      EXPECT_EQ(lastRead.bytes(), each.after) << "a write at " << each.offset;
      EXPECT_EQ(lastRead.offset(), 100u);
    }
  }
}

TEST(LastReadTest, HoldsAWindowAtMostAndOnlyWhatItRead) {
  LastRead lastRead;
  lastRead.read(10, "0123456789");
  EXPECT_TRUE(lastRead.covers(10, 20));
  EXPECT_TRUE(lastRead.covers(12, 15));
  EXPECT_FALSE(lastRead.covers(9, 12));
  EXPECT_FALSE(lastRead.covers(15, 21));
  // A read longer than a window replaces the bytes kept with none.
  lastRead.read(0, std::string(LastRead::longest + 1, 'x'));
  EXPECT_TRUE(lastRead.bytes().empty());
  EXPECT_FALSE(lastRead.covers(12, 15));
  lastRead.read(0, std::string(LastRead::longest, 'x'));
  EXPECT_EQ(lastRead.bytes().size(), LastRead::longest);
  lastRead.forget();
  EXPECT_FALSE(lastRead.covers(0, 1));
}

}  // namespace
}  // namespace grmaint
