// A report changes nothing in the game directory: every file keeps its bytes
// and the listing stays the same, whatever tonight's run would do there, and
// nothing is made anywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "data/file_channel.h"
#include "platform/operation_log.h"
#include "report_fixtures.h"

namespace grmaint::reportTest {
namespace {

namespace fs = std::filesystem;

// A game directory by name, with the function that fills it before its bytes are recorded.
struct GameCase {
  const char* name;
  std::function<void(const GameDir&)> make;
};

// The games differ in what tonight's run would do to them: rewrite, delete, refuse or fail. A
// report that let any of this reach the real directory would change its bytes.
const GameCase games[] = {
    {"ordinary run", [](const GameDir& game) { smallGame(game); }},
    {"rollover due",
     [](const GameDir& game) {
       // The rollover date, 04-01-1991, lies before the report's day, 04-10-1991.
       smallGame(game, crlfLines({"90", "04-01-1991"}));
     }},
    {"first rollover scheduled",
     [](const GameDir& game) {
       // The configuration has its first line only, so there is no rollover date yet and a run
       // would have one to write.
       smallGame(game, crlfLines({"60"}));
       removeFile(game, "DATE.GRD");
     }},
    {"no configuration",
     [](const GameDir& game) {
       smallGame(game);
       removeFile(game, "GRMAINT.CFG");
     }},
    {"game wiped",
     [](const GameDir& game) {
       // The only player was last on 99 days before the report, so a run would remove everyone and
       // delete the *.GRD files.
       game.write("DATE.GRD", "04-09-1991\r\n");
       game.write("GRMAINT.CFG", crlfLines({"NO"}));
       game.write("SAILORS.GRD", playerRec("Gone", "01-01-1991"));
       game.write("GREEF.GRD", stateRec("0101"));
       game.write("GAB.GRD", gabRec("AB", "04-09-1991"));
       // Not a *.GRD file, so even the wipe would spare it; the report must too.
       game.write("NOTES.TXT", "kept\n");
     }},
    {"already ran today",
     [](const GameDir& game) {
       // The last run has the report's own date. A run would be refused, but the report still has
       // to succeed.
       smallGame(game);
       game.write("DATE.GRD", "04-10-1991\r\n");
     }},
    {"run fails",
     [](const GameDir& game) {
       // Thirteen teams on a rollover day: the reset cannot load them.
       smallGame(game, crlfLines({"30", "03-01-1991"}));
       std::string teams;
       for (int t = 0; t < 13; ++t) teams += teamRec("Crew", "X", "00000000");
       game.write("TEAM.GRD", teams);
       // An error log is there beforehand, so an entry added by the failing preview would show as
       // changed bytes.
       game.write("GRMAINT.ERR", "old entry\r\n");
     }},
    {"stale temporary file and a subdirectory",
     [](const GameDir& game) {
       smallGame(game);
       // A leftover of this kind must be neither removed nor completed by the report.
       game.write("DATE.GRD.TMP", "half");
       fs::create_directory(fs::path(game.path()) / "backup");
       // Written after the directory is made, since the file's path needs it.
       game.write("backup/SAILORS.GRD", "inside");
     }},
};

// The before image is taken once for each game and compared after each of the three reports, so a
// change made by one form of the output cannot hide behind another.
TEST(ReportReadOnlyTest, TheGameDirectoryIsByteForByteUnchanged) {
  for (const GameCase& each : games) {
    SCOPED_TRACE(each.name);
    GameDir game;
    each.make(game);
    const DirectoryImage before = imageOf(game.path());
    // The last form moves the report 40 days on, from 04-10 to 05-20, so that the same game is
    // also previewed for a much later night.
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"--json"},
                                  std::vector<std::string>{"--date", "05-20-1991"}}) {
      ReportHarness harness(game);
      const ReportOutput output = harness.run(arguments);
      // Status 0 is expected even where the previewed run fails or is refused: the report tells of
      // it and has itself succeeded.
      EXPECT_EQ(output.status, 0) << output.err;
      EXPECT_EQ(imageOf(game.path()), before);
      EXPECT_EQ(game.names().size(), before.size());
      EXPECT_TRUE(harness.temporaryAreaEmpty());
    }
  }
}

