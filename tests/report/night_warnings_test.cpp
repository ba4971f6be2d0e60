// The dangerous nights that the check and the dry run foresee: a gap in the
// runs' dates, a night that removes half the players or wipes the game, and
// a file system without room for the run and its undo data.
#include <gtest/gtest.h>

#include <functional>

#include "platform/real_platform.h"
#include "report/dry_run.h"
#include "report_fixtures.h"
#include "run/command_line.h"
#include "run/run_sequence.h"
#include "run/undo_program.h"

namespace grmaint::reportTest {
namespace {

// The free-space cases straddle the limit with this unit: for the small game one of them free
// draws the warning and two do not.
constexpr std::uint64_t mib = 1024 * 1024;

// One night and what the check says of it. An empty expected text also means status 0, any other
// text status 2.
struct WarningCase {
  const char* name;
  std::function<void(const GameDir&)> make;
  std::optional<std::uint64_t> free;  // what the system says may still be written
  std::string expected;               // grreport --check's whole output
};

// The date is written after smallGame, which makes a whole game with a last run of its own; the
// other way round the wanted date would be lost.
void lastRunOn(const GameDir& game, const char* date) {
  smallGame(game);
  game.write("DATE.GRD", std::string(date) + "\r\n");
}

// Replaces the player records alone; the other files stay those of the small game, with its last
// run on the day before the report, so no date warning mixes in.
void players(const GameDir& game, std::initializer_list<std::string> recordsOfPlayers) {
  smallGame(game);
  game.write("SAILORS.GRD", records(recordsOfPlayers));
}

TEST(NightWarningsTest, TheCheckWarnsOfADangerousNight) {
  // The report's date is 04-10-1991; the small game removes Bob, one of its
  // four players, and its last run was the day before.
  const WarningCase cases[] = {
      {"ran today", [](const GameDir& g) { lastRunOn(g, "04-10-1991"); }, std::nullopt, ""},
      {"one day", [](const GameDir& g) { lastRunOn(g, "04-09-1991"); }, std::nullopt, ""},
      {"two days", [](const GameDir& g) { lastRunOn(g, "04-08-1991"); }, std::nullopt, ""},
      {"three days", [](const GameDir& g) { lastRunOn(g, "04-07-1991"); }, std::nullopt,
       "warning DATE.GRD: the last run was 3 days ago; the clock may be wrong, or the "
       "maintenance has not run\n"},
      {"43 days", [](const GameDir& g) { lastRunOn(g, "02-26-1991"); }, std::nullopt,
       "warning DATE.GRD: the last run was 43 days ago; the clock may be wrong, or the "
       "maintenance has not run\n"},
      {"a last run after today", [](const GameDir& g) { lastRunOn(g, "04-11-1991"); }, std::nullopt,
       "warning DATE.GRD: the last run was on 04-11-1991, 1 day after the report's date; the "
       "clock may be wrong\n"},
      {"one of three removed",
       [](const GameDir& g) {
         players(g, {playerRec("Alice", "04-09-1991"), playerRec("Bob", "03-01-1991"),
                     playerRec("Cara", "04-05-1991")});
       },
       std::nullopt, ""},
      {"one of two removed",
       [](const GameDir& g) {
         players(g, {playerRec("Alice", "04-09-1991"), playerRec("Bob", "03-01-1991")});
       },
       std::nullopt,
       "warning SAILORS.GRD: tonight's run removes 1 of the 2 players, half of them or more\n"},
      {"a free record does not count",
       [](const GameDir& g) {
         players(g, {playerRec("Alice", "04-09-1991"), playerRec("Bob", "03-01-1991"), blanks(68)});
       },
       std::nullopt,
       "warning SAILORS.GRD: tonight's run removes 1 of the 2 players, half of them or more\n"},
      {"a wipe",
       [](const GameDir& g) {
         g.write("GRMAINT.CFG", crlfLines({"NO"}));
         g.write("SAILORS.GRD", playerRec("Gone", "01-01-1991"));
         g.write("GAB.GRD", gabRec("AB", "04-09-1991"));
       },
       std::nullopt,
       "warning SAILORS.GRD: tonight's run removes every player (1) and wipes the game: every "
       "*.GRD file is deleted\n"},
      {"room to spare", [](const GameDir& g) { smallGame(g); }, 2 * mib, ""},
      {"too little room", [](const GameDir& g) { smallGame(g); }, mib,
       "warning .: the file system has 1024 KiB free for the run's user; tonight's run writes "
       "about 2 KiB with its undo data, and 1024 KiB more is asked to spare\n"},
      {"a full disk before a refused run", [](const GameDir& g) { lastRunOn(g, "04-10-1991"); }, 0,
       ""},
      // The roster, the day marker and the schedule are written whole, each
      // into a new block beside the old file.
      {"no room for the night's files", [](const GameDir& g) { smallGame(g); }, 1024,
       "error .: the file system has 1 KiB free for the run's user; tonight's run needs about "
       "12 KiB for its new files and their growth, and fails for want of space: free some room "
       "before tonight's run\n"},
      {"room for the files, not the undo data", [](const GameDir& g) { smallGame(g); }, 12 * 1024,
       "warning .: the file system has 12 KiB free for the run's user; tonight's run writes "
       "about 2 KiB with its undo data, and 1024 KiB more is asked to spare\n"},
  };
  for (const WarningCase& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    each.make(game);
    ReportHarness harness(game);
    std::vector<std::uint32_t> asked;
    harness.freeSpace = [&](std::uint32_t uid) {
      asked.push_back(uid);
      return each.free;
    };
    const ReportOutput output = harness.run({"--check"});
    EXPECT_EQ(output.out, each.expected);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(output.status, each.expected.empty()                  ? 0
                             : each.expected.rfind("error", 0) == 0 ? 4
                                                                    : 2);
    // The room is asked for the user the run works as.
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0], effectiveUser().uid == 0 ? 0U : effectiveUser().uid);
  }
}

