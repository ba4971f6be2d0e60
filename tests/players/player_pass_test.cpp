/*
 * Runs playerPass, and the steps it uses, on small game files written into a GameDir, then
 * compares the file bytes, the logged operations and the step label with what is expected. One
 * pass goes over the player records: it marks a last date that is no date as Unknown, and blanks a
 * player away for more than thirty days in the team, state, who and player files. Held players are
 * then released and old messages expired. Unless a test sets the date, today is 04-10-1991, so the
 * dates in the cases are counted from there.
 */
#include "players/player_pass.h"

#include <gtest/gtest.h>

#include <string>

#include "data/run_state.h"
#include "pass_fixtures.h"
#include "players/message_expiry.h"
#include "players/release.h"
#include "players/team_departure.h"

namespace grmaint::playersTest {
namespace {

// A removed player's record stays in its place as blanks, so the players after it keep their
// record numbers.
const std::string blankPlayer = blanks(playerRecord::recordLength);
const std::string blankWho = blanks(whoRecord::recordLength);
// A removed player's state record: fields 1 to 19 blank, field 20 as it was.
std::string blankState(char last) { return blanks(stateRecord::recordLength - 1) + last; }

// Writes, in order, only those to the files a removal touches.
std::vector<std::string> removalWrites(const test::TestPlatform& platform) {
  // Keeps the order of the writes, since the tests compare the whole list and not just which names
  // occur.
  std::vector<std::string> result;
  for (const std::string& name : writes(platform)) {
    // The message expiry at the end of the pass may write GAB.GRD too, which is no part of a
    // removal.
    if (name != "GAB.GRD") result.push_back(name);
  }
  return result;
}

// Marking follows no full date check: month 00 and letters are marked, but month 13 is left as it
// is, neither marked nor removed.
TEST(PlayerPassTest, FieldWithoutADateBecomesUnknown) {
  const struct {
    const char* name;
    std::string lastDate;
    bool marked;
  } cases[] = {
      {"blanks", "", true},
      {"NUL bytes", nul(10), true},
      {"already Unknown", "Unknown", true},
      {"month 00", "00-05-1991", true},
      {"letters", "ab-05-1991", true},
      {"today", "04-10-1991", false},
      {"yesterday", "04-09-1991", false},
      {"month 13", "13-01-1991", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    const std::string before = playerRec("Alice", c.lastDate);
    game.write("SAILORS.GRD", before);
    EXPECT_EQ(playerPass(game.state()), PassOutcome::continueRun);
    EXPECT_EQ(game.read("SAILORS.GRD"), c.marked ? playerRec("Alice", "Unknown") : before);
    // A field that already says Unknown is written again with the same bytes, so the file contents
    // can't show it. Only the operation log tells a rewrite from no write.
    EXPECT_EQ(touched(game.platform(), Operation::write, "SAILORS.GRD"), c.marked);
    EXPECT_FALSE(game.exists("TEAM.GRD"));
  }
}

// Thirty days away is still allowed and the thirty-first removes. From 05-01 to 05-31 is 30 days,
// so the player stays; on 06-01 it is 31 and the player goes. Across the year's end, 12-31-1990 to
// 01-30-1991 is 30 days and 12-30-1990 is 31. A last date in the future, 05-01-1991 seen from
// 04-10-1991, keeps the player.
TEST(PlayerPassTest, RemovedOnlyAfterMoreThanThirtyDays) {
  const struct {
    int month, day, year;  // today
    const char* lastDate;
    bool removed;
  } cases[] = {
      {5, 31, 1991, "05-01-1991", false}, {6, 1, 1991, "05-01-1991", true},
      {4, 10, 1991, "03-10-1991", true},  {4, 10, 1991, "03-11-1991", false},
      {4, 10, 1991, "03-05-1991", true},  {4, 10, 1991, "02-10-1991", true},
      {4, 10, 1991, "04-10-1990", true},  {1, 30, 1991, "12-31-1990", false},
      {1, 30, 1991, "12-30-1990", true},  {4, 10, 1991, "05-01-1991", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lastDate) + " on " + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    GameDir game;
    // The date is set before the pass runs, since each case counts its days from its own today.
    game.platform().setDate(c.month, c.day, c.year);
    // Player 2 stays active so that the game is never wiped.
    const std::string today = playerRec(
        "Bob", std::string(c.month < 10 ? "0" : "") + std::to_string(c.month) + "-" +
                   (c.day < 10 ? "0" : "") + std::to_string(c.day) + "-" + std::to_string(c.year));
    const std::string players = playerRec("Alice", c.lastDate) + today;
    const std::string states = stateRec("0305") + stateRec("0406");
    const std::string who = whoRec("0305") + whoRec("0406");
    game.write("SAILORS.GRD", players);
    game.write("GREEF.GRD", states);
    game.write("WHO.GRD", who);
    EXPECT_EQ(playerPass(game.state()), PassOutcome::continueRun);
    if (c.removed) {
      EXPECT_EQ(game.read("SAILORS.GRD"), blankPlayer + today);
      // Only the last byte survives in the state record; '9' is what stateRec puts there when the
      // test names no other.
      EXPECT_EQ(game.read("GREEF.GRD"), blankState('9') + stateRec("0406"));
      EXPECT_EQ(game.read("WHO.GRD"), blankWho + whoRec("0406"));
    } else {
      EXPECT_EQ(game.read("SAILORS.GRD"), players);
      EXPECT_EQ(game.read("GREEF.GRD"), states);
      EXPECT_EQ(game.read("WHO.GRD"), who);
      // Equal bytes would also result from writing a record back unchanged, so the log must show
      // that nothing was written at all.
      EXPECT_TRUE(writes(game.platform()).empty());
    }
  }
}

// Only the exact flag "1" sends a removal to the team file; blank, "2" and the letter l count as
// no team. Bob is removed here while Alice, whose own flag is "1", stays, so the flag that matters
// is that of the removed player.
TEST(PlayerPassTest, TeamFileIsLeftAloneUnlessTheTeamFlagIsOne) {
  for (const char* flag : {"0", "", "2", "l"}) {
    SCOPED_TRACE(std::string("flag '") + flag + "'");
    GameDir game;
    game.write("SAILORS.GRD", playerRec("Alice", "04-10-1991") + playerRec("Bob", "03-01-1991") +
                                  playerRec("Cara", "04-09-1991"));
    game.write("GREEF.GRD", stateRec("0101", "1", "", "1", "a") +
                                stateRec("0202", flag, "", "1", "b") +
                                stateRec("0303", "0", "", "", "c"));
    game.write("WHO.GRD", whoRec("0101", "Alice") + whoRec("0202", "Bob") + whoRec("0303", "Cara"));
    // Bob is player 2 and listed in the second slot, so a wrong visit to the team file would
    // change that slot and his 200.
    const std::string team = teamRec("Reefers", "Alpha", "01020000", "100", "200");
    game.write("TEAM.GRD", team);
    playerPass(game.state());
    EXPECT_EQ(game.read("SAILORS.GRD"),
              playerRec("Alice", "04-10-1991") + blankPlayer + playerRec("Cara", "04-09-1991"));
    EXPECT_EQ(game.read("GREEF.GRD"), stateRec("0101", "1", "", "1", "a") + blankState('b') +
                                          stateRec("0303", "0", "", "", "c"));
    EXPECT_EQ(game.read("WHO.GRD"), whoRec("0101", "Alice") + blankWho + whoRec("0303", "Cara"));
    EXPECT_EQ(game.read("TEAM.GRD"), team);
    // The file may not even be opened, which a comparison of its bytes alone would miss.
    EXPECT_FALSE(touched(game.platform(), Operation::open, "TEAM.GRD"));
    // The player record goes last, so until the other files are written it still holds the player
    // and the old date.
    EXPECT_EQ(removalWrites(game.platform()),
              (std::vector<std::string>{"GREEF.GRD", "WHO.GRD", "SAILORS.GRD"}));
  }
}

// With flag "1" the team is dealt with before the state record is blanked, because the team number
// stands in that state record.
TEST(PlayerPassTest, TeamRecordIsWrittenFirstForTeamFlagOne) {
  GameDir game;
  game.write("SAILORS.GRD", playerRec("Alice", "04-10-1991") + playerRec("Bob", "03-01-1991"));
  game.write("GREEF.GRD", stateRec("0101", "1", "", "1") + stateRec("0202", "1", "", "1", "b"));
  game.write("WHO.GRD", whoRec("0101") + whoRec("0202"));
  game.write("TEAM.GRD", teamRec("Reefers", "Alpha", "01020000", "100", "200"));
  playerPass(game.state());
  EXPECT_EQ(removalWrites(game.platform()),
            (std::vector<std::string>{"TEAM.GRD", "GREEF.GRD", "WHO.GRD", "SAILORS.GRD"}));
  // Slot 2 goes from 02 to 00 and its amount from 200 to 0. Alice is still listed, so the team
  // keeps its names and her 100; the two amounts that were blank come back as "0".
  EXPECT_EQ(game.read("TEAM.GRD"), teamRec("Reefers", "Alpha", "01000000", "100", "0", "0", "0"));
  EXPECT_EQ(game.read("GREEF.GRD"), stateRec("0101", "1", "", "1") + blankState('b'));
}

// Removals at records 1 and 3 surround a player who is only marked. This shows that work on the
// other files during a removal doesn't make the loop lose its place or skip a record.
TEST(PlayerPassTest, EveryPlayerIsVisitedAfterARemoval) {
  GameDir game;
  game.write("SAILORS.GRD", playerRec("Alice", "03-01-1991") + playerRec("Bob", "") +
                                playerRec("Cara", "02-01-1991"));
  game.write("GREEF.GRD", stateRec("0101") + stateRec("0202") + stateRec("0303", "0", "", "", "c"));
  game.write("WHO.GRD", whoRec("0101") + whoRec("0202") + whoRec("0303"));
  EXPECT_EQ(playerPass(game.state()), PassOutcome::continueRun);
  EXPECT_EQ(game.read("SAILORS.GRD"), blankPlayer + playerRec("Bob", "Unknown") + blankPlayer);
  EXPECT_EQ(game.read("GREEF.GRD"), blankState('9') + stateRec("0202") + blankState('c'));
  EXPECT_EQ(game.read("WHO.GRD"), blankWho + whoRec("0202") + blankWho);
  EXPECT_EQ(game.platform().openFiles(), 0);
}

// Player 3 is removed though the state file holds one record and the who file doesn't exist.
// Writing record 3 extends both, and the records skipped over are NUL bytes until the release
// visits them.
TEST(PlayerPassTest, ShortStateAndWhoFilesGrowWithARemoval) {
  GameDir game;
  game.write("SAILORS.GRD", playerRec("Alice", "04-10-1991") + playerRec("Bob", "04-10-1991") +
                                playerRec("Cara", "03-01-1991"));
  game.write("GREEF.GRD", stateRec("0305"));
  game.write("TEAM.GRD", teamRec("Reefers", "Alpha", "03000000"));
  EXPECT_EQ(playerPass(game.state()), PassOutcome::continueRun);
  EXPECT_EQ(game.read("SAILORS.GRD"),
            playerRec("Alice", "04-10-1991") + playerRec("Bob", "04-10-1991") + blankPlayer);
  // Record 3 is blanked with its NUL last byte; the release then gives record
  // 2, which lay past the end, a blank heldSince.
  EXPECT_EQ(game.read("GREEF.GRD"),
            stateRec("0305") + nul(41) + blanks(10) + nul(33) + blankState('\0'));
  EXPECT_EQ(game.read("WHO.GRD"), nul(2 * whoRecord::recordLength) + blankWho);
  // State record 3 lay past the end, so its team flag reads as NUL and not "1". The team file
  // therefore still lists player 03.
  EXPECT_EQ(game.read("TEAM.GRD"), teamRec("Reefers", "Alpha", "03000000"));
}

// With no player records the pass returns before the release and the message expiry, so even a
// message from January stays.
TEST(PlayerPassTest, EmptyOrMissingPlayerFileEndsThePassAtOnce) {
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "empty" : "missing");
    GameDir game;
    if (present) game.write("SAILORS.GRD", "");
    game.write("GAB.GRD", gabRec("AB", "01-01-1991"));
    EXPECT_EQ(playerPass(game.state()), PassOutcome::continueRun);
    // A missing player file exists afterwards, empty, because the pass has opened it.
    EXPECT_EQ(game.names(), (std::vector<std::string>{"GAB.GRD", "SAILORS.GRD"}));
    EXPECT_EQ(game.read("SAILORS.GRD"), "");
    EXPECT_EQ(game.read("GAB.GRD"), gabRec("AB", "01-01-1991"));
    for (const auto& op : game.platform().operations()) EXPECT_EQ(op.fileName, "SAILORS.GRD");
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

// The first two records, one with NUL bytes in its first field and one with a blank there, must
// not make the pass take the game for empty before it reaches Cara.
TEST(PlayerPassTest, PlayerInTheLastRecordKeepsTheGame) {
  GameDir game;
  game.write("SAILORS.GRD", record(playerRecord::widths, {nul(29), "x", "04-10-1991"}) +
                                playerRec("", "04-10-1991") + playerRec("Cara", "04-10-1991"));
  game.write("GAB.GRD", gabRec("AB", "01-01-1991") + gabRec("CD", "04-01-1991"));
  EXPECT_EQ(playerPass(game.state()), PassOutcome::continueRun);
  EXPECT_TRUE(game.exists("SAILORS.GRD"));
  // Phases 3 and 4 ran: the state file has a record per player and the old message is gone.
  EXPECT_EQ(game.read("GREEF.GRD").size(), 3 * stateRecord::recordLength);
  EXPECT_EQ(game.read("GAB.GRD"), blanks(gabRecord::recordLength) + gabRec("CD", "04-01-1991"));
}

// Each step must put back the label it found, so that a caller's later work runs under the
// caller's own label. The files give every step something to do: Bob has been away 40 days, is
// held since 04-01 and belongs to team 1, and the message is past its fourteen days.
TEST(PlayerPassTest, EachStepGivesTheCallersLabelBackOnReturn) {
  const struct {
    const char* name;
    void (*call)(RunState&);
  } steps[] = {
      {"playerPass", [](RunState& run) { playerPass(run); }},
      {"leaveTeam",
       [](RunState& run) {
         // When called directly, leaveTeam needs the team fields filled in first; in a pass they
         // come from the player's state record.
         run.workFields[stateRecord::teamFlagField] = "1";
         run.workFields[stateRecord::teamNumberField] = "1 ";
         leaveTeam(run, 2);
       }},
      {"releaseHeldPlayers", [](RunState& run) { releaseHeldPlayers(run, 2); }},
      {"expireMessages", [](RunState& run) { expireMessages(run); }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    GameDir game;
    game.write("SAILORS.GRD", playerRec("Alice", "04-10-1991") + playerRec("Bob", "03-01-1991"));
    game.write("GREEF.GRD", stateRec("0101") + stateRec("0910", "1", "04-01-1991", "1"));
    game.write("TEAM.GRD", teamRec("Reefers", "Alpha", "01020000"));
    game.write("GAB.GRD", gabRec("AB", "03-01-1991"));
    RunState& run = game.state();
    run.currentStep = stepLabel::recordDay;
    s.call(run);
    EXPECT_EQ(run.currentStep, stepLabel::recordDay);
  }
}

}  // namespace
}  // namespace grmaint::playersTest
