// The history's line, its parser, the reader of its tail and its appender,
// through files of a fresh directory.
#include "undo/history_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/operation_log.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

namespace fs = std::filesystem;
using test::GameDir;

HistoryEntry failedEntry() {
  HistoryEntry entry;
  entry.date = "03-01-1991";
  entry.time = "04:05:06";
  entry.outcome = HistoryEntry::Outcome::failed;
  entry.failureCode = 4;
  entry.failureLabel = 37;
  entry.counts = {5, 3, 2, 1, 1, 7, true, false};
  entry.undoKept = true;
  entry.ms = 1250;
  return entry;
}

TEST(HistoryLineTest, EachOutcomeIsWrittenAsDocumentedAndReadBack) {
  HistoryEntry done = failedEntry();
  done.outcome = HistoryEntry::Outcome::done;
  done.failureCode = done.failureLabel = 0;
  HistoryEntry undone = done;
  undone.outcome = HistoryEntry::Outcome::undone;
  undone.undoKept = false;
  HistoryEntry wiped = done;
  wiped.counts = {2, 0, 2, 0, 0, 0, false, true};
  // A night whose player file could not be counted.
  HistoryEntry uncounted = failedEntry();
  uncounted.counts = {countNotKnown, countNotKnown, 0, 0, 0, 0, false, false};
  HistoryEntry countedBefore = uncounted;
  countedBefore.counts.playersBefore = 4;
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
  HistoryEntry markedAndSwapped = marked;
  markedAndSwapped.lockSwapped = true;
  const std::pair<HistoryEntry, std::string> cases[] = {
      {done,
       "03-01-1991 04:05:06 done players=5->3 removed=2 teams-emptied=1 released=1 erased=7 "
       "reset=yes wiped=no undo=kept ms=1250\r\n"},
      {failedEntry(),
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
    EXPECT_EQ(parseHistoryLine(line.substr(0, line.size() - 2)), entry) << line;
  }
  // The longest line there can be still counts as one.
  const std::string longest = historyLine(largest);
  EXPECT_LE(longest.size(), longestHistoryLine);
  EXPECT_EQ(parseHistoryLine(longest.substr(0, longest.size() - 2)), largest);
}

TEST(HistoryLineTest, AnythingButTheExactFormIsNoLine) {
  const std::string good =
      "03-01-1991 04:05:06 done players=5->3 removed=2 teams-emptied=1 released=1 erased=7 "
      "reset=yes wiped=no undo=kept ms=1250";
  ASSERT_TRUE(parseHistoryLine(good));
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string line = good;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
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

std::string lineOn(int day, std::uint64_t ms) {
  HistoryEntry entry = failedEntry();
  entry.date = "03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-1991";
  entry.ms = ms;
  return historyLine(entry);
}

TEST(HistoryTailTest, TheLastLinesAreReadAndWhatDoesNotParseIsCounted) {
  GameDir game;
  std::string endedByLf = lineOn(2, 2);
  endedByLf.erase(endedByLf.size() - 2, 1);
  game.write("GRMAINT.LOG", "garbage at the start\r\n" + lineOn(1, 1) + "\xff\xfe\r\n\r\n" +
                                endedByLf + lineOn(3, 3) + lineOn(4, 4) + "a line cut sh");
  const HistoryTail all = readHistoryTail(game.platform(), 14);
  ASSERT_EQ(all.entries.size(), 3u);
  EXPECT_EQ(all.entries[0].ms, 1u);
  EXPECT_EQ(all.entries[2].ms, 4u);
  // The garbage, the byte soup, the line ended by LF alone, the one cut short.
  EXPECT_EQ(all.unparsed, 4u);

  const HistoryTail last = readHistoryTail(game.platform(), 3);
  ASSERT_EQ(last.entries.size(), 2u);
  EXPECT_EQ(last.entries[0].ms, 3u);
  EXPECT_EQ(last.entries[1].ms, 4u);
  EXPECT_EQ(last.unparsed, 1u);

  EXPECT_EQ(readHistoryTail(game.platform(), 0).entries.size(), 0u);
  GameDir empty;
  const HistoryTail none = readHistoryTail(empty.platform(), 14);
  EXPECT_TRUE(none.entries.empty());
  EXPECT_EQ(none.unparsed, 0u);
}

TEST(HistoryTailTest, AHugeHistoryIsReadOnlyAtItsEnd) {
  GameDir game;
  {
    // 64 MiB of lines before the last ones, and a line of a MiB among them.
    std::ofstream out(game.path() + "/GRMAINT.LOG", std::ios::binary);
    const std::string line = lineOn(1, 9);
    for (std::size_t written = 0; written < 64u * 1024 * 1024; written += line.size()) out << line;
    out << std::string(1024 * 1024, 'x') << "\r\n";
    for (int day = 10; day < 30; ++day) out << lineOn(day, static_cast<std::uint64_t>(day));
  }
  // The bytes the reads hand back.
  LoggingPlatform counting(game.platform());
  const HistoryTail tail = readHistoryTail(counting, 14);
  ASSERT_EQ(tail.entries.size(), 14u);
  EXPECT_EQ(tail.entries.front().ms, 16u);
  EXPECT_EQ(tail.entries.back().ms, 29u);
  EXPECT_EQ(tail.unparsed, 0u);
  EXPECT_LE(counting.bytesRead(), 15 * longestHistoryLine + 1);

  // Where the window begins inside the long line, the line is no entry.
  LoggingPlatform again(game.platform());
  const HistoryTail deeper = readHistoryTail(again, 40);
  EXPECT_EQ(deeper.entries.size(), 20u);
  EXPECT_LE(again.bytesRead(), 41 * longestHistoryLine + 1);
}

TEST(HistoryTailTest, AHistoryThatIsNoFileIsAFailureOfItsOwn) {
  GameDir link;
  link.write("elsewhere", lineOn(1, 1));
  fs::create_symlink("elsewhere", link.path() + "/GRMAINT.LOG");
  GameDir directory;
  fs::create_directory(directory.path() + "/GRMAINT.LOG");
  for (GameDir* game : {&link, &directory}) {
    try {
      readHistoryTail(game->platform(), 14);
      ADD_FAILURE() << "read through what is no file";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::notAFile);
    }
  }
}

TEST(HistoryAppendTest, ALineStandsOnItsOwnAndNeverGoesThroughALink) {
  GameDir game;
  appendHistory(game.platform(), failedEntry());
  EXPECT_EQ(game.read("GRMAINT.LOG"), historyLine(failedEntry()));
  // A line cut short by a stop is ended before the next one.
  game.write("GRMAINT.LOG", historyLine(failedEntry()) + "03-02-1991 04:0");
  appendHistory(game.platform(), failedEntry());
  EXPECT_EQ(game.read("GRMAINT.LOG"),
            historyLine(failedEntry()) + "03-02-1991 04:0\r\n" + historyLine(failedEntry()));
  const HistoryTail tail = readHistoryTail(game.platform(), 14);
  EXPECT_EQ(tail.entries.size(), 2u);
  EXPECT_EQ(tail.unparsed, 1u);

  GameDir linked;
  linked.write("target", "not a history\n");
  fs::create_symlink("target", linked.path() + "/GRMAINT.LOG");
  EXPECT_THROW(appendHistory(linked.platform(), failedEntry()), RunFailure);
  EXPECT_EQ(linked.read("target"), "not a history\n");
}

}  // namespace
}  // namespace grmaint