TEST(NightWarningsTest, TheDryRunGivesTheSameWarnings) {
  GameDir game;
  lastRunOn(game, "02-26-1991");
  ReportHarness harness(game);
  const MaintenanceSystem system = previewingSystem(harness, game.path());
  game.platform().setDate(4, 10, 1991);
  // A normal night with a warning.
  ASSERT_EQ(maintenanceProgram({"--dry-run"}, game.platform(), system), 5);
  const std::string shown = game.platform().console();
  const std::string findings =
      "\nFindings\nwarning DATE.GRD: the last run was 43 days ago; the clock may be wrong, or "
      "the maintenance has not run\n";
  ASSERT_GE(shown.size(), findings.size());
  EXPECT_EQ(shown.substr(shown.size() - findings.size()), findings);
}

// A night that cannot fit on the disk is foreseen as failing (4), one
// without room for its undo data as warned of (5).
TEST(NightWarningsTest, TheDryRunOfANightThatCannotFitFails) {
  const struct {
    std::uint64_t free;
    int status;
  } cases[] = {{0, 4}, {1024, 4}, {12 * 1024, 5}, {2 * mib, 0}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.free);
    GameDir game;
    smallGame(game);
    ReportHarness harness(game);
    harness.freeSpace = [&](std::uint32_t) { return std::optional<std::uint64_t>(each.free); };
    const MaintenanceSystem system = previewingSystem(harness, game.path());
    game.platform().setDate(4, 10, 1991);
    const DirectoryImage before = imageOf(game.path());
    EXPECT_EQ(maintenanceProgram({"-n"}, game.platform(), system), each.status);
    EXPECT_EQ(imageOf(game.path()), before);
  }
}

TEST(NightWarningsTest, AfterAnUndoTheCheckTellsThatTonightWouldDoItAgain) {
  GameDir game;
  // Alice has been away 49 days and Bob 44, so both go and Cara stays: 2 of 3. DATE.GRD follows
  // because players() writes a whole small game first.
  players(game, {playerRec("Alice", "02-20-1991"), playerRec("Bob", "02-25-1991"),
                 playerRec("Cara", "04-09-1991")});
  game.write("DATE.GRD", "02-26-1991\r\n");
  ReportHarness harness(game);
  const std::string warnings =
      "warning SAILORS.GRD: tonight's run removes 2 of the 3 players, half of them or more\n"
      "warning DATE.GRD: the last run was 43 days ago; the clock may be wrong, or the "
      "maintenance has not run\n";
  EXPECT_EQ(harness.run({"--check"}).out, warnings);

  // The real run must fall on the day that the check looked at, or it would not be the night
  // foreseen.
  game.platform().setDate(4, 10, 1991);
  // The undo needs a completed run to take back, so the test stops here if the night fails.
  ASSERT_EQ(runMaintenance(game.platform(), nullptr, true), 0);
  LockRequest lock;
  lock.use = LockUse::run;
  ASSERT_EQ(undoProgram(game.platform(), false, lock, [](std::string_view) { return true; }), 0);
  // The game is as before the night, so the same night is foreseen.
  EXPECT_EQ(harness.run({"--check"}).out, warnings);
}

}  // namespace
}  // namespace grmaint::reportTest
