// Whole runs of the program on a rollover day.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/gab_file.h"
#include "rollover/rollover_fixtures.h"
#include "run/run_sequence.h"
#include "support/expected.h"

namespace grmaint::rolloverTest {
namespace {

// The last console text of a finished run, followed by the ten characters of the date. The test
// therefore looks closing.size() + 10 characters back from the end.
const std::string closing = "                          Files Updated for ";

// Fractions that give ship row i the coordinates i and 15, then the reset's
// draws: 0101, 1609, then 9 and 10 drawn again as 0911.
std::vector<double> rosterThenReset() {
  // The division needs 16.0, since in whole numbers (i - 1) / 16 would be 0 for all 14 rows. The
  // 0.5 that gives 15 for a ship gives 9 in the reset, so the two scale their draws differently.
  std::vector<double> fractions;
  for (int i = 1; i <= 14; ++i) {
    fractions.push_back((i - 1) / 16.0);
    fractions.push_back(0.5);
  }
  for (double f : {0.0, 0.0, 0.9999, 0.5, 0.5, 0.5625, 0.5, 0.625}) fractions.push_back(f);
  return fractions;
}

std::string shipRoster() {
  std::string lines;
  for (int i = 1; i <= 14; ++i) {
    // Row 1 has 1000, rows 2 to 13 climb from 2000 to 24000 in steps of 2000, and row 14 has 25000
    // where the steps would give 26000.
    const int amount = i == 1 ? 1000 : i == 14 ? 25000 : 2000 * (i - 1);
    lines += std::to_string(i) + ",15," + std::to_string(amount) + "\r\n";
  }
  return lines;
}

const std::string players =
    playerRec("Ann", "02-27-1991") + playerRec("Bo", "02-28-1991") + playerRec("Cy", "02-20-1991");
// Lines under the codes 0215, 0220 and 0225, which the run has to take out when it adds those for
// June 1 under 0515, 0520 and 0525.
const std::string marchAnnouncements = announcements("02", "March 1, 1991");

// Three active players, Ann and Cy in team 1, one gab message, and a
// schedule that is due on 03-01-1991.
void smallGameDueToday(GameDir& game) {
  game.write("DATE.GRD", "02-28-1991\r\n");
  game.write("GRMAINT.CFG", "90\r\n03-01-1991\r\n");
  game.write("SAILORS.GRD", players);
  game.write("GREEF.GRD", stateRec("0305", "GULL", "1", "1") + stateRec("0910", "TERN", "0", "") +
                              stateRec("1212", "PUFFIN", "1", "1"));
  game.write("WHO.GRD",
             whoRec("0305", "Ann") + whoRec("0910", "Bo", "1", "2", "7") + whoRec("1212", "Cy"));
  // Members 01 and 03 match the state records 1 and 3, which carry team flag 1 and team number 1.
  game.write("TEAM.GRD", teamRec("The Gulls", "Harbour side", "01030000", "2500"));
  game.write("GAB.GRD", record(gabRecord::widths,
                               {"01", "A", "03", "00", "Fair winds", "", "", "02-27-1991"}));
  // The announcements stand between two other lines, so the test can show that they alone are
  // removed and the rest keeps its order.
  game.write("HELLO.TXT", "Welcome aboard!\r\n" + marchAnnouncements + "Mind the reef.\r\n");
}

TEST(RolloverRunTest, SmallGameFileByFile) {
  GameDir game;
  smallGameDueToday(game);
  game.platform().setDate(3, 1, 1991);
  // The ships are drawn before the reset draws its places, so the fractions have to be scripted in
  // that order.
  game.platform().scriptRandom(rosterThenReset());
  EXPECT_EQ(game.run(), exitDone);

  const std::string console = game.platform().console();
  EXPECT_EQ(console.substr(console.size() - closing.size() - 10), closing + "03-01-1991");
  EXPECT_EQ(console.find("Error"), std::string::npos);
  // Two draws for each of 14 ships make 28, and the three passes of the reset add 8.
  EXPECT_EQ(game.platform().randomDraws(), 36u);
  EXPECT_EQ(game.names(), (std::vector<std::string>{"DATE.GRD", "GREEF.GRD", "GRMAINT.CFG",
                                                    "GRMAINT.LOG", "HELLO.TXT", "SAILORS.GRD",
                                                    "SHIPS.GRD", "TEAM.GRD", "WHO.GRD"}));
  EXPECT_EQ(game.read("DATE.GRD"), "03-01-1991\r\n");
  EXPECT_EQ(game.read("GRMAINT.LOG"),
            "03-01-1991 12:00:00 done players=3->3 removed=0 teams-emptied=0 released=0 erased=0 "
            "reset=yes wiped=no undo=none ms=0\r\n");
  EXPECT_EQ(game.read("SHIPS.GRD"), shipRoster());
  EXPECT_EQ(game.read("GRMAINT.CFG"), "90\r\n06-01-1991\r\n");
  EXPECT_EQ(game.read("SAILORS.GRD"), players);
  EXPECT_EQ(game.read("GREEF.GRD"), resetStateRec("0101", "GULL", "1", "1") +
                                        resetStateRec("1609", "TERN", "0", "") +
                                        resetStateRec("0911", "PUFFIN", "1", "1"));
  // Bo keeps 1 and 2 in fields 4 and 5, while field 6 goes from 7 to 100.
  EXPECT_EQ(game.read("WHO.GRD"), resetWhoRec("0101", "Ann") + resetWhoRec("1609", "Bo", "1", "2") +
                                      resetWhoRec("0911", "Cy"));
  EXPECT_EQ(game.read("TEAM.GRD"), teamRec("The Gulls", "Harbour side", "01030000"));
  EXPECT_EQ(game.read("HELLO.TXT"),
            "Welcome aboard!\r\nMind the reef.\r\n" + announcements("05", "June 1, 1991"));
  EXPECT_EQ(game.platform().openFiles(), 0);
}

// The rollover deletes GAB.GRD (or finds none): the expiry that follows has
// nothing to look at, and no empty GAB.GRD is made only to be deleted.
TEST(RolloverRunTest, NoGabFileIsMadeAfterTheRolloverDeletedIt) {
  for (const bool gabFile : {true, false}) {
    SCOPED_TRACE(gabFile ? "with a gab file" : "without one");
    GameDir game;
    smallGameDueToday(game);
    if (!gabFile) std::filesystem::remove(game.path() + "/GAB.GRD");
    game.platform().setDate(3, 1, 1991);
    game.platform().scriptRandom(rosterThenReset());
    EXPECT_EQ(game.run(), exitDone);
    EXPECT_FALSE(game.exists("GAB.GRD"));
    std::vector<std::string> gabOperations;
    for (const OperationRecord& record : game.platform().operations()) {
      if (record.fileName == "GAB.GRD")
        gabOperations.push_back(test::operationName(record.operation));
    }
    // The rollover tries the delete whether or not the file is there, so one remove is expected in
    // both cases. An open or a size in the list would mean that the expiry had touched the file.
    EXPECT_EQ(gabOperations, std::vector<std::string>{"remove"});
  }
}

// The config starts without a due date, and the first run puts its own day there, 03-15. The date
// moves on to June 1 only once the reset has succeeded, so the run of 03-16 finds the rollover
// still due and does it again.
TEST(RolloverRunTest, ResetThatFailedRunsAgainOnTheNextDay) {
  GameDir game;
  game.write("DATE.GRD", "03-14-1991\r\n");
  game.write("GRMAINT.CFG", "90\r\n");
  game.write("SAILORS.GRD", playerRec("Ann", "03-14-1991"));
  game.write("GREEF.GRD", stateRec("0305", "GULL", "1", "1"));
  game.write("WHO.GRD", whoRec("0305", "Ann"));
  game.write("GAB.GRD", std::string(233, ' '));
  game.platform().setDate(3, 15, 1991);
  game.platform().addFault(
      {Operation::write, std::string("WHO.GRD"), {}, false, FailureCode::diskFull});
  EXPECT_EQ(game.run(), exitFailed);
  EXPECT_NE(game.platform().consoleSinceClear().find(trapLine(4, 2030)), std::string::npos);
  // The date had been moved to today before the reset began.
  EXPECT_EQ(game.read("GRMAINT.CFG"), "90\r\n03-15-1991\r\n");
  // The gab file is deleted and the announcements are written after the reset, so a failed reset
  // leaves the first in place and the second undone.
  EXPECT_TRUE(game.exists("GAB.GRD"));
  EXPECT_FALSE(game.exists("HELLO.TXT"));

  game.platform().clearFaults();
  game.platform().setDate(3, 16, 1991);
  // With an empty script the new place is not known beforehand. The checks below take it from the
  // first four bytes of the state record, compare the rest with a reset record, and require the
  // same place in the who record.
  game.platform().scriptRandom({});
  EXPECT_EQ(game.run(), exitDone);
  EXPECT_EQ(game.read("GRMAINT.CFG"), "90\r\n06-01-1991\r\n");
  EXPECT_FALSE(game.exists("GAB.GRD"));
  EXPECT_EQ(game.read("HELLO.TXT"), announcements("05", "June 1, 1991"));
  const std::string state = game.read("GREEF.GRD");
  const std::string who = game.read("WHO.GRD");
  // ASSERT ends the test here on a wrong size, before substr(4), which throws on a text shorter
  // than four bytes.
  ASSERT_EQ(state.size(), stateRecord::recordLength);
  EXPECT_EQ(state.substr(4), resetStateRec("", "GULL", "1", "1").substr(4));
  EXPECT_EQ(who, resetWhoRec(state.substr(0, 4), "Ann"));
}

// Code 6 is the out-of-range failure. With 49 players the run stops at 2020, before the who file
// is opened, so no WHO.GRD is made. A date of one to three characters stops it at 2000. Config,
// state file and gab file must come through unchanged.
TEST(RolloverRunTest, OutOfRangeEndsTheRunThroughTheErrorTrap) {
  const struct {
    const char* name;
    std::string config;
    std::size_t players;
    int label;
  } cases[] = {
      {"49 players", "90\r\n03-01-1991\r\n", 49, 2020},
      {"one-character date", "90\r\n1\r\n", 1, 2000},
      {"two-character date", "90\r\n12\r\n", 1, 2000},
      {"three-character date", "90\r\n123\r\n", 1, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    // The time is fixed because it appears again in the GRMAINT.ERR entry as 06:07:08.
    game.platform().setNow({1991, 3, 1, 6, 7, 8});
    const std::string state = repeat(stateRec("0305", "GULL", "1", "1"), c.players);
    game.write("GRMAINT.CFG", c.config);
    game.write("SAILORS.GRD", repeat(playerRec("Ann", "02-28-1991"), c.players));
    game.write("GREEF.GRD", state);
    game.write("GAB.GRD", std::string(233, ' '));
    EXPECT_EQ(game.run(), exitFailed);
    EXPECT_NE(game.platform().consoleSinceClear().find(trapLine(6, c.label)), std::string::npos);
    EXPECT_EQ(game.read("GRMAINT.ERR"), std::string(51, '*') +
                                            "\r\n03-01-1991, 06:07:08: Error 6 in line " +
                                            std::to_string(c.label) + " \r\n");
    EXPECT_EQ(game.read("GRMAINT.CFG"), c.config);
    EXPECT_EQ(game.read("GREEF.GRD"), state);
    EXPECT_TRUE(game.exists("GAB.GRD"));
    EXPECT_FALSE(game.exists("WHO.GRD"));
    EXPECT_FALSE(game.exists("HELLO.TXT"));
    // No file and no system text: the diagnostics say what was out of range.
    const std::string errors = game.platform().errors();
    // With 0 as its start position rfind can match at the front only, so this asks whether the
    // text begins with the failure line.
    EXPECT_EQ(errors.rfind("grmaint: error 6 (number or index out of range) at step " +
                               std::to_string(c.label) + " (",
                           0),
              0u)
        << errors;
    // The failure line, then what to do and where to find the cause.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
    EXPECT_TRUE(errors.ends_with("\n" + test::nextStepLines(game.path(), false))) << errors;
  }
}

}  // namespace
}  // namespace grmaint::rolloverTest
