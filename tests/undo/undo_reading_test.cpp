// A long journal read in bounded pieces, and the ranges written back span
// by span with the bytes of every range as the journal's order leaves them.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/gab_file.h"
#include "platform/operation_log.h"
#include "run/run_sequence.h"
#include "support/records.h"
#include "undo/restore_writer.h"
#include "undo/undo_fixtures.h"

namespace grmaint::undoTest {
namespace {

// An ordinary night whose expiry keeps several MiB of undo data: every
// message is due, each one's old text a range of its own.
Night everyMessageDueNight(std::size_t messages) {
  // Starts from a copy of the ordinary night and replaces just the messages. Each carries its
  // number, so a text put back in the wrong place shows up in the comparison.
  Night night = nights()[1];
  std::string gab;
  gab.reserve(messages * gabRecord::recordLength);
  for (std::size_t i = 0; i < messages; ++i) {
    const std::string text = "message " + std::to_string(i) + std::string(50, 'x');
    gab += test::record(gabRecord::widths, {"AB", "1", "03", "00", text, text, text, "01-02-1991"});
  }
  night.files["GAB.GRD"] = gab;
  return night;
}

constexpr std::size_t chunk = 1024 * 1024;

TEST(UndoReadingTest, ALongJournalIsReadInBoundedPiecesAndWrittenBackSpanBySpan) {
  GameDir game;
  const Night night = everyMessageDueNight(24000);
  prepare(game, night);
  const auto before = gameFiles(game);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  const std::uint64_t journal = std::filesystem::file_size(game.path() + "/GRMAINT.UND");
  ASSERT_GT(journal, 3 * chunk);

  // The day's second run adds to the journal, reading it in chunks.
  std::filesystem::remove(game.path() + "/DATE.GRD");
  LoggingPlatform second(game.platform());
  ASSERT_EQ(runKeepingUndo(second), exitDone);
  EXPECT_LE(second.largestRead("GRMAINT.UND"), chunk);
  EXPECT_GT(std::filesystem::file_size(game.path() + "/GRMAINT.UND"), journal);

  LoggingPlatform dry(game.platform());
  EXPECT_EQ(undo(dry, true).status, 0);
  EXPECT_LE(dry.largestRead("GRMAINT.UND"), chunk);

  LoggingPlatform restoring(game.platform());
  ASSERT_EQ(undo(restoring).status, 0);
  EXPECT_LE(restoring.largestRead("GRMAINT.UND"), chunk);
  EXPECT_EQ(gameFiles(game), before);
  // 24,000 ranges go back in spans of at most 1 MiB each.
  const std::size_t gab = night.files.at("GAB.GRD").size();
  EXPECT_LE(restoring.count(FileOperation::write, "GAB.GRD"), gab / chunk + 2);
}

TEST(UndoReadingTest, SpansLeaveTheBytesOfEveryPutInTurn) {
  const std::string base = test::repeat("0123456789abcdef", 20000);  // 320,000 bytes
  const struct {
    const char* what;
    std::vector<Put> puts;
  } cases[] = {
      {"apart by less than a page, out of order",
       {{5000, "AAAA"}, {100, "BBBB"}, {3000, "CC"}, {7000, "DDDDDD"}}},
      {"overlapping: the later put wins",
       {{100, "AAAAAAAAAA"}, {104, "BB"}, {96, "CCCCCC"}, {100, "D"}}},
      {"touching", {{10, "AA"}, {12, "BB"}, {8, "CC"}}},
      {"far apart", {{10, "AA"}, {200000, "BB"}, {20, "CC"}}},
      {"a span longer than a window", {{0, std::string(700000, 'W')}, {710000, "X"}}},
      {"past the file's end, with a gap", {{319990, std::string(20, 'E')}, {320100, "F"}}},
      {"many small ones", {}},
  };
  std::vector<Put> many;
  for (std::uint64_t i = 0; i < 3000; ++i)
    many.push_back({(i * 7919) % 310000, "m" + std::to_string(i)});
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    const std::vector<Put>& puts = each.puts.empty() ? many : each.puts;
    GameDir game;
    game.write("GAB.GRD", base);
    std::string expected = base;
    putInTurn(expected, puts);
    {
      RestoreWriter files(game.platform());
      for (const Put& put : puts) files.put("GAB.GRD", put.offset, put.bytes);
      files.syncAll();
    }
    EXPECT_TRUE(game.read("GAB.GRD") == expected);
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

TEST(UndoReadingTest, ACutEndsTheSpanBeforeIt) {
  GameDir game;
  game.write("GAB.GRD", std::string(5000, '.'));
  RestoreWriter files(game.platform());
  files.put("GAB.GRD", 4000, "tail");
  files.cut("GAB.GRD", 3000);
  files.put("GAB.GRD", 10, "head");
  files.syncAll();
  EXPECT_EQ(game.read("GAB.GRD"), std::string(10, '.') + "head" + std::string(2986, '.'));
}

}  // namespace
}  // namespace grmaint::undoTest
