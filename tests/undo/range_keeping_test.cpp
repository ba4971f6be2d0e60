// The night's undo data keeps the old bytes of each changed range once,
// whatever the night writes again, and no more than the changed bytes.
#include <gtest/gtest.h>

#include "undo/journaling_platform.h"
#include "undo/kept_ranges.h"
#include "undo/undo_fixtures.h"
#include "undo/undo_journal.h"

namespace grmaint::undoTest {
namespace {

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

Ranges gapsOf(const KeptRanges& kept, std::uint64_t start, std::uint64_t end) {
  Ranges gaps;
  kept.forEachGap(start, end,
                  [&gaps](std::uint64_t a, std::uint64_t b) { gaps.emplace_back(a, b); });
  return gaps;
}

TEST(KeptRangesTest, GapsAreThePartsNotKeptAndRangesThatMeetBecomeOne) {
  const struct {
    const char* what;
    Ranges added;
    std::pair<std::uint64_t, std::uint64_t> asked;
    Ranges gaps;
    std::size_t separate;
  } cases[] = {
      {"nothing kept", {}, {5, 9}, {{5, 9}}, 0},
      {"empty ranges are nothing", {{4, 4}}, {0, 8}, {{0, 8}}, 0},
      {"inside a kept range", {{0, 10}}, {2, 8}, {}, 1},
      {"around a kept range", {{4, 6}}, {0, 10}, {{0, 4}, {6, 10}}, 1},
      {"touching ranges joined", {{0, 4}, {4, 8}}, {0, 8}, {}, 1},
      {"added out of order",
       {{20, 30}, {0, 5}, {10, 15}},
       {0, 40},
       {{5, 10}, {15, 20}, {30, 40}},
       3},
      {"one range over several", {{0, 2}, {4, 6}, {8, 10}, {3, 9}}, {0, 12}, {{2, 3}, {10, 12}}, 2},
      {"overlapping the last", {{0, 5}, {3, 12}}, {0, 14}, {{12, 14}}, 1},
      {"before the first, touching it", {{10, 20}, {5, 10}}, {0, 25}, {{0, 5}, {20, 25}}, 1},
      {"between two, touching neither", {{0, 2}, {8, 10}, {4, 6}}, {0, 10}, {{2, 4}, {6, 8}}, 3},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    KeptRanges kept;
    for (const auto& [a, b] : each.added) kept.add(a, b);
    EXPECT_EQ(gapsOf(kept, each.asked.first, each.asked.second), each.gaps);
    EXPECT_EQ(kept.separateRanges(), each.separate);
  }
}

TEST(KeptRangesTest, NoRangeIsForgottenHoweverMany) {
  KeptRanges kept;
  for (std::uint64_t i = 0; i < 100000; ++i) kept.add(i * 10, i * 10 + 3);
  EXPECT_EQ(kept.separateRanges(), 100000u);
  EXPECT_TRUE(gapsOf(kept, 0, 3).empty());
  EXPECT_EQ(gapsOf(kept, 0, 13), (Ranges{{3, 10}}));
}

// The bytes of the old ranges the journal holds for `name`, by offset.
std::map<std::uint64_t, std::string> rangesOf(GameDir& game, const std::string& name) {
  std::map<std::uint64_t, std::string> ranges;
  for (const JournalRecord& record : parseJournal(game.read("GRMAINT.UND")).records) {
    if (record.type != RecordType::range || record.name != name) continue;
    EXPECT_EQ(ranges.count(record.offset), 0u) << "kept twice at " << record.offset;
    ranges[record.offset] = record.bytes;
  }
  return ranges;
}

TEST(RangeKeepingTest, ARangeWrittenAgainAfterManyOthersIsKeptOnce) {
  GameDir game;
  const std::size_t records = 30000;
  game.write("GAB.GRD", std::string(records * 10, 'a'));
  JournalingPlatform undo(game.platform());
  undo.begin("03-01-1991");
  {
    std::unique_ptr<File> file = undo.openFile("GAB.GRD", OpenMode::readWrite);
    // Every fifth record changed (6,000 ranges far apart), then again, then the first.
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t r = 0; r < records; r += 5) file->writeAt(r * 10, std::string(10, 'b'));
    file->writeAt(0, std::string(10, 'c'));
    file->close();
  }
  undo.finish();
  ASSERT_TRUE(undo.kept());
  const auto ranges = rangesOf(game, "GAB.GRD");
  EXPECT_EQ(ranges.size(), records / 5);
  for (const auto& [offset, bytes] : ranges) EXPECT_EQ(bytes, std::string(10, 'a')) << offset;
}

// The old bytes of `name` that the journal holds, in the order they were kept.
std::vector<std::pair<std::uint64_t, std::string>> keptInOrder(GameDir& game,
                                                               const std::string& name) {
  std::vector<std::pair<std::uint64_t, std::string>> kept;
  for (const JournalRecord& record : parseJournal(game.read("GRMAINT.UND")).records)
    if (record.type == RecordType::range && record.name == name)
      kept.emplace_back(record.offset, record.bytes);
  return kept;
}

TEST(RangeKeepingTest, PastTheBudgetARangeWrittenAgainIsKeptAgainAndUndoneToTheFirstBytes) {
  GameDir game;
  std::string old;
  for (char c = 'a'; c <= 'j'; ++c) old += std::string(10, c);  // ten records of 10 bytes
  game.write("GAB.GRD", old);
  const std::map<std::string, std::string> before = gameFiles(game);
  JournalingPlatform undoData(game.platform(), 3);  // three ranges listed at most
  undoData.begin("03-01-1991");
  {
    std::unique_ptr<File> file = undoData.openFile("GAB.GRD", OpenMode::readWrite);
    // Records 0, 2 and 4 fill the budget; 6 and 8 are kept without being listed.
    for (const std::uint64_t r : {0U, 2U, 4U, 6U, 8U}) file->writeAt(r * 10, std::string(10, '1'));
    // Written again: 2 is listed and not kept again; 6 is kept again as the
    // first write left it; 3 and 4 in one write, 3 new (unlisted) and 4 listed.
    file->writeAt(20, std::string(10, '2'));
    file->writeAt(60, std::string(10, '2'));
    file->writeAt(30, std::string(20, '3'));
    file->close();
  }
  undoData.finish();
  ASSERT_TRUE(undoData.kept());
  using Kept = std::vector<std::pair<std::uint64_t, std::string>>;
  EXPECT_EQ(keptInOrder(game, "GAB.GRD"), (Kept{{0, std::string(10, 'a')},
                                                {20, std::string(10, 'c')},
                                                {40, std::string(10, 'e')},
                                                {60, std::string(10, 'g')},
                                                {80, std::string(10, 'i')},
                                                {60, std::string(10, '1')},
                                                {30, std::string(10, 'd')}}));
  const UndoResult undone = undo(game);
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(gameFiles(game), before);
}

TEST(RangeKeepingTest, OnlyTheChangedBytesOfAWriteAreKept) {
  GameDir game;
  game.write("WHO.GRD", std::string(400, ' '));
  JournalingPlatform undo(game.platform());
  undo.begin("03-01-1991");
  {
    std::unique_ptr<File> file = undo.openFile("WHO.GRD", OpenMode::readWrite);
    std::string block(400, ' ');
    block[10] = 'x';   // alone
    block[100] = 'y';  // and two bytes on: one piece with the byte between
    block[102] = 'y';
    block[200] = 'z';  // and four bytes on: two pieces
    block[204] = 'z';
    file->writeAt(0, block);
    file->writeAt(0, std::string(400, '-'));  // every byte: the rest kept now
    file->close();
  }
  undo.finish();
  const auto ranges = rangesOf(game, "WHO.GRD");
  std::size_t bytes = 0;
  for (const auto& [offset, kept] : ranges) {
    EXPECT_EQ(kept, std::string(kept.size(), ' ')) << offset;
    bytes += kept.size();
  }
  EXPECT_EQ(bytes, 400u);  // each byte once
  EXPECT_EQ(ranges.count(10), 1u);
  EXPECT_EQ(ranges.at(10).size(), 1u);
  EXPECT_EQ(ranges.at(100).size(), 3u);
  EXPECT_EQ(ranges.at(200).size(), 1u);
  EXPECT_EQ(ranges.at(204).size(), 1u);
}

TEST(RangeKeepingTest, ARolloverNightKeepsEachResetFileWholeInOneRangeBeforeItsFirstPass) {
  GameDir game;
  const Night& night = nights()[0];
  prepare(game, night);
  ASSERT_EQ(runKeepingUndo(game), 0);
  // Kept whole at the first change, so that the later passes add nothing.
  for (const char* name : {"GREEF.GRD", "TEAM.GRD", "WHO.GRD"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(keptInOrder(game, name),
              (std::vector<std::pair<std::uint64_t, std::string>>{{0, night.files.at(name)}}));
  }
}

TEST(RangeKeepingTest, ARolloverNightKeepsEachByteOfTheResetFilesAtMostOnce) {
  GameDir game;
  const Night& night = nights()[0];
  prepare(game, night);
  const auto before = gameFiles(game);
  ASSERT_EQ(runKeepingUndo(game), 0);
  for (const char* name : {"GREEF.GRD", "TEAM.GRD", "WHO.GRD"}) {
    SCOPED_TRACE(name);
    const std::string& old = night.files.at(name);
    std::uint64_t end = 0;
    for (const auto& [offset, bytes] : rangesOf(game, name)) {
      EXPECT_GE(offset, end);  // apart from the one before
      EXPECT_EQ(bytes, old.substr(offset, bytes.size()));
      end = offset + bytes.size();
    }
    EXPECT_LE(end, old.size());
  }
  EXPECT_EQ(undo(game).status, 0);
  EXPECT_EQ(gameFiles(game), before);
}

}  // namespace
}  // namespace grmaint::undoTest
