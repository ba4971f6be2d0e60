#include "text/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace grmaint {
namespace {

// Each case puts one difference (or none) at a place around the 8- and
// 64-byte stretches the comparison passes over at once, and looks within
// bounds that cut a stretch short.
TEST(FirstDifferenceTest, FindsTheFirstDifferingByteWithinTheBounds) {
  const struct {
    std::size_t length;
    std::size_t differsAt;  // length for none
    std::size_t from;
    std::size_t to;
    std::size_t found;
  } cases[] = {
      {0, 0, 0, 0, 0},           {1, 0, 0, 1, 0},         {1, 1, 0, 1, 1},
      {7, 6, 0, 7, 6},           {8, 7, 0, 8, 7},         {9, 8, 0, 9, 8},
      {16, 8, 0, 16, 8},         {64, 63, 0, 64, 63},     {65, 64, 0, 65, 64},
      {200, 130, 0, 200, 130},   {200, 200, 0, 200, 200}, {200, 130, 131, 200, 200},
      {200, 130, 130, 200, 130}, {200, 130, 0, 130, 130}, {200, 130, 0, 129, 129},
      {200, 70, 3, 75, 70},      {200, 5, 6, 6, 6},       {1000, 999, 1, 1000, 999},
  };
  for (const auto& each : cases) {
    const std::string a(each.length, 'x');
    std::string b = a;
    if (each.differsAt < each.length) b[each.differsAt] = 'y';
    EXPECT_EQ(firstDifference(a, b, each.from, each.to), each.found)
        << each.length << " bytes, differing at " << each.differsAt << ", in [" << each.from << ", "
        << each.to << ")";
  }
}

TEST(FirstDifferenceTest, FindsTheFirstOfSeveralDifferences) {
  std::string a(300, '\0');
  std::string b = a;
  b[299] = b[150] = b[77] = '\1';
  EXPECT_EQ(firstDifference(a, b, 0, a.size()), 77u);
  EXPECT_EQ(firstDifference(a, b, 78, a.size()), 150u);
  EXPECT_EQ(firstDifference(a, b, 151, a.size()), 299u);
  EXPECT_EQ(firstDifference(b, a, 0, a.size()), 77u);
}

}  // namespace
}  // namespace grmaint
