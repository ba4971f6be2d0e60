/*
 * Exercises loadTables, which reads the state record numbered run.currentRecord into workFields,
 * then the team file into teamTable, then the who file into whoTable, one file after another
 * through run.channel. The number of who entries follows the count of state records, not the
 * length of the who file. A typical test writes the three files, plants marker values in the
 * tables, loads, and then checks both what was filled and what was left alone. run.currentStep is
 * watched as well: a successful load gives back the caller's label, while a failed one leaves the
 * label of the step that failed.
 */
#include "data/tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "data/run_state.h"
#include "data/state_file.h"
#include "data/table_loading.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "support/expected.h"
#include "support/game_dir.h"
#include "support/records.h"

namespace grmaint {
namespace {

using namespace std::string_literals;
using test::FaultRule;
using test::GameDir;
using test::Operation;
using test::record;
using test::repeat;

// The label of the caller: one that no step under test sets.
constexpr Label callerLabel = stepLabel::recordDay;

using test::failureOf;

// State records 1 to `count`, each with its number as its location.
std::string stateRecords(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    // The number is padded to two digits to keep the location four characters wide: record 9 gives
    // "0109" and record 10 gives "0110". This holds for counts up to 99; the tests go to 49.
    bytes += record(stateRecord::widths, {"01" + std::string(n < 10 ? "0" : "") + std::to_string(n),
                                          "1", "", "", "500"});
  }
  return bytes;
}

// The records are all alike, so tests that use them depend on how many there are, not on which one
// was read.
std::string teamRecords(int count) {
  return repeat(record(teamRecord::widths, {"Team", "", "00000000"}),
                static_cast<std::size_t>(count));
}

std::string whoRecords(int count) {
  return repeat(record(whoRecord::widths, {"0101", "Who"}), static_cast<std::size_t>(count));
}

// Marker entries with a value in every field, none of which the test records contain. An entry
// still equal to its marker after a load was not written, not even in part.
TeamEntry markedTeam() { return {"kept", "kept", "kept", {0, 1, 2, 3, 4}}; }
WhoEntry markedWho() { return {"kept", "kept", "kept", 1, 2, 3, "kept", "kept", "kept", 10, 11}; }

// Member values are compared from 1 to 4. Element 0 belongs to no member, so the leading 0 in the
// expected lists is only a placeholder.
void expectTeam(const TeamEntry& entry, const TeamEntry& expected) {
  EXPECT_EQ(entry.text1, expected.text1);
  EXPECT_EQ(entry.text2, expected.text2);
  EXPECT_EQ(entry.members, expected.members);
  for (std::size_t k = 1; k <= 4; ++k)
    EXPECT_EQ(entry.memberValues[k], expected.memberValues[k]) << k;
}

// Texts are compared exactly, so padding blanks and NUL bytes count: "ab" and "ab  " are different
// results.
void expectWho(const WhoEntry& entry, const WhoEntry& expected) {
  EXPECT_EQ(entry.location, expected.location);
  EXPECT_EQ(entry.field2, expected.field2);
  EXPECT_EQ(entry.field3, expected.field3);
  EXPECT_EQ(entry.field4, expected.field4);
  EXPECT_EQ(entry.field5, expected.field5);
  EXPECT_EQ(entry.field6, expected.field6);
  EXPECT_EQ(entry.field7, expected.field7);
  EXPECT_EQ(entry.field8, expected.field8);
  EXPECT_EQ(entry.field9, expected.field9);
  EXPECT_EQ(entry.field10, expected.field10);
  EXPECT_EQ(entry.field11, expected.field11);
}

TEST(LoadTablesTest, LoadsTheStateRecordEveryTeamAndEveryWhoRecord) {
  GameDir game;
  RunState& run = game.state();
  const std::string state = stateRecords(3);
  // The member values cover the number parsing: " 25" gives 25, an empty field 0, "7x" the leading
  // 7, and "+3" gives 3. The third field keeps its full width, so "00000000" is expected with four
  // blanks after it.
  const std::string teams =
      record(teamRecord::widths, {"Abc", "Reef Riders", "03000700    ", "100", " 25", "", "-7"}) +
      record(teamRecord::widths, {"  Lead", "x", "00000000", "1.5", "7x", "123456789", "+3"});
  // The second record holds bytes that are not text. Numeric fields starting with 0xFF load as 0,
  // even with a digit behind it, while text fields keep their 0xFF and NUL bytes.
  const std::string who =
      record(whoRecord::widths, {"0305", "Captain", "Mate", " ", "12", "300", "Third", "ab",
                                 "04-01-1991", "7", "987654321"}) +
      record(whoRecord::widths,
             {"0407", "\xff\xff", "x\0\0"s, "\xff", "\xff\x39", "", "", "\0\0"s, "", "", ""}) +
      record(whoRecord::widths, {"1616", "Last"});
  game.write("GREEF.GRD", state);
  game.write("TEAM.GRD", teams);
  game.write("WHO.GRD", who);
  // Markers stand one past the last entry each load should fill: two team records, and three who
  // entries for the three state records.
  run.teamTable[3] = markedTeam();
  run.whoTable[4] = markedWho();
  run.currentRecord = 2;
  run.currentStep = callerLabel;

  loadTables(run);

  EXPECT_EQ(run.currentStep, callerLabel);
  EXPECT_FALSE(run.channel.isOpen());
  EXPECT_EQ(game.platform().openFiles(), 0);
  // Joined in order, the work fields must give back the whole 84-byte record. Record 2 starts at
  // offset (2 - 1) * 84 = 84.
  std::string unpacked;
  for (std::size_t k = 1; k <= fieldCount; ++k) unpacked += run.workFields[k];
  EXPECT_EQ(unpacked, state.substr(84, 84));
  EXPECT_EQ(run.workFields[1], "0102");

  EXPECT_EQ(run.loadedTeamCount, 2);
  expectTeam(run.teamTable[1], {"Abc", "Reef Riders", "03000700    ", {0, 100, 25, 0, -7}});
  expectTeam(run.teamTable[2], {"  Lead", "x", "00000000    ", {0, 1.5, 7, 123456789, 3}});
  expectTeam(run.teamTable[3], markedTeam());

  expectWho(run.whoTable[1],
            {"0305", "Captain", "Mate", 0, 12, 300, "Third", "ab  ", "04-01-1991", 7, 987654321});
  expectWho(run.whoTable[2],
            {"0407", "\xff\xff", "x\0\0"s, 0, 0, 0, "", "\0\0  "s, std::string(10, ' '), 0, 0});
  expectWho(run.whoTable[3], {"1616", "Last", "", 0, 0, 0, "", "    ", std::string(10, ' '), 0, 0});
  expectWho(run.whoTable[4], markedWho());

  EXPECT_EQ(game.read("GREEF.GRD"), state);
  EXPECT_EQ(game.read("TEAM.GRD"), teams);
  EXPECT_EQ(game.read("WHO.GRD"), who);
}

// With no team records the earlier table and its count stay as they were, and the load still goes
// on to the who file.
TEST(LoadTablesTest, MissingOrEmptyTeamFileKeepsTheTeamTable) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "empty");
    GameDir game;
    RunState& run = game.state();
    game.write("GREEF.GRD", stateRecords(1));
    game.write("WHO.GRD", whoRecords(1));
    if (!missing) game.write("TEAM.GRD", "");
    run.teamTable[1] = markedTeam();
    run.loadedTeamCount = 4;
    run.currentRecord = 1;
    loadTables(run);
    EXPECT_EQ(game.read("TEAM.GRD"), "");
    expectTeam(run.teamTable[1], markedTeam());
    EXPECT_EQ(run.loadedTeamCount, 4);
    EXPECT_EQ(run.whoTable[1].field2, "Who");
  }
}

