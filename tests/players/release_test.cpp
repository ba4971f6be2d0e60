/*
 * Checks releaseHeldPlayers, which visits the first so many state records and frees players held
 * at location 0910 for more than one day. A freed player gets a new location drawn from two random
 * fractions, written to the who file and then to the state file, where heldSince is blanked.
 * Records at other locations only have a leftover heldSince blanked. Scripted fractions and a set
 * date make each result exact.
 */
#include "players/release.h"

#include <gtest/gtest.h>

#include <string>

#include "data/run_state.h"
#include "pass_fixtures.h"

namespace grmaint::playersTest {
namespace {

// The state record of a player held at the holding location since `since`.
std::string held(std::string_view since) { return stateRec("0910", "0", since); }

// The limit is more than one day: on 04-10, 04-08 is two days back and releases, while 04-09 does
// not. From 03-31 to 04-02 is two days across a month's end. At the holding location a blank,
// Unknown or impossible date keeps the player held, and the field stays as it was.
TEST(ReleaseTest, HeldPlayerIsLetGoAfterMoreThanOneDay) {
  const struct {
    const char* since;
    int month, day;  // today, in 1991
    bool released;
  } cases[] = {
      {"04-08-1991", 4, 10, true},  {"04-09-1991", 4, 10, false}, {"04-10-1991", 4, 10, false},
      {"04-11-1991", 4, 10, false}, {"03-31-1991", 4, 2, true},   {"02-01-1991", 4, 10, true},
      {"", 4, 10, false},           {"Unknown", 4, 10, false},    {"13-01-1991", 4, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.since) + " on day " + std::to_string(c.day));
    GameDir game;
    game.platform().setDate(c.month, c.day, 1991);
    // 0.25 of 16 is 4, plus 1 gives 05; 0.75 of 2 is 1 in whole numbers, plus 14 gives 15. Hence
    // the location 0515.
    game.platform().scriptRandom({0.25, 0.75});
    const std::string before = held(c.since);
    game.write("GREEF.GRD", before);
    game.write("WHO.GRD", whoRec("0910"));
    releaseHeldPlayers(game.state(), 1);
    if (c.released) {
      EXPECT_EQ(game.read("GREEF.GRD"), stateRec("0515", "0", ""));
      EXPECT_EQ(game.read("WHO.GRD"), whoRec("0515"));
      EXPECT_EQ(game.platform().randomDraws(), 2u);
    } else {
      EXPECT_EQ(game.read("GREEF.GRD"), before);
      EXPECT_EQ(game.read("WHO.GRD"), whoRec("0910"));
      // A player who stays must use up no random numbers, or the draws of later players would
      // shift.
      EXPECT_EQ(game.platform().randomDraws(), 0u);
      EXPECT_TRUE(writes(game.platform()).empty());
      // The who file is opened only once somebody is let go.
      EXPECT_FALSE(touched(game.platform(), Operation::open, "WHO.GRD"));
    }
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

// The first fraction picks 1 to 16 in steps of 0.0625, the second picks 14 below 0.5 and 15 from
// there on. So 0.0624 still gives 01 and 0.0625 gives 02; 0.999999 must stay at 16 and not run
// over to 17.
TEST(ReleaseTest, FirstFractionGivesTheFirstCoordinateAndTheSecondTheSecond) {
  const struct {
    double first, second;
    const char* location;
  } cases[] = {
      {0.0, 0.0, "0114"},     {0.999999, 0.999999, "1615"}, {0.0, 0.9, "0115"},
      {0.9, 0.0, "1514"},     {0.0624, 0.4999, "0114"},     {0.0625, 0.5, "0215"},
      {0.5624, 0.49, "0914"}, {0.5625, 0.51, "1015"},       {0.9375, 0.5, "1615"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    GameDir game;
    game.platform().scriptRandom({c.first, c.second});
    game.write("GREEF.GRD", held("04-01-1991"));
    game.write("WHO.GRD", whoRec("0910"));
    releaseHeldPlayers(game.state(), 1);
    EXPECT_EQ(game.read("GREEF.GRD"), stateRec(c.location, "0", ""));
    EXPECT_EQ(game.read("WHO.GRD"), whoRec(c.location));
  }
}

TEST(ReleaseTest, PlayersDrawInTurnAndOnlyTheirOwnRecordsChange) {
  GameDir game;
  // Player 1 takes the first pair and player 3 the second, giving 0915. Had the held player 2
  // drawn as well, player 3 would have got 0.75 and 0.75, which is 1315.
  game.platform().scriptRandom({0.0, 0.0, 0.5, 0.5, 0.75, 0.75});
  // Player 2 stays held; players 1 and 3 go, drawing in player order.
  game.write("GREEF.GRD", records({held("04-01-1991"), held("04-10-1991"), held("03-01-1991")}));
  game.write("WHO.GRD",
             records({whoRec("0910", "One"), whoRec("0910", "Two"), whoRec("0910", "Three")}));
  releaseHeldPlayers(game.state(), 3);
  EXPECT_EQ(game.read("GREEF.GRD"),
            records({stateRec("0114", "0", ""), held("04-10-1991"), stateRec("0915", "0", "")}));
  EXPECT_EQ(game.read("WHO.GRD"),
            records({whoRec("0114", "One"), whoRec("0910", "Two"), whoRec("0915", "Three")}));
  // Two players at two draws each; the last pair of the script is left over.
  EXPECT_EQ(game.platform().randomDraws(), 4u);
  // The who record moves before the state record lets the player go.
  EXPECT_EQ(writes(game.platform()),
            (std::vector<std::string>{"WHO.GRD", "GREEF.GRD", "WHO.GRD", "GREEF.GRD"}));
}

// Away from 0910 any text in heldSince is cleared, Unknown included, with no look at its age.
// Location 0911 shows that the whole location is compared, and the team flag and number of record
// 1 must survive.
TEST(ReleaseTest, HeldSinceIsClearedElsewhereAndNotRewrittenWhenBlank) {
  GameDir game;
  game.write("GREEF.GRD", records({stateRec("0305", "1", "04-08-1991", "2"), stateRec("0305"),
                                   stateRec("0911", "0", "Unknown")}));
  game.write("WHO.GRD", whoRec("0305"));
  releaseHeldPlayers(game.state(), 3);
  EXPECT_EQ(game.read("GREEF.GRD"),
            records({stateRec("0305", "1", "", "2"), stateRec("0305"), stateRec("0911", "0", "")}));
  EXPECT_EQ(game.read("WHO.GRD"), whoRec("0305"));
  // Records 1 and 3 change, record 2 already had a blank heldSince; the
  // writes of one step to one block reach the file as one.
  EXPECT_EQ(writes(game.platform()), (std::vector<std::string>{"GREEF.GRD"}));
  EXPECT_EQ(game.platform().randomDraws(), 0u);
}

// Three reasons to leave a record alone: not held and already blank, held without a date, and held
// only since today.
TEST(ReleaseTest, NothingIsWrittenWhenNoRecordNeedsIt) {
  GameDir game;
  game.write("GREEF.GRD", records({stateRec("0305"), held(""), held("04-10-1991")}));
  releaseHeldPlayers(game.state(), 3);
  EXPECT_TRUE(writes(game.platform()).empty());
  EXPECT_FALSE(touched(game.platform(), Operation::open, "WHO.GRD"));
}

TEST(ReleaseTest, ShortStateFileGrowsToThePlayerCount) {
  GameDir game;
  game.write("GREEF.GRD", stateRec("0305"));
  releaseHeldPlayers(game.state(), 3);
  // A record past the end reads as NUL bytes and is written back with a blank heldSince.
  const std::string nulRecord = nul(41) + blanks(10) + nul(33);
  EXPECT_EQ(game.read("GREEF.GRD"), records({stateRec("0305"), nulRecord, nulRecord}));
  EXPECT_FALSE(game.exists("WHO.GRD"));
}

TEST(ReleaseTest, ShortWhoFileGrowsWithTheRelease) {
  GameDir game;
  game.platform().scriptRandom({0.0, 0.0});
  game.write("GREEF.GRD", records({stateRec("0305"), held("04-01-1991")}));
  game.write("WHO.GRD", whoRec("0305"));
  releaseHeldPlayers(game.state(), 2);
  // Only the four location characters are set; the rest of a who record that lay past the end
  // stays NUL.
  EXPECT_EQ(game.read("WHO.GRD"), whoRec("0305") + "0114" + nul(whoRecord::recordLength - 4));
}

// Record 2 has a heldSince that a visit would clear, so an unchanged file proves that the loop
// stopped after record 1.
TEST(ReleaseTest, VisitsOnlyTheGivenCount) {
  GameDir game;
  game.write("GREEF.GRD", records({stateRec("0305"), stateRec("0305", "0", "04-01-1991")}));
  const std::string before = game.read("GREEF.GRD");
  releaseHeldPlayers(game.state(), 1);
  EXPECT_EQ(game.read("GREEF.GRD"), before);
}

}  // namespace
}  // namespace grmaint::playersTest