// Runs the report on the game with `arguments`, its platform over the game
// directory kept: the report only lists the directory and opens, sizes,
// reads and closes its files, opened for reading, under a report's lock,
// and writes nothing on that platform's console or diagnostics.
ReportOutput watchedReport(ReportHarness& harness, const std::vector<std::string>& arguments) {
  harness.keepGamePlatform = true;
  const ReportOutput output = harness.run(arguments);
  const TestPlatform& watched = harness.gamePlatform();
  EXPECT_EQ(watched.console(), "");
  EXPECT_EQ(watched.clears(), 0);
  EXPECT_EQ(watched.errors(), "");
  for (const OperationRecord& record : watched.operations()) {
    switch (record.operation) {
      case FileOperation::open:
        EXPECT_EQ(record.mode, OpenMode::readOnly) << record.fileName;
        break;
      case FileOperation::list:
      case FileOperation::size:
      case FileOperation::read:
      case FileOperation::close:
        break;
      default:
        ADD_FAILURE() << operationName(record.operation) << " " << record.fileName;
    }
  }
  for (const test::LockHold& hold : watched.lockHolds()) EXPECT_EQ(hold.use, LockUse::report);
  return output;
}

TEST(ReportReadOnlyTest, TheGameDirectoryIsOnlyListedAndReadAndNothingIsMadeElsewhere) {
  GameDir game;
  smallGame(game, crlfLines({"90", "04-01-1991"}));
  ReportHarness harness(game);
  const ReportOutput output = watchedReport(harness, {});
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_GT(harness.gamePlatform().largestRead(), 0u);
  EXPECT_TRUE(harness.temporaryAreaEmpty());
}

TEST(ReportReadOnlyTest, LargeFilesAreReadInBlocksOfTheReadAheadWindow) {
  GameDir game;
  smallGame(game);
  // A hundred blocks of gab records and more, the last one cut short before
  // its date.
  std::string gab;
  while (gab.size() < 100 * 64 * 1024) gab += gabRec("AB", "04-09-1991");
  const std::size_t whole = gab.size() / 233;
  gab += gabRec("CD", "03-01-1991").substr(0, 200);
  game.write("GAB.GRD", gab);
  const DirectoryImage before = imageOf(game.path());
  ReportHarness harness(game);
  const ReportOutput output = watchedReport(harness, {"--json"});
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_EQ(harness.gamePlatform().largestRead(), FileChannel::readAheadSize);
  EXPECT_EQ(imageOf(game.path()), before);
  EXPECT_NE(output.out.find("\"records\": " + std::to_string(whole + 1) + ",\n    \"in_use\": " +
                            std::to_string(whole + 1) + ",\n    \"erased_by_date\": 0\n"),
            std::string::npos);
}

TEST(ReportReadOnlyTest, AFileThatCannotBeReadIsLeftOutAndNamed) {
  GameDir game;
  smallGame(game);
  ReportHarness harness(game);
  harness.onGameDirectory = [](TestPlatform& platform) {
    // The fault names GAB.GRD, so the other files are still read and the report can be made from
    // them.
    platform.addFault({test::Operation::read, std::string("GAB.GRD"), std::nullopt, false,
                       FailureCode::permissionDenied});
  };
  const ReportOutput output = harness.run({});
  // An unreadable file does not fail the report; it is named in the text instead.
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_NE(output.out.find(
                "  Not read           GAB.GRD (unreadable)\n"
                "                     The preview ran without these; a real run may differ.\n"),
            std::string::npos)
      << output.out;
  EXPECT_TRUE(harness.temporaryAreaEmpty());
}

// The first listing tells a game directory; when the second, for the
// report, fails, the report fails and leaves nothing behind.
TEST(ReportReadOnlyTest, AFailureToListTheGameEndsWithStatusOneAndLeavesNothing) {
  GameDir game;
  smallGame(game);
  const DirectoryImage before = imageOf(game.path());
  ReportHarness harness(game);
  harness.onGameDirectory = [](TestPlatform& platform) {
    // No file name is given, and the 2 picks the second listing, so the directory is first
    // accepted as a game.
    platform.addFault({test::Operation::list, std::nullopt, 2, false, FailureCode::ioError});
  };
  const ReportOutput output = harness.run({});
  EXPECT_EQ(output.status, 1);
  // Nothing reaches standard output, so a failed report cannot be taken for a short one.
  EXPECT_EQ(output.out, "");
  EXPECT_EQ(output.err, "grreport: cannot make the report: injected list failure on \n");
  EXPECT_TRUE(harness.temporaryAreaEmpty());
  EXPECT_EQ(imageOf(game.path()), before);
}

}  // namespace
}  // namespace grmaint::reportTest
