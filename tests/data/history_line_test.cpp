// The history's line: each outcome and field as written and read back, and
// anything but the exact form refused.
#include "data/history_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "data/night_account.h"

namespace grmaint {
namespace {

// The entry that most others here are copied from, each then changing only what its case is about.
// The values are given by position, so a field added in the middle of the struct would shift those
// after it. The counts stand in the line's order: players 5->3, 2 removed, 1 team emptied, 1
// released, 7 erased, reset yes, wiped no.
const HistoryEntry failedEntry{"03-01-1991",
                               "04:05:06",
                               HistoryEntry::Outcome::failed,
                               4,
                               37,
                               "",
                               {5, 3, 2, 1, 1, 7, true, false},
                               true,
                               1250,
                               std::nullopt,
                               false};

// Each entry must give its line exactly, and the line must give back an equal entry. A field that
// the line leaves out must therefore hold its default in the entry, or the comparison fails.
TEST(HistoryLineTest, EachOutcomeIsWrittenAsDocumentedAndReadBack) {
  HistoryEntry done = failedEntry;
  done.outcome = HistoryEntry::Outcome::done;
  // Only a failed line carries code@label, so these must be zero for the entry read back to be
  // equal.
  done.failureCode = done.failureLabel = 0;
  HistoryEntry undone = done;
  undone.outcome = HistoryEntry::Outcome::undone;
  undone.undoKept = false;
  HistoryEntry wiped = done;
  wiped.counts = {2, 0, 2, 0, 0, 0, false, true};
  // A night whose player file could not be counted.
  HistoryEntry uncounted = failedEntry;
  // A count that is not known is written as a question mark. The two sides are independent: here
  // both are unknown, and the next entry knows the first and gives 4->?.
  uncounted.counts = {countNotKnown, countNotKnown, 0, 0, 0, 0, false, false};
  HistoryEntry countedBefore = uncounted;
  countedBefore.counts.playersBefore = 4;
  // Fills the fields to their widest: counts and ms of twenty digits, code and label of nine, a
  // boot id of full length and the lock mark. The outcome is failed because the code and the label
  // are written only then.
  HistoryEntry largest = done;
  largest.counts = {UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX,
                    UINT64_MAX, UINT64_MAX, true,       true};
  largest.failureCode = 999999999;
  largest.failureLabel = 999999999;
  largest.outcome = HistoryEntry::Outcome::failed;
  largest.ms = UINT64_MAX;
  largest.boot = BootMark{std::string(bootIdLength, 'f'), UINT64_MAX};
  largest.lockSwapped = true;
  HistoryEntry refused = done;
  refused.outcome = HistoryEntry::Outcome::refused;
  refused.refusedReasons = "clock-jump,wipe";
  refused.counts = {4, 4, 0, 0, 0, 0, false, false};
  refused.undoKept = false;
  HistoryEntry marked = done;
  marked.boot = BootMark{"5d1c07e2-0b0e-4a8c-9d1f-3e2f7b6a1c00", 1798981969};
  HistoryEntry swapped = done;
  swapped.lockSwapped = true;
  // With both optional fields present, boot comes before lock; the reverse order is refused in the
  // next test.
  HistoryEntry markedAndSwapped = marked;
  markedAndSwapped.lockSwapped = true;
  const std::pair<HistoryEntry, std::string> cases[] = {
      {done,
       "03-01-1991 04:05:06 done players=5->3 removed=2 teams-emptied=1 released=1 erased=7 "
       "reset=yes wiped=no undo=kept ms=1250\r\n"},
      {failedEntry,
       "03-01-1991 04:05:06 failed:4@37 players=5->3 removed=2 teams-emptied=1 released=1 "
       "erased=7 reset=yes wiped=no undo=kept ms=1250\r\n"},
      {undone,
       "03-01-1991 04:05:06 undone players=5->3 removed=2 teams-emptied=1 released=1 erased=7 "
       "reset=yes wiped=no undo=none ms=1250\r\n"},
      {wiped,
       "03-01-1991 04:05:06 done players=2->0 removed=2 teams-emptied=0 released=0 erased=0 "
       "reset=no wiped=yes undo=kept ms=1250\r\n"},
      {refused,
       "03-01-1991 04:05:06 refused:clock-jump,wipe players=4->4 removed=0 teams-emptied=0 "
       "released=0 erased=0 reset=no wiped=no undo=none ms=1250\r\n"},
      {marked,
       "03-01-1991 04:05:06 done players=5->3 removed=2 teams-emptied=1 released=1 erased=7 "
       "reset=yes wiped=no undo=kept ms=1250 boot=5d1c07e2-0b0e-4a8c-9d1f-3e2f7b6a1c00@"
       "1798981969\r\n"},
      {swapped,
       "03-01-1991 04:05:06 done players=5->3 removed=2 teams-emptied=1 released=1 erased=7 "
       "reset=yes wiped=no undo=kept ms=1250 lock=replaced\r\n"},
      {markedAndSwapped,
       "03-01-1991 04:05:06 done players=5->3 removed=2 teams-emptied=1 released=1 erased=7 "
       "reset=yes wiped=no undo=kept ms=1250 boot=5d1c07e2-0b0e-4a8c-9d1f-3e2f7b6a1c00@"
       "1798981969 lock=replaced\r\n"},
      {uncounted,
       "03-01-1991 04:05:06 failed:4@37 players=?->? removed=0 teams-emptied=0 released=0 "
       "erased=0 reset=no wiped=no undo=kept ms=1250\r\n"},
      {countedBefore,
       "03-01-1991 04:05:06 failed:4@37 players=4->? removed=0 teams-emptied=0 released=0 "
       "erased=0 reset=no wiped=no undo=kept ms=1250\r\n"},
  };
  for (const auto& [entry, line] : cases) {
    EXPECT_EQ(historyLine(entry), line);
    // The written line ends in CRLF, but the parser takes a line without its end, so the last two
    // characters are cut off.
    EXPECT_EQ(parseHistoryLine(line.substr(0, line.size() - 2)), entry) << line;
  }
  // The longest line there can be still counts as one.
  const std::string longest = historyLine(largest);
  EXPECT_LE(longest.size(), longestHistoryLine);
  // Reading the largest values back shows that none of them overflows or is cut short on the way.
  EXPECT_EQ(parseHistoryLine(longest.substr(0, longest.size() - 2)), largest);
}

// The parser is strict so that a line has one spelling only: one blank between fields, a fixed
// order, no field missing, doubled or added.
TEST(HistoryLineTest, AnythingButTheExactFormIsNoLine) {
  const std::string good =
      "03-01-1991 04:05:06 done players=5->3 removed=2 teams-emptied=1 released=1 erased=7 "
      "reset=yes wiped=no undo=kept ms=1250";
  // Must hold first: if the unchanged line were refused, the rows below would pass without showing
  // anything about their changes.
  ASSERT_TRUE(parseHistoryLine(good));
  // Changes the first occurrence of `from`, which has to be in the line, or replace throws.
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string line = good;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  // Numbers take no sign and no leading zero, so removed=02 is refused, and 18446744073709551616
  // is one more than 64 bits hold. A lone question mark stands for an unknown count, but two, or
  // one with a digit, do not. The backslashes in "\?\?->3" keep older language modes from reading
  // the characters as a trigraph. A boot mark needs both an id and a number around its @, and the
  // id may not be longer than bootIdLength.
  const std::string bad[] = {
      "",
      good + " ",
      " " + good,
      good + " extra=1",
      good + "\r",
      replaced(" done", "  done"),
      replaced(" done", "\tdone"),
      replaced("03-01-1991", "3-01-1991"),
      replaced("03-01-1991", "03/01/1991"),
      replaced("04:05:06", "04:05"),
      replaced("done", "finished"),
      replaced("done", "failed:4"),
      replaced("done", "failed:@37"),
      replaced("done", "failed:-4@37"),
      replaced("done", "failed:4@37@1"),
      replaced("5->3", "5-3"),
      replaced("5->3", "->3"),
      replaced("5->3", "\?\?->3"),
      replaced("5->3", "5->?3"),
      replaced("removed=2", "removed=?"),
      replaced("removed=2", "removed=+2"),
      replaced("removed=2", "removed=02"),
      replaced("removed=2", "removed="),
      replaced("removed=2", "removed=18446744073709551616"),
      replaced("removed=2", "gone=2"),
      replaced("reset=yes", "reset=YES"),
      replaced("wiped=no", "wiped=maybe"),
      replaced("undo=kept", "undo=yes"),
      replaced("ms=1250", "ms=1.5"),
      replaced(" erased=7", ""),
      replaced("done", "refused:"),
      replaced("done", "refused:Wipe"),
      replaced("done", "refused:wipe,,clock-jump"),
      replaced("done", "refused:,wipe"),
      replaced("done", "refused:wipe "),
      good + " boot=",
      good + " lock=replaced lock=replaced",
      good + " lock=replaced boot=5d1c07e2-0b0e-4a8c-9d1f-3e2f7b6a1c00@1798981969",
      good + " lock=swapped",
      good + " boot=abc",
      good + " boot=@1798981969",
      good + " boot=abc@",
      good + " boot=abc@-5",
      good + " boot=a_b@5",
      good + " boot=" + std::string(bootIdLength + 1, 'a') + "@5",
      good + " boot=abc@5 ms=1",
      good + " ms=1250",
      std::string(good).replace(0, 1, std::string(1, '\0')),
      good + std::string(400, '0'),
  };
  for (const std::string& line : bad) EXPECT_FALSE(parseHistoryLine(line)) << line;
}

}  // namespace
}  // namespace grmaint
