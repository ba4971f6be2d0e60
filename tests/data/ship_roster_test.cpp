#include "data/ship_roster.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/game_files.h"
#include "data/run_state.h"
#include "data/text_file.h"
#include "run/run_sequence.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

using test::FaultRule;
using test::GameDir;
using test::Operation;

// The label of the caller: one that no step under test sets.
constexpr Label callerLabel = stepLabel::recordDay;

// The fraction that draws exactly this first coordinate (1 to 16).
double firstOf(int first) { return (first - 1) / 16.0; }
// The fraction that draws exactly this second coordinate (13 to 16).
double secondOf(int second) { return (second - 13) / 4.0; }

const int amounts[] = {1000,  2000,  4000,  6000,  8000,  10000, 12000,
                       14000, 16000, 18000, 20000, 22000, 24000, 25000};

using Pair = std::pair<int, int>;

std::vector<Pair> pairsOf(const ShipRows& rows) {
  std::vector<Pair> pairs;
  for (std::size_t i = 1; i <= shipRowCount; ++i) pairs.emplace_back(rows[i].first, rows[i].second);
  return pairs;
}

TEST(ShipRosterTest, RunWritesFourteenRowsOverTheOldRoster) {
  GameDir game;
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("SAILORS.GRD", "");
  game.write("SHIPS.GRD", test::repeat("1,13,1000\r\n", 20) + "junk");
  std::vector<double> script;
  for (int i = 1; i <= 14; ++i) {
    script.push_back(firstOf(i));
    script.push_back(secondOf(13 + i % 4));
  }
  game.platform().scriptRandom(script);
  EXPECT_EQ(game.run(), exitDone);
  EXPECT_EQ(game.read("SHIPS.GRD"),
            test::crlfLines({"1,14,1000", "2,15,2000", "3,16,4000", "4,13,6000", "5,14,8000",
                             "6,15,10000", "7,16,12000", "8,13,14000", "9,14,16000", "10,15,18000",
                             "11,16,20000", "12,13,22000", "13,14,24000", "14,15,25000"}));
  EXPECT_EQ(game.platform().randomDraws(), 28u);
  EXPECT_FALSE(game.exists(replacementName("SHIPS.GRD")));
}

TEST(ShipRosterTest, MissingRosterIsCreated) {
  GameDir game;
  RunState& run = game.state();
  run.currentStep = callerLabel;
  makeShipRoster(run);
  EXPECT_EQ(run.currentStep, callerLabel);
  EXPECT_EQ(game.names(), std::vector<std::string>{"SHIPS.GRD"});
  // Whatever the generator gives: 14 lines, the fixed amounts, pairs in range
  // and distinct, plain digits.
  std::istringstream lines(game.read("SHIPS.GRD"));
  std::set<Pair> seen;
  std::string line;
  std::size_t row = 0;
  while (std::getline(lines, line)) {
    ASSERT_LT(row, shipRowCount);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    EXPECT_EQ(line.find_first_not_of("0123456789,"), std::string::npos) << line;
    int first = 0;
    int second = 0;
    int amount = 0;
    char comma1 = 0;
    char comma2 = 0;
    std::istringstream fields(line);
    fields >> first >> comma1 >> second >> comma2 >> amount;
    EXPECT_EQ(line,
              std::to_string(first) + "," + std::to_string(second) + "," + std::to_string(amount));
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 16);
    EXPECT_GE(second, 13);
    EXPECT_LE(second, 16);
    EXPECT_EQ(amount, amounts[row]);
    EXPECT_TRUE(seen.insert({first, second}).second) << line;
    ++row;
  }
  EXPECT_EQ(row, shipRowCount);
}

TEST(ShipRosterTest, CoordinatesAreRoundedNotCutOff) {
  GameDir game;
  RunState& run = game.state();
  std::vector<double> script = {
      0.032, 0.13,  // 1.512 and 13.52: 2 and 14
      0.03,  0.12,  // 1.48 and 13.48: 1 and 13
      0.96,  0.87,  // 16.36 and 16.48: 16 and 16
  };
  std::vector<Pair> expected = {{2, 14}, {1, 13}, {16, 16}};
  for (int i = 4; i <= 14; ++i) {
    script.push_back(firstOf(i));
    script.push_back(secondOf(15));
    expected.emplace_back(i, 15);
  }
  game.platform().scriptRandom(script);
  EXPECT_EQ(pairsOf(drawShipRows(run)), expected);
  EXPECT_EQ(game.platform().randomDraws(), script.size());
}

TEST(ShipRosterTest, DrawsOutOfRangeOrTakenAreRepeated) {
  GameDir game;
  RunState& run = game.state();
  std::vector<double> script = {
      // Row 1: a first coordinate of 17 is drawn again alone; so are a second
      // coordinate of 17 and one below 13 (the generator never gives a
      // negative fraction, the guard draws again all the same).
      0.99,
      firstOf(9),
      0.9,
      -0.2,
      secondOf(15),
      // Row 2: (9, 15) is taken by row 1, so both coordinates are drawn again.
      firstOf(9),
      secondOf(15),
      firstOf(1),
      secondOf(13),
      // Row 3: taken by row 1, then by row 2, then free.
      firstOf(9),
      secondOf(15),
      firstOf(1),
      secondOf(13),
      firstOf(2),
      secondOf(14),
  };
  std::vector<Pair> expected = {{9, 15}, {1, 13}, {2, 14}};
  for (int i = 4; i <= 14; ++i) {
    script.push_back(firstOf(i));
    script.push_back(secondOf(16));
    expected.emplace_back(i, 16);
  }
  game.platform().scriptRandom(script);
  run.currentStep = callerLabel;
  const ShipRows rows = drawShipRows(run);
  EXPECT_EQ(run.currentStep, callerLabel);
  EXPECT_EQ(pairsOf(rows), expected);
  // Exactly the scripted fractions are used, no more.
  EXPECT_EQ(game.platform().randomDraws(), script.size());
  for (std::size_t i = 1; i <= shipRowCount; ++i) EXPECT_EQ(rows[i].amount, amounts[i - 1]);
}

TEST(ShipRosterTest, FailedWriteKeepsTheOldRosterAndCarriesLabel1130) {
  const struct {
    const char* what;
    FaultRule fault;
  } cases[] = {
      {"write", {Operation::write, replacementName("SHIPS.GRD"), {}, false, FailureCode::diskFull}},
      {"rename", {Operation::rename, std::string("SHIPS.GRD"), {}, false, FailureCode::diskFull}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir game;
    game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
    game.write("SAILORS.GRD", "");
    game.write("SHIPS.GRD", "old\r\n");
    game.platform().addFault(c.fault);
    EXPECT_EQ(game.run(), exitFailed);
    EXPECT_EQ(game.read("SHIPS.GRD"), "old\r\n");
    EXPECT_FALSE(game.exists(replacementName("SHIPS.GRD")));
    EXPECT_EQ(game.read("GRMAINT.ERR"),
              std::string(51, '*') + "\r\n04-10-1991, 12:00:00: Error 4 in line 1130 \r\n");
    EXPECT_NE(game.platform().console().find("Error 4 in line number 1130 \n"), std::string::npos);
  }
}

}  // namespace
}  // namespace grmaint
