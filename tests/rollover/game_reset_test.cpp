/*
 * Checks what a season start leaves in a game's files when resetGameFiles runs, and which places
 * randomGridPosition hands out. The tests write records into a GameDir, script the random
 * fractions, make the call and compare whole files, the recorded file operations or the step label
 * in the RunState. Fractions have to be scripted before the call, because the reset draws a place
 * for each state record and the expected bytes depend on them. Failure tests add a fault first,
 * some of them after a dry run that finds the operation to hit.
 */
#include "rollover/game_reset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "data/run_state.h"
#include "rollover/rollover_fixtures.h"

namespace grmaint::rolloverTest {
namespace {

using namespace std::string_literals;
using test::FaultRule;

// A fraction f becomes the whole part of f * 16, plus 1: 0.9375 * 16 is 15 and gives 16, while
// 0.0624999 * 16 stays below 1 and gives 1. The refused pair is 9, 10. Its neighbours 9, 9 and 9,
// 11 and 10, 10 pass on two draws, so both halves must match for a refusal. A refused pair is
// drawn again whole: 0.5, 0.5625, 0.1, 0.2 gives 2, 4 after four draws.
TEST(RandomGridPositionTest, WholePartOfSixteenthsNeverTheHoldingCell) {
  const struct {
    std::vector<double> fractions;
    int first, second;
    std::size_t draws;
  } cases[] = {
      {{0.0, 0.0}, 1, 1, 2},
      {{0.9999999, 0.9375}, 16, 16, 2},
      {{0.0624999, 0.0625}, 1, 2, 2},
      {{0.5, 0.5624999}, 9, 9, 2},
      {{0.5, 0.625}, 9, 11, 2},
      {{0.5625, 0.5625}, 10, 10, 2},
      {{0.5, 0.5625, 0.1, 0.2}, 2, 4, 4},
      {{0.5, 0.6, 0.5, 0.6, 0.5, 0.6, 0.99, 0.5}, 16, 9, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    GameDir game;
    game.platform().scriptRandom(c.fractions);
    RunState& run = game.state();
    // A known label goes in first, so that the last check can show that drawing a place leaves the
    // step label alone.
    run.currentStep = stepLabel::resetState;
    const GridPosition position = randomGridPosition(run);
    EXPECT_EQ(position.first, c.first);
    EXPECT_EQ(position.second, c.second);
    EXPECT_EQ(game.platform().randomDraws(), c.draws);
    EXPECT_EQ(run.currentStep, stepLabel::resetState);
  }
}

// Three players, a who file of two records and two teams.
void smallGame(GameDir& game) {
  // Field 7 of the third record holds the bytes 0x01 and 0xff, which the reset must carry over
  // unchanged. Two who records against three state records make the reset add the third one.
  game.write("GREEF.GRD", stateRec("0305", "GULL", "1", "1") + stateRec("0910", "TERN", "0", "") +
                              stateRec("1616",
                                       "\x01\xff"
                                       "x y",
                                       "1", "2"));
  // The name has to keep its leading blanks through the reset, while field 5 is taken as a number,
  // so " 5" comes back as "5".
  game.write("WHO.GRD", whoRec("0305", "Captain Ahab") + whoRec("0910", "  Ishmael  ", "7", " 5"));
  // The members text ends in 99xy, which the reset must keep as it stands while it clears the four
  // values of the record.
  game.write("TEAM.GRD", teamRec("The Gulls", "Harbour side", "0103000099xy", "100") +
                             teamRec("  Terns", "", "00020000", "123456789"));
}

// Pass 1 gets 0101, pass 2 1609, pass 3 draws 9 and 10, then 0911.
const std::vector<double> script{0.0, 0.0, 0.9999, 0.5, 0.5, 0.5625, 0.5, 0.625};

TEST(ResetGameFilesTest, SeasonStartInStateWhoAndTeamFiles) {
  GameDir game;
  smallGame(game);
  game.platform().scriptRandom(script);
  RunState& run = game.state();
  run.currentStep = stepLabel::rolloverCheck;
  resetGameFiles(run);
  EXPECT_EQ(run.currentStep, stepLabel::rolloverCheck);
  // Two draws each for passes 1 and 2 and four for pass 3, whose first pair is refused: 2 + 2 + 4.
  EXPECT_EQ(game.platform().randomDraws(), 8u);
  EXPECT_EQ(game.read("GREEF.GRD"), resetStateRec("0101", "GULL", "1", "1") +
                                        resetStateRec("1609", "TERN", "0", "") +
                                        resetStateRec("0911",
                                                      "\x01\xff"
                                                      "x y",
                                                      "1", "2"));
  // A who record takes the location of the state record at the same position, whatever location it
  // held before. The third had no record in the file, so it gets an empty name and zeros, but 100
  // in field 6 like the others.
  EXPECT_EQ(game.read("WHO.GRD"), resetWhoRec("0101", "Captain Ahab") +
                                      resetWhoRec("1609", "  Ishmael", "7", "5") +
                                      resetWhoRec("0911", "", "0", "0"));
  EXPECT_EQ(game.read("TEAM.GRD"), teamRec("The Gulls", "Harbour side", "0103000099xy") +
                                       teamRec("  Terns", "", "00020000"));
  // The channel is part of the run state and outlasts the call, so the reset has to hand it back
  // closed.
  EXPECT_FALSE(run.channel.isOpen());
  EXPECT_EQ(game.platform().openFiles(), 0);
}

// The state file sets the number of passes, two here, which use the first four fractions and give
// 0101 and 1609. Who records that are lacking are made with an empty name and zeros. One past the
// last state record, 0307 in the longer case, keeps its location and values. The optional tells a
// missing file from an empty one.
TEST(ResetGameFilesTest, WhoFileGrowsToTheStateFile) {
  const struct {
    const char* name;
    std::optional<std::string> who;
    std::string whoAfter;
  } cases[] = {
      {"missing", {}, resetWhoRec("0101", "", "0", "0") + resetWhoRec("1609", "", "0", "0")},
      {"empty", "", resetWhoRec("0101", "", "0", "0") + resetWhoRec("1609", "", "0", "0")},
      {"one record", whoRec("0305", "Ann"),
       resetWhoRec("0101", "Ann") + resetWhoRec("1609", "", "0", "0")},
      {"longer", whoRec("0305", "Ann") + whoRec("0306", "Bo") + whoRec("0307", "Cy"),
       resetWhoRec("0101", "Ann") + resetWhoRec("1609", "Bo") + whoRec("0307", "Cy")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.write("GREEF.GRD", stateRec("0305", "GULL", "1", "1") + stateRec("0306", "", "0", ""));
    if (c.who) game.write("WHO.GRD", *c.who);
    game.platform().scriptRandom(script);
    resetGameFiles(game.state());
    EXPECT_EQ(game.read("WHO.GRD"), c.whoAfter);
    EXPECT_EQ(game.read("GREEF.GRD"),
              resetStateRec("0101", "GULL", "1", "1") + resetStateRec("1609", "", "0", ""));
  }
}

// A who field 5 of ".5" is written cut to "0."; every later pass reads the who
// file again and finds 0 there.
TEST(ResetGameFilesTest, WhoFileIsReadAgainOnEveryPass) {
  // One state record means one pass, so no later pass takes up the "0." and it stays in the file.
  GameDir one;
  one.write("GREEF.GRD", stateRec("0305", "GULL", "1", "1"));
  one.write("WHO.GRD", whoRec("0305", "Ann", "3", ".5"));
  one.platform().scriptRandom(script);
  resetGameFiles(one.state());
  EXPECT_EQ(one.read("WHO.GRD"), resetWhoRec("0101", "Ann", "3", "0."));

  // Pass 1 writes both who records, so Bo's .5 is cut to "0." along with Ann's. Pass 2 then takes
  // both as 0 and writes "0".
  GameDir two;
  two.write("GREEF.GRD", stateRec("0305", "GULL", "1", "1") + stateRec("0306", "", "0", ""));
  two.write("WHO.GRD", whoRec("0305", "Ann", "3", ".5") + whoRec("0306", "Bo", "3", ".5"));
  two.platform().scriptRandom(script);
  resetGameFiles(two.state());
  EXPECT_EQ(two.read("WHO.GRD"),
            resetWhoRec("0101", "Ann", "3", "0") + resetWhoRec("1609", "Bo", "3", "0"));
}

// The first pass loads the state, team and who files, in that order, before
// its first write; every pass then writes the state record, the who records
// and the team records, each file opened once. Only the first pass reads
// (every later one finds what the one before wrote), and a file is written
// only where its bytes change: the team records on the first pass alone.
TEST(ResetGameFilesTest, PassesOpenReadAndWriteInTheirOrder) {
  // Loading the three files ahead of the first write is what lets a file that cannot be opened
  // stop the reset with nothing changed.
  const std::vector<std::string> loads{"open GREEF.GRD", "read GREEF.GRD", "close GREEF.GRD",
                                       "open TEAM.GRD",  "read TEAM.GRD",  "close TEAM.GRD",
                                       "open WHO.GRD",   "read WHO.GRD",   "close WHO.GRD"};
  // Lists the operations of one pass. The team file is opened and closed even when its bytes stay
  // the same, so the flag adds or leaves out just the write.
  const auto writes = [](bool teamWritten) {
    std::vector<std::string> ops{"open GREEF.GRD", "write GREEF.GRD", "close GREEF.GRD",
                                 "open WHO.GRD",   "write WHO.GRD",   "close WHO.GRD",
                                 "open TEAM.GRD"};
    if (teamWritten) ops.emplace_back("write TEAM.GRD");
    ops.emplace_back("close TEAM.GRD");
    return ops;
  };
  const struct {
    const char* name;
    std::string teams;
    bool firstPassWritesTeams;
  } cases[] = {
      {"member values to clear", teamRec("Gulls", "x", "01000000", "100"), true},
      {"member values already clear", teamRec("Gulls", "x", "01000000"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    smallGame(game);
    // Replaces the two teams of smallGame with one, whose values decide whether pass 1 has any
    // team bytes to change.
    game.write("TEAM.GRD", c.teams);
    game.platform().scriptRandom(script);
    resetGameFiles(game.state());
    std::vector<std::string> seen;
    // An open takes the file's length with it.
    for (const OperationRecord& record : game.platform().operations()) {
      if (record.operation == Operation::size) continue;
      seen.push_back(std::string(test::operationName(record.operation)) + " " + record.fileName);
    }
    // The count of the state records comes first.
    std::vector<std::string> expected{"open GREEF.GRD", "close GREEF.GRD"};
    expected.insert(expected.end(), loads.begin(), loads.end());
    // Three state records give three passes. With the 2 operations of the count and the 9 of the
    // load, the first case expects 2 + 9 + 9 + 8 + 8 = 36 and the second, without the team write,
    // 35.
    for (int pass = 1; pass <= 3; ++pass) {
      const std::vector<std::string> passWrites = writes(pass == 1 && c.firstPassWritesTeams);
      expected.insert(expected.end(), passWrites.begin(), passWrites.end());
    }
    EXPECT_EQ(seen, expected);
  }
}

// A first pass that cannot open a file stops before anything is written; one
// whose write fails leaves what the writes before it wrote: the state record
// first, then the who records, then the team records.
TEST(ResetGameFilesTest, AFailingFirstPassLeavesTheWritesBeforeIt) {
  enum class Fault { directory, notWritable, diskFull, diskFullHalfWritten };
  const std::string state = stateRec("0305", "GULL", "1", "1") + stateRec("0910", "TERN", "0", "");
  const std::string who = whoRec("0305", "Captain Ahab");
  const std::string teams = teamRec("The Gulls", "Harbour side", "0102000000", "100");
  // Pass 1 resets state record 1 and leaves record 2 to pass 2, which these runs do not reach.
  const std::string stateAfter =
      resetStateRec("0101", "GULL", "1", "1") + stateRec("0910", "TERN", "0", "");
  // There is one who record for two players, so pass 1 also writes a record for the second one:
  // its location is four NUL bytes and its field 6 is 00 until its own pass fills them. The s
  // suffix keeps those NULs, where a plain literal would end at the first.
  const std::string whoAfter =
      resetWhoRec("0101", "Captain Ahab") + resetWhoRec("\0\0\0\0"s, "", "0", "0", "00");
  // In the half-written case whoAfter is two records long, so half of it is one whole record, just
  // the length of the old who file. The old tail joined behind it is therefore empty, and the file
  // ends as the first reset record alone. The empty texts in the directory cases are not compared
  // with anything.
  const struct {
    const char* file;
    Fault fault;
    std::string stateAfter, whoAfter, teamsAfter;
    Label label;
  } cases[] = {
      {"GREEF.GRD", Fault::directory, "", who, teams, stepLabel::openState},
      {"TEAM.GRD", Fault::directory, state, who, "", stepLabel::openTeam},
      {"WHO.GRD", Fault::directory, state, "", teams, stepLabel::openWho},
      {"GREEF.GRD", Fault::notWritable, state, who, teams, stepLabel::openState},
      {"TEAM.GRD", Fault::notWritable, state, who, teams, stepLabel::openTeam},
      {"WHO.GRD", Fault::notWritable, state, who, teams, stepLabel::openWho},
      {"GREEF.GRD", Fault::diskFull, state, who, teams, stepLabel::resetState},
      {"WHO.GRD", Fault::diskFull, stateAfter, who, teams, stepLabel::resetWho},
      {"WHO.GRD", Fault::diskFullHalfWritten, stateAfter,
       whoAfter.substr(0, whoAfter.size() / 2) + who.substr(whoAfter.size() / 2), teams,
       stepLabel::resetWho},
      {"TEAM.GRD", Fault::diskFull, stateAfter, whoAfter, teams, stepLabel::resetTeams},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(static_cast<int>(c.fault)));
    GameDir game;
    game.write("GREEF.GRD", state);
    game.write("WHO.GRD", who);
    game.write("TEAM.GRD", teams);
    game.platform().scriptRandom(script);
    // A directory under the file's name makes the real open fail, so this case needs no fault in
    // the platform.
    if (c.fault == Fault::directory) {
      std::filesystem::remove(game.path() + "/" + c.file);
      std::filesystem::create_directory(game.path() + "/" + c.file);
    } else if (c.fault == Fault::notWritable) {
      game.platform().addFault({.operation = Operation::open,
                                .fileName = c.file,
                                .nth = {},
                                .persistent = false,
                                .code = FailureCode::permissionDenied,
                                .partial = false});
    } else {
      game.platform().addFault({.operation = Operation::write,
                                .fileName = c.file,
                                .nth = {},
                                .persistent = false,
                                .code = FailureCode::diskFull,
                                .partial = c.fault == Fault::diskFullHalfWritten});
    }
    RunState& run = game.state();
    // Starting from a label of another step shows that the one found after the failure was set by
    // the reset itself.
    run.currentStep = stepLabel::rolloverCheck;
    EXPECT_THROW(resetGameFiles(run), RunFailure);
    EXPECT_EQ(run.currentStep, c.label);
    for (const auto& [name, bytes] :
         {std::pair{"GREEF.GRD", c.stateAfter}, std::pair{"WHO.GRD", c.whoAfter},
          std::pair{"TEAM.GRD", c.teamsAfter}}) {
      SCOPED_TRACE(name);
      // The name is a plain char pointer, so the string_view makes this compare characters and not
      // addresses. A directory has no bytes to read, so the check is that it is still there as a
      // directory.
      if (name == std::string_view(c.file) && c.fault == Fault::directory) {
        EXPECT_TRUE(std::filesystem::is_directory(game.path() + "/" + name));
      } else {
        EXPECT_EQ(game.read(name), bytes);
      }
    }
  }
}

// What the passes share and leave unwritten, the files end as one read and
// one rewrite of every file on every pass leave them (the expected records of
// the first test, reached by another road): a who record that its own pass
// or another changes, records that only grow the file, a partial team
// record at the end.
TEST(ResetGameFilesTest, FilesEndAsWhenEveryPassReadAndWroteThemWhole) {
  // In the first case the .5 of Ann and Bo goes to "0." in pass 1 and to "0" in pass 2, and a
  // third who record is added. In the second, the 50 bytes of a team record come back filled up to
  // a full record. In the third, a NUL as first byte makes the whole field count as empty, so the
  // "ulls" behind it is dropped. That NUL needs the s suffix, since a plain "\0" would add
  // nothing.
  const struct {
    const char* name;
    std::string state, who, teams;
    std::string whoAfter, teamsAfter;
  } cases[] = {
      {"a who number written cut and read again",
       stateRec("0305", "GULL", "1", "1") + stateRec("0306", "", "0", "") +
           stateRec("0307", "", "0", ""),
       whoRec("0305", "Ann", "3", ".5") + whoRec("0306", "Bo", "3", ".5"),
       teamRec("Gulls", "x", "01000000", "5"),
       resetWhoRec("0101", "Ann", "3", "0") + resetWhoRec("1609", "Bo", "3", "0") +
           resetWhoRec("0911", "", "0", "0"),
       teamRec("Gulls", "x", "01000000")},
      {"a partial team record at the end",
       stateRec("0305", "GULL", "1", "1") + stateRec("0306", "", "0", ""), "",
       teamRec("Gulls", "x", "01000000", "5") + teamRec("Terns", "y", "02").substr(0, 50),
       resetWhoRec("0101", "", "0", "0") + resetWhoRec("1609", "", "0", "0"),
       teamRec("Gulls", "x", "01000000") + teamRec("Terns", "y", "02")},
      {"a team field that starts with NUL", stateRec("0305", "GULL", "1", "1"),
       whoRec("0305", "Ann"), "\0"s + teamRec("Gulls", "x", "01000000").substr(1),
       resetWhoRec("0101", "Ann"), teamRec("", "x", "01000000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.write("GREEF.GRD", c.state);
    game.write("WHO.GRD", c.who);
    game.write("TEAM.GRD", c.teams);
    game.platform().scriptRandom(script);
    resetGameFiles(game.state());
    EXPECT_EQ(game.read("WHO.GRD"), c.whoAfter);
    EXPECT_EQ(game.read("TEAM.GRD"), c.teamsAfter);
  }
}

// Passes are counted from the state file, so without a state record there is no draw and the other
// files keep their bytes, even the team value 5 that a pass would clear. Forty bytes count as no
// record and stay as they are. With one state record and an empty team file the pass still runs,
// on two draws, and adds no team record.
TEST(ResetGameFilesTest, EmptyFilesStayEmpty) {
  const struct {
    const char* name;
    std::string state;
    std::string team;
    std::string stateAfter;
    std::size_t draws;
  } cases[] = {
      {"empty state file", "", teamRec("Gulls", "x", "01000000", "5"), "", 0},
      {"less than half a state record", std::string(40, 's'), teamRec("Gulls", "x", "01000000"),
       std::string(40, 's'), 0},
      {"empty team file", stateRec("0305", "GULL", "0", ""), "",
       resetStateRec("0101", "GULL", "0", ""), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.write("GREEF.GRD", c.state);
    game.write("TEAM.GRD", c.team);
    const std::string who = whoRec("0305", "Ann");
    game.write("WHO.GRD", who);
    game.platform().scriptRandom(script);
    resetGameFiles(game.state());
    EXPECT_EQ(game.platform().randomDraws(), c.draws);
    EXPECT_EQ(game.read("GREEF.GRD"), c.stateAfter);
    EXPECT_EQ(game.read("TEAM.GRD"), c.team);
    // Zero draws means that no pass ran, and then the who file must be what the test wrote.
    EXPECT_EQ(game.read("WHO.GRD"), c.draws == 0 ? who : resetWhoRec("0101", "Ann"));
  }
}

// The count of the state records opens GREEF.GRD and so creates it when it is missing. A count of
// zero ends the reset before the load, which is why no TEAM.GRD or WHO.GRD appears beside it.
TEST(ResetGameFilesTest, MissingStateFileIsCreatedEmptyAndNothingElseHappens) {
  GameDir game;
  resetGameFiles(game.state());
  EXPECT_EQ(game.names(), std::vector<std::string>{"GREEF.GRD"});
  EXPECT_EQ(game.read("GREEF.GRD"), "");
}

// A failure in pass 2 leaves what pass 1 wrote: who record 2 still carries the
// values loaded for it, written as the reset writes every who record.
TEST(ResetGameFilesTest, WhoRecordsAheadOfTheirPassCarryTheirLoadedValues) {
  // Field 6 is taken as a number, rounded to a whole one and written with at least two characters:
  // 2.6 becomes 03, 055 becomes 55, and an empty field or "ab" counts as 0 and becomes 00. The
  // values 131, 999 and -5 come back as they were, so no range is imposed on them here.
  const struct {
    const char* field6;
    const char* written;
  } cases[] = {
      {"5", "05"},  {"055", "55"},  {"130", "130"}, {"2.6", "03"}, {"", "00"},
      {"ab", "00"}, {"131", "131"}, {"999", "999"}, {"-5", "-5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field6);
    // Both games are set up by this one function, because a position found in the dry run fits the
    // second run only if the two do the same operations in the same order.
    auto setUp = [&](GameDir& game) {
      game.write("GREEF.GRD", stateRec("0305", "GULL", "1", "1") + stateRec("0306", "", "0", "") +
                                  stateRec("0307", "", "0", ""));
      game.write("WHO.GRD", whoRec("0305", "Ann") + whoRec("0306", "Bo", "1", "22", c.field6));
      game.platform().scriptRandom(script);
    };
    GameDir dryRun;
    setUp(dryRun);
    resetGameFiles(dryRun.state());
    // A pass writes the state record first, so the second write to GREEF.GRD is where pass 2
    // begins, and a failure there leaves the who file as pass 1 wrote it. The number is a position
    // among the operations on all files, not among the writes to this one.
    const long secondStateWrite =
        nthOperation(dryRun.platform().operations(), Operation::write, "GREEF.GRD", 2);

    GameDir game;
    setUp(game);
    game.platform().addFault({Operation::write, std::string("GREEF.GRD"), secondStateWrite});
    EXPECT_THROW(resetGameFiles(game.state()), RunFailure);
    // Record 1 has had its pass and carries 0101, record 2 still has its old location 0306, and
    // record 3, which the file lacked, has no location yet.
    EXPECT_EQ(game.read("WHO.GRD"), resetWhoRec("0101", "Ann") +
                                        resetWhoRec("0306", "Bo", "1", "22", c.written) +
                                        resetWhoRec("\0\0\0\0"s, "", "0", "0", "00"));
  }
}

// An occurrence counts one kind of operation on one file over the whole reset. GREEF.GRD is opened
// once for the count, once for the load and once in each pass, so its third open belongs to pass 1
// and its fourth close to pass 2. A close after a load or in a pass carries the label of the step
// that follows: the second close of GREEF.GRD reports tablesTeams, because the label moves on
// before the file is closed.
TEST(ResetGameFilesTest, FailuresCarryTheLabelOfTheirStep) {
  const struct {
    Operation operation;
    const char* file;
    int occurrence;
    Label label;
  } cases[] = {
      {Operation::open, "GREEF.GRD", 1, stepLabel::openState},
      {Operation::close, "GREEF.GRD", 1, stepLabel::resetState},
      {Operation::read, "GREEF.GRD", 1, stepLabel::tablesState},
      {Operation::close, "GREEF.GRD", 2, stepLabel::tablesTeams},
      {Operation::open, "TEAM.GRD", 1, stepLabel::openTeam},
      {Operation::read, "TEAM.GRD", 1, stepLabel::tablesTeams},
      {Operation::close, "TEAM.GRD", 1, stepLabel::tablesWho},
      {Operation::open, "WHO.GRD", 1, stepLabel::openWho},
      {Operation::read, "WHO.GRD", 1, stepLabel::tablesWho},
      {Operation::close, "WHO.GRD", 1, stepLabel::tablesClose},
      {Operation::open, "GREEF.GRD", 3, stepLabel::openState},
      {Operation::write, "GREEF.GRD", 1, stepLabel::resetState},
      {Operation::close, "GREEF.GRD", 3, stepLabel::resetWho},
      {Operation::write, "WHO.GRD", 1, stepLabel::resetWho},
      {Operation::close, "WHO.GRD", 2, stepLabel::resetTeams},
      {Operation::write, "TEAM.GRD", 1, stepLabel::resetTeams},
      {Operation::close, "TEAM.GRD", 2, stepLabel::nextSeason},
      {Operation::close, "TEAM.GRD", 3, stepLabel::nextSeason},
      {Operation::write, "GREEF.GRD", 2, stepLabel::resetState},
      {Operation::close, "GREEF.GRD", 4, stepLabel::resetWho},
      {Operation::write, "WHO.GRD", 3, stepLabel::resetWho},
      {Operation::close, "WHO.GRD", 4, stepLabel::resetTeams},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(test::operationName(c.operation)) + " " + c.file + " " +
                 std::to_string(c.occurrence));
    // The run without a fault turns the occurrence on one file into a position in the whole list
    // of operations. It needs the same records and fractions as the run below, or the position
    // would point at another operation.
    GameDir dryRun;
    smallGame(dryRun);
    dryRun.platform().scriptRandom(script);
    resetGameFiles(dryRun.state());
    const long nth =
        nthOperation(dryRun.platform().operations(), c.operation, c.file, c.occurrence);

    GameDir game;
    smallGame(game);
    game.platform().scriptRandom(script);
    game.platform().addFault({c.operation, std::string(c.file), nth});
    RunState& run = game.state();
    run.currentStep = stepLabel::rolloverCheck;
    EXPECT_THROW(resetGameFiles(run), RunFailure);
    EXPECT_EQ(run.currentStep, c.label);
  }
}

// The reset takes 48 players and 12 teams, and one more of either fails with outOfRange. Too many
// players are found under resetState and too many teams while the team file is loaded, both before
// the first write, so the state and team files keep their bytes.
TEST(ResetGameFilesTest, TablesBoundTheGame) {
  const struct {
    const char* name;
    std::size_t players;
    std::size_t teams;
    std::optional<Label> failureLabel;
  } cases[] = {
      {"48 players, 12 teams", 48, 12, {}},
      {"49 players", 49, 1, stepLabel::resetState},
      {"13 teams", 1, 13, stepLabel::tablesTeams},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    const std::string state = repeat(stateRec("0305", "GULL", "1", "1"), c.players);
    const std::string team = repeat(teamRec("Gulls", "x", "01000000", "5"), c.teams);
    game.write("GREEF.GRD", state);
    game.write("TEAM.GRD", team);
    RunState& run = game.state();
    if (!c.failureLabel) {
      resetGameFiles(run);
      // No fractions are scripted in this test, so the places drawn are not known and the who
      // file, made from nothing, is checked by its size alone.
      EXPECT_EQ(game.read("WHO.GRD").size(), c.players * whoRecord::recordLength);
      EXPECT_EQ(game.read("TEAM.GRD"), repeat(teamRec("Gulls", "x", "01000000"), c.teams));
      continue;
    }
    // Catching the failure by hand gives access to its code, which EXPECT_THROW would not.
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
      resetGameFiles(run);
      ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::outOfRange);
      EXPECT_EQ(run.currentStep, *c.failureLabel);
    }
    EXPECT_EQ(game.read("GREEF.GRD"), state);
    EXPECT_EQ(game.read("TEAM.GRD"), team);
    // A missing who file and an empty one are both accepted. Bytes in it would mean that a write
    // came before the limit was checked.
    EXPECT_FALSE(game.exists("WHO.GRD") && !game.read("WHO.GRD").empty());
  }
}

}  // namespace
}  // namespace grmaint::rolloverTest
