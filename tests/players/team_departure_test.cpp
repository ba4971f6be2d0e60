/*
 * Checks leaveTeam, which takes the team number from the work fields and removes the given player
 * from that record of TEAM.GRD. It clears the player's slot and the amount that goes with it, or
 * empties the whole record when nobody else is listed. The tests compare the complete file, so
 * that neighbouring teams are covered too, and check that the work fields survive and that a bad
 * team number fails before the file is touched.
 */
#include "players/team_departure.h"

#include <gtest/gtest.h>

#include <string>

#include "data/run_state.h"
#include "pass_fixtures.h"

namespace grmaint::playersTest {
namespace {

// A neighbour that must come through unchanged, except in the case where it is itself the team
// being left.
const std::string otherTeam = teamRec("Gulls", "Beta", "05060000", "10", "20");
// An emptied record is not all blanks: the names are blank, but the slots hold zeros and each
// amount is "0".
const std::string emptiedTeam = teamRec("", "", "00000000", "0", "0", "0", "0");

// Calls leaveTeam for player `n` with a state record naming `teamNumber`.
void leave(GameDir& game, std::string_view teamNumber, RecordNumber n) {
  // The team fields must be set before the call, as leaveTeam gets only the player number as an
  // argument.
  RunState& run = game.state();
  run.workFields[stateRecord::teamFlagField] = "1";
  run.workFields[stateRecord::teamNumberField] = std::string(teamNumber);
  leaveTeam(run, n);
}

// Each record has four slots of two characters and an amount for each slot. Player 3 leaving
// 03070000 clears slot 1 and amount 1, and 07 keeps the team alive. All amounts are written back
// as plain numbers, so "  12" becomes "12", "1.50" becomes "1.5" and a blank becomes "0". With the
// player in two slots, 03000307 loses only the later one and its amount, yet the player's own
// remaining slot doesn't count as another member: 03000300 empties the record.
TEST(TeamDepartureTest, TeamRecordAfterTheLeave) {
  const struct {
    const char* name;
    std::string before;  // TEAM.GRD
    const char* teamNumber;
    RecordNumber player;
    std::string after;
  } cases[] = {
      {"another member stays",
       otherTeam + teamRec("Reefers", "Alpha", "03070000", "500", "123456789", "", "  12"), "2 ", 3,
       otherTeam + teamRec("Reefers", "Alpha", "00070000", "0", "123456789", "0", "12")},
      {"team number with a leading blank",
       otherTeam + teamRec("Reefers", "Alpha", "03070000", "500", "250"), " 2", 7,
       otherTeam + teamRec("Reefers", "Alpha", "03000000", "500", "0", "0", "0")},
      {"the last member leaves",
       otherTeam + teamRec("Reefers", "Alpha", "00000300", "1", "2", "3", "4"), "2 ", 3,
       otherTeam + emptiedTeam},
      {"player not listed, another member stays",
       otherTeam + teamRec("Reefers", "Alpha", "07000000", "  40", "", "", "1.50"), "2 ", 3,
       otherTeam + teamRec("Reefers", "Alpha", "07000000", "40", "0", "0", "1.5")},
      {"player not listed, nobody else", otherTeam + teamRec("Reefers", "Alpha", "00000000", "9"),
       "2 ", 3, otherTeam + emptiedTeam},
      {"player in two slots: the later one is cleared",
       otherTeam + teamRec("Reefers", "Alpha", "03000307", "1", "2", "3", "4"), "2 ", 3,
       otherTeam + teamRec("Reefers", "Alpha", "03000007", "1", "2", "0", "4")},
      {"player in two slots and nobody else",
       otherTeam + teamRec("Reefers", "Alpha", "03000300", "1", "2", "3", "4"), "2 ", 3,
       otherTeam + emptiedTeam},
      {"slot of two blanks is empty", otherTeam + teamRec("Reefers", "Alpha", "03  0000", "5"),
       "2 ", 3, otherTeam + emptiedTeam},
      {"slots of NUL bytes are empty",
       otherTeam + teamRec("Reefers", "Alpha", std::string("03") + nul(6), "5"), "2 ", 3,
       otherTeam + emptiedTeam},
      {"player in the fourth slot",
       otherTeam + teamRec("Reefers", "Alpha", "01020304", "1", "2", "3", "4"), "2 ", 4,
       otherTeam + teamRec("Reefers", "Alpha", "01020300", "1", "2", "3", "0")},
      {"characters after the slots are kept",
       otherTeam + teamRec("Reefers", "Alpha", "03070000abcd"), "2 ", 7,
       otherTeam + teamRec("Reefers", "Alpha", "03000000abcd", "0", "0", "0", "0")},
      {"text starting with NUL comes back blank",
       otherTeam + teamRec(std::string("\0junk", 5), "Alpha", "03070000"), "2 ", 3,
       otherTeam + teamRec("", "Alpha", "00070000", "0", "0", "0", "0")},
      {"first team of the file", otherTeam + teamRec("Reefers", "Alpha", "03070000"), "1 ", 5,
       teamRec("Gulls", "Beta", "00060000", "0", "20", "0", "0") +
           teamRec("Reefers", "Alpha", "03070000")},
      {"team one past the last record", otherTeam, "2 ", 3, otherTeam + emptiedTeam},
      {"team 12 far past the end", otherTeam, "12", 3,
       otherTeam + nul(10 * teamRecord::recordLength) + emptiedTeam},
      {"no team file at all", "", "1 ", 3, emptiedTeam},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    // An empty text stands for no file at all, not for an empty file; the call then creates it.
    if (!c.before.empty()) game.write("TEAM.GRD", c.before);
    leave(game, c.teamNumber, c.player);
    // For team 12 in a file of one record, records 2 to 11 come into being as ten records of NUL
    // bytes.
    EXPECT_EQ(game.read("TEAM.GRD"), c.after);
    // One write for every case, including those where the player isn't listed or the file has to
    // grow.
    EXPECT_EQ(writes(game.platform()), std::vector<std::string>{"TEAM.GRD"});
    EXPECT_EQ(game.platform().openFiles(), 0);
    EXPECT_FALSE(game.state().channel.isOpen());
  }
}

TEST(TeamDepartureTest, LeavesTheWorkFieldsAsTheyWere) {
  GameDir game;
  game.write("TEAM.GRD", teamRec("Reefers", "Alpha", "03070000"));
  RunState& run = game.state();
  // Every field gets its own text, so a field that was overwritten or swapped shows up in the
  // comparison.
  for (std::size_t k = 1; k <= fieldCount; ++k) run.workFields[k] = "w" + std::to_string(k);
  run.workFields[stateRecord::teamFlagField] = "1";
  run.workFields[stateRecord::teamNumberField] = "1 ";
  // Copied after the two team fields are set, so these must come back unchanged as well.
  const WorkFields before = run.workFields;
  leaveTeam(run, 3);
  EXPECT_EQ(run.workFields, before);
}

// The valid numbers are 1 to 12, so 0 and 13 are the nearest failures; blanks and letters fail in
// the same way as numbers out of range.
TEST(TeamDepartureTest, TeamNumberOutsideOneToTwelveFailsBeforeTheTeamFileIsOpened) {
  for (const char* teamNumber : {"0 ", "  ", "13", "99", "-1", "ab"}) {
    SCOPED_TRACE(teamNumber);
    GameDir game;
    game.write("TEAM.GRD", otherTeam);
    try {
      leave(game, teamNumber, 3);
      // Reached only if leaveTeam returns; without it a missing exception would skip the check of
      // the code unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::outOfRange);
    }
    EXPECT_EQ(game.state().currentStep, stepLabel::playerPass);
    // The number must be checked before the open, since an open can create the file and a write
    // past the end would grow it.
    EXPECT_FALSE(touched(game.platform(), Operation::open, "TEAM.GRD"));
    EXPECT_EQ(game.read("TEAM.GRD"), otherTeam);
  }
}

}  // namespace
}  // namespace grmaint::playersTest
