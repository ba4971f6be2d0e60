#include "data/record_ranges.h"

#include <gtest/gtest.h>

#include "support/expected.h"

namespace grmaint {
namespace {

using test::runsOf;

TEST(RecordRangesTest, NumbersAddedInOrderAreKeptAsRuns) {
  RecordRanges ranges;
  for (const RecordNumber n : {1, 2, 3, 7, 9, 10}) ranges.add(n);
  ranges.addRange(11, 20);  // goes on with the last run
  ranges.addRange(30, 40);
  EXPECT_EQ(ranges.count(), 27u);
  EXPECT_EQ(runsOf(ranges), "1-3 7 9-20 30-40");
  EXPECT_TRUE(ranges.complete());
  EXPECT_TRUE(RecordRanges().empty());
}

// Past the runs it keeps, a set counts: every other record of millions
// costs no more than the first runs.
TEST(RecordRangesTest, ASetOfManyRunsKeepsTheFirstAndItsCount) {
  RecordRanges ranges;
  constexpr RecordNumber last = 6'000'000;
  for (RecordNumber n = 1; n <= last; n += 2) ranges.add(n);
  ranges.addRange(last + 1, last + 10);  // extends a run that is not kept
  EXPECT_EQ(ranges.count(), last / 2 + 10);
  EXPECT_FALSE(ranges.complete());
  ASSERT_EQ(ranges.ranges().size(), RecordRanges::runsKept);
  EXPECT_EQ(ranges.ranges().back().first, 2 * RecordNumber{RecordRanges::runsKept} - 1);
  EXPECT_EQ(ranges.ranges().back().last, ranges.ranges().back().first);

  // A run that reaches the last one kept still extends it.
  RecordRanges full;
  for (RecordNumber n = 1; n < 2 * RecordNumber{RecordRanges::runsKept}; n += 2) full.add(n);
  full.addRange(2 * RecordNumber{RecordRanges::runsKept}, 100);
  EXPECT_TRUE(full.complete());
  EXPECT_EQ(full.ranges().back().last, 100);
}

}  // namespace
}  // namespace grmaint
