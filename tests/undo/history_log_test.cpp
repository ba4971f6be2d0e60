// The history's file: the reader of its tail and its appender, through
// files of a fresh directory.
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
  // In the order of the written line: players before and after, removed, teams emptied, released,
  // erased, then the reset and wiped flags. These values give players=5->3 removed=2
  // teams-emptied=1 released=1 erased=7 reset=yes wiped=no.
  entry.counts = {5, 3, 2, 1, 1, 7, true, false};
  entry.undoKept = true;
  entry.ms = 1250;
  return entry;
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
  // Takes out the CR and leaves the LF. The reader still ends the line there, so the line after it
  // parses, but this one does not.
  endedByLf.erase(endedByLf.size() - 2, 1);
  game.write("GRMAINT.LOG", "garbage at the start\r\n" + lineOn(1, 1) + "\xff\xfe\r\n\r\n" +
                                endedByLf + lineOn(3, 3) + lineOn(4, 4) + "a line cut sh");
  // 14 is more than the file has lines. The empty line after the byte soup is neither an entry nor
  // counted as unparsed; the entries are days 1, 3 and 4.
  const HistoryTail all = readHistoryTail(game.platform(), 14);
  ASSERT_EQ(all.entries.size(), 3u);
  EXPECT_EQ(all.entries[0].ms, 1u);
  EXPECT_EQ(all.entries[2].ms, 4u);
  // The garbage, the byte soup, the line ended by LF alone, the one cut short.
  EXPECT_EQ(all.unparsed, 4u);

  // The number limits the lines looked at, parsed or not: the last three are days 3 and 4 and the
  // line cut short, which gives two entries and one unparsed.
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
  // The link leads to a line that would parse, so the refusal comes from the link and not from
  // what it leads to.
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
  // Once ended, the piece is a line of its own that does not parse, and the whole line after it is
  // not lost with it.
  EXPECT_EQ(tail.unparsed, 1u);

  GameDir linked;
  linked.write("target", "not a history\n");
  fs::create_symlink("target", linked.path() + "/GRMAINT.LOG");
  EXPECT_THROW(appendHistory(linked.platform(), failedEntry()), RunFailure);
  EXPECT_EQ(linked.read("target"), "not a history\n");
}

}  // namespace
}  // namespace grmaint