// Five state records ask for five who entries, but the file holds three. Entries 4 and 5 are
// filled from NUL bytes, entry 6 is not touched, and the file does not grow.
TEST(LoadTablesTest, WhoRecordsPastTheEndOfTheWhoFileLoadAsNul) {
  GameDir game;
  RunState& run = game.state();
  game.write("GREEF.GRD", stateRecords(5));
  game.write("WHO.GRD", whoRecords(3));
  for (RecordNumber p = 1; p <= 6; ++p) run.whoTable[p] = markedWho();
  run.currentRecord = 5;
  loadTables(run);
  EXPECT_EQ(run.whoTable[3].field2, "Who");
  // A field of NUL bytes loads differently by kind: location, field8 and field9 keep them at full
  // width, the other texts become empty, and the numbers become 0.
  const WhoEntry nul{std::string(4, '\0'),  "", "", 0, 0, 0, "", std::string(4, '\0'),
                     std::string(10, '\0'), 0,  0};
  expectWho(run.whoTable[4], nul);
  expectWho(run.whoTable[5], nul);
  expectWho(run.whoTable[6], markedWho());
  EXPECT_EQ(game.read("WHO.GRD"), whoRecords(3));
}

TEST(LoadTablesTest, EmptyFilesKeepWhatTheyWouldFill) {
  const struct {
    const char* what;
    int states;
    std::optional<int> whos;  // none: WHO.GRD missing
  } cases[] = {
      {"missing who file", 3, std::nullopt},
      {"empty who file", 3, 0},
      {"empty state file", 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir game;
    RunState& run = game.state();
    game.write("GREEF.GRD", stateRecords(c.states));
    if (c.whos) game.write("WHO.GRD", whoRecords(*c.whos));
    for (RecordNumber p = 1; p <= 3; ++p) run.whoTable[p] = markedWho();
    run.workFields.fill("kept");
    run.currentRecord = 1;
    loadTables(run);
    for (RecordNumber p = 1; p <= 3; ++p) expectWho(run.whoTable[p], markedWho());
    EXPECT_EQ(run.workFields[1], c.states > 0 ? "0101" : "kept");
    EXPECT_EQ(game.read("WHO.GRD"), whoRecords(c.whos.value_or(0)));
  }
}

// The largest counts that fit: 12 teams and 48 players. The last record of each file differs from
// the rest, which shows that the last entry was filled from its own record.
TEST(LoadTablesTest, FullTablesLoad) {
  GameDir game;
  RunState& run = game.state();
  game.write("GREEF.GRD", stateRecords(48));
  game.write("TEAM.GRD", teamRecords(11) + record(teamRecord::widths, {"Twelfth"}));
  game.write("WHO.GRD", whoRecords(47) + record(whoRecord::widths, {"1616"}));
  run.currentRecord = 48;
  loadTables(run);
  EXPECT_EQ(run.workFields[1], "0148");
  EXPECT_EQ(run.loadedTeamCount, 12);
  EXPECT_EQ(run.teamTable[12].text1, "Twelfth");
  EXPECT_EQ(run.whoTable[48].location, "1616");
}

// The limits are checked before the first entry is filled, so entry 1 keeps its marker. A
// remainder of 43 bytes after 12 teams already counts as a thirteenth. The who limit goes by the
// state count: 49 players fail with just one who record.
TEST(LoadTablesTest, FilesBeyondTheTablesEndTheRunAsOutOfRange) {
  const struct {
    const char* what;
    std::string teams;
    int states;
    int whos;
    Label label;
  } cases[] = {
      {"13 teams", teamRecords(13), 1, 1, stepLabel::tablesTeams},
      {"12 teams and more than half a record", teamRecords(12) + std::string(43, ' '), 1, 1,
       stepLabel::tablesTeams},
      {"49 players", teamRecords(1), 49, 1, stepLabel::tablesWho},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir game;
    RunState& run = game.state();
    game.write("GREEF.GRD", stateRecords(c.states));
    game.write("TEAM.GRD", c.teams);
    game.write("WHO.GRD", whoRecords(c.whos));
    run.teamTable[1] = markedTeam();
    run.whoTable[1] = markedWho();
    run.loadedTeamCount = 3;
    run.currentRecord = 1;
    run.currentStep = callerLabel;
    const auto failure = failureOf([&] { loadTables(run); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), FailureCode::outOfRange);
    EXPECT_EQ(run.currentStep, c.label);
    // In the 49 player case the team table has already been loaded when the who step fails, so its
    // markers are checked only when the team step is the one that failed.
    if (c.label == stepLabel::tablesTeams) {
      expectTeam(run.teamTable[1], markedTeam());
      EXPECT_EQ(run.loadedTeamCount, 3);
    }
    expectWho(run.whoTable[1], markedWho());
  }
}

// The limit of 48 applies only when who records are to be loaded. Without a who file the same 49
// players pass, and state record 49 can still be read.
TEST(LoadTablesTest, FortyNinePlayersWithoutWhoRecordsLoad) {
  GameDir game;
  RunState& run = game.state();
  game.write("GREEF.GRD", stateRecords(49));
  run.currentRecord = 49;
  loadTables(run);
  EXPECT_EQ(run.workFields[1], "0149");
}

// A failed close carries the label of the step that follows the reading: the state file's close
// fails under tablesTeams, the team file's under tablesWho, and the who file's under tablesClose.
// Moving a close or a label change in loadTables alters what is reported here.
TEST(LoadTablesTest, FailuresCarryTheLabelOfTheirStep) {
  const struct {
    const char* what;
    std::optional<Operation> operation;  // none: a directory in the file's place
    const char* file;
    FailureCode code;
    Label label;
  } cases[] = {
      {"state file a directory", std::nullopt, "GREEF.GRD", FailureCode::notAFile,
       stepLabel::openState},
      {"team file a directory", std::nullopt, "TEAM.GRD", FailureCode::notAFile,
       stepLabel::openTeam},
      {"who file a directory", std::nullopt, "WHO.GRD", FailureCode::notAFile, stepLabel::openWho},
      {"state record unreadable", Operation::read, "GREEF.GRD", FailureCode::ioError,
       stepLabel::tablesState},
      {"state file close", Operation::close, "GREEF.GRD", FailureCode::ioError,
       stepLabel::tablesTeams},
      {"team record unreadable", Operation::read, "TEAM.GRD", FailureCode::ioError,
       stepLabel::tablesTeams},
      {"team file close", Operation::close, "TEAM.GRD", FailureCode::ioError, stepLabel::tablesWho},
      {"who record unreadable", Operation::read, "WHO.GRD", FailureCode::ioError,
       stepLabel::tablesWho},
      {"who file close", Operation::close, "WHO.GRD", FailureCode::ioError, stepLabel::tablesClose},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir game;
    RunState& run = game.state();
    for (const char* name : {"GREEF.GRD", "TEAM.GRD", "WHO.GRD"}) {
      // For the directory cases the named file is left out, so that a directory can be created
      // under its name.
      if (c.operation || name != std::string(c.file)) game.write(name, std::string(84, ' '));
    }
    if (c.operation) {
      game.platform().addFault(FaultRule{*c.operation, c.file, {}, false, c.code});
    } else {
      std::filesystem::create_directory(game.path() + "/" + c.file);
    }
    run.currentRecord = 1;
    run.currentStep = callerLabel;
    const auto failure = failureOf([&] { loadTables(run); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), c.code);
    EXPECT_EQ(run.currentStep, c.label);
  }
}

TEST(TeamTableTest, TeamNumbersOutsideOneToTwelveAreOutOfRange) {
  GameDir game;
  RunState& run = game.state();
  game.write("TEAM.GRD", teamRecords(13));
  openTeamFile(run);
  EXPECT_EQ(run.teamCount, 13);
  run.currentStep = callerLabel;
  // Record 13 does exist in this file, so the refusal comes from the table's capacity and not from
  // the file's length.
  for (RecordNumber t : {RecordNumber{0}, RecordNumber{13}, RecordNumber{-1}, RecordNumber{99}}) {
    // loadTeamEntry takes its fields from the record the channel last read. Numbers below 1 name
    // no record, so they go to it without a read.
    if (t >= 1) run.channel.readRecord(t);
    const auto failure = failureOf([&] { loadTeamEntry(run, t); });
    ASSERT_TRUE(failure) << t;
    EXPECT_EQ(failure->code(), FailureCode::outOfRange) << t;
    // loadTeamEntry sets no label of its own, so its failure is reported under the caller's step.
    EXPECT_EQ(run.currentStep, callerLabel) << t;
  }
  run.channel.readRecord(12);
  loadTeamEntry(run, 12);
  EXPECT_EQ(run.teamTable[12].text1, "Team");
  run.channel.closeFile();
}

TEST(TeamTableTest, TablesHaveNoEntriesOutsideTheirCapacity) {
  GameDir game;
  RunState& run = game.state();
  // Both tables count from 1, so index 0 is refused just like the one past the end. The failure
  // comes from the indexing itself, before anything is assigned.
  for (RecordNumber index : {RecordNumber{0}, RecordNumber{13}}) {
    const auto failure = failureOf([&] { run.teamTable[index].text1 = "x"; });
    ASSERT_TRUE(failure) << index;
    EXPECT_EQ(failure->code(), FailureCode::outOfRange);
  }
  for (RecordNumber index : {RecordNumber{0}, RecordNumber{49}}) {
    const auto failure = failureOf([&] { run.whoTable[index].field2 = "x"; });
    ASSERT_TRUE(failure) << index;
    EXPECT_EQ(failure->code(), FailureCode::outOfRange);
  }
  // The highest valid indexes, 12 and 48, are still ordinary entries that can be written and read
  // back.
  run.teamTable[12].text1 = "twelve";
  run.whoTable[48].field2 = "forty-eight";
  EXPECT_EQ(run.teamTable[12].text1, "twelve");
  EXPECT_EQ(run.whoTable[48].field2, "forty-eight");
}

}  // namespace
}  // namespace grmaint
