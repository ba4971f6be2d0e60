// Whole runs over small game directories: the player pass inside the run
// sequence, the wipe of an empty game, and failures reported with their labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "pass_fixtures.h"
#include "run/run_sequence.h"
#include "support/expected.h"

namespace grmaint::playersTest {
namespace {

namespace fs = std::filesystem;
using test::crlfLines;
using test::FaultRule;

using test::banner;
// Compared as an exact string, so the runs that use it rely on the fixture's date of 04-10-1991,
// the same day that errorRecord writes out.
const std::string closing = "                          Files Updated for 04-10-1991";
const std::string config = crlfLines({"NO", "06-01-1991"});

// The console text breaks lines with a bare newline, while errorRecord uses CRLF for the file.
// Code and label come in the same order in both.
std::string trapMessage(int code, int label) {
  return "\nProgram Error!...\n.................Program Aborted!\n\nError " + std::to_string(code) +
         " in line number " + std::to_string(label) +
         " \n\nPlease make note of error in GRMAINT.ERR and report it!\n\n";
}

// Tests compare this with the whole of GRMAINT.ERR, so a second record or a stray byte in the file
// fails them too.
std::string errorRecord(int code, int label) {
  return crlfLines({repeat("*", 51), "04-10-1991, 12:00:00: Error " + std::to_string(code) +
                                         " in line " + std::to_string(label) + " "});
}

// Fractions that give the ship roster the rows (1,13) to (14,13) without a redraw.
std::vector<double> rosterFractions() {
  // Each roster entry takes two fractions, row first and then 0.0 for column 13. Sixteenths are
  // exact in binary, so row 14 is 13 / 16 = 0.8125 with no rounding that could shift it to a
  // neighbouring row. The 14 rows differ, which is why no draw has to be repeated.
  std::vector<double> fractions;
  for (int row = 1; row <= 14; ++row) {
    fractions.push_back((row - 1) / 16.0);
    fractions.push_back(0.0);
  }
  return fractions;
}

std::string rosterFile() {
  // One amount for each roster row, looked up as row - 1, so the list and the loop bound of 14
  // must change together.
  const int amounts[] = {1000,  2000,  4000,  6000,  8000,  10000, 12000,
                         14000, 16000, 18000, 20000, 22000, 24000, 25000};
  std::string text;
  for (int row = 1; row <= 14; ++row) {
    text += std::to_string(row) + ",13," + std::to_string(amounts[row - 1]) + "\r\n";
  }
  return text;
}

// Four players: Alice stays, Bob has been away 40 days and leaves team 1,
// Cara is held since 04-01 and goes, Dan has no date.
void smallGame(GameDir& game, std::string_view bobsTeam = "1") {
  // The day before the run's date. A run that finds its own date here is refused, so this file has
  // to be older than 04-10-1991 for the pass to start.
  game.write("DATE.GRD", "04-09-1991\r\n");
  game.write("GRMAINT.CFG", config);
  // Bob's 40 days are the 30 left in March after the 1st plus 10 in April. Record position ties
  // the files together: the second record of SAILORS.GRD, GREEF.GRD and WHO.GRD is Bob's in each.
  game.write("SAILORS.GRD",
             records({playerRec("Alice", "04-09-1991"), playerRec("Bob", "03-01-1991"),
                      playerRec("Cara", "04-05-1991"), playerRec("Dan", "")}));
  game.write("GREEF.GRD", records({stateRec("0305", "1", "03-01-1991", "1", "a"),
                                   stateRec("0406", "1", "", bobsTeam, "b"),
                                   stateRec("0910", "0", "04-01-1991"), stateRec("1212")}));
  game.write("WHO.GRD", records({whoRec("0305", "Alice"), whoRec("0406", "Bob"),
                                 whoRec("0910", "Cara"), whoRec("1212", "Dan")}));
  // The eight digits are player numbers, two digits to a member: 01020000 is Alice and Bob,
  // 03000000 is Cara alone. Removing Bob must turn his 02 into 00 and leave Alice's 01 where it
  // is.
  game.write("TEAM.GRD", records({teamRec("Reefers", "Alpha", "01020000", "500", "250"),
                                  teamRec("Gulls", "Beta", "03000000", "75")}));
  // On 04-10-1991 these messages are 9, 21 and 1 days old, and the second is the one the run
  // erases.
  game.write("GAB.GRD", records({gabRec("AB", "04-01-1991"), gabRec("CD", "03-20-1991"),
                                 gabRec("", "04-09-1991")}));
}

// The full expected result of one fault-free run. The failure tests below start from the same
// smallGame, so a change to that game has to be carried through here and into their tables.
TEST(MaintenanceRunTest, SmallGameCheckedFileByFile) {
  GameDir game;
  smallGame(game);
  std::vector<double> fractions = rosterFractions();
  // The roster uses up its 28 fractions first. The next pair then decides where the released Cara
  // goes, and 0.25 and 0.75 give 0515, the location expected in both GREEF.GRD and WHO.GRD.
  fractions.insert(fractions.end(), {0.25, 0.75});
  game.platform().scriptRandom(fractions);
  EXPECT_EQ(game.run(), exitDone);
  EXPECT_EQ(game.platform().console(), banner + closing);
  // Exact list of names: GRMAINT.LOG and SHIPS.GRD are new, and a GRMAINT.ERR would show that
  // something had failed.
  EXPECT_EQ(game.names(), (std::vector<std::string>{"DATE.GRD", "GAB.GRD", "GREEF.GRD",
                                                    "GRMAINT.CFG", "GRMAINT.LOG", "SAILORS.GRD",
                                                    "SHIPS.GRD", "TEAM.GRD", "WHO.GRD"}));
  EXPECT_EQ(game.read("DATE.GRD"), "04-10-1991\r\n");
  // Bob removed from a team that keeps Alice, Cara released, one message erased.
  EXPECT_EQ(game.read("GRMAINT.LOG"),
            "04-10-1991 12:00:00 done players=4->3 removed=1 teams-emptied=0 released=1 erased=1 "
            "reset=no wiped=no undo=none ms=0\r\n");
  EXPECT_EQ(game.read("GRMAINT.CFG"), config);
  EXPECT_EQ(game.read("SHIPS.GRD"), rosterFile());
  // Bob's record is blanked in place and not cut out, so Cara and Dan keep their record positions
  // and the player numbers in TEAM.GRD stay right. Dan's empty date becomes Unknown, a text that
  // daysSince counts as 0 days.
  EXPECT_EQ(game.read("SAILORS.GRD"),
            records({playerRec("Alice", "04-09-1991"), blanks(68), playerRec("Cara", "04-05-1991"),
                     playerRec("Dan", "Unknown")}));
  // The last byte of Bob's state record outlives the blanking, hence 83 blanks and the b. Alice's
  // old date is cleared without moving her, while Cara, whose flag is 0, gets a new location as
  // well.
  EXPECT_EQ(game.read("GREEF.GRD"), records({stateRec("0305", "1", "", "1", "a"), blanks(83) + "b",
                                             stateRec("0515", "0", ""), stateRec("1212")}));
  EXPECT_EQ(game.read("WHO.GRD"), records({whoRec("0305", "Alice"), blanks(82),
                                           whoRec("0515", "Cara"), whoRec("1212", "Dan")}));
  // The team that lost Bob keeps its 500 but has its 250 set to 0. The Gulls lost nobody and must
  // come back unchanged.
  EXPECT_EQ(game.read("TEAM.GRD"),
            records({teamRec("Reefers", "Alpha", "01000000", "500", "0", "0", "0"),
                     teamRec("Gulls", "Beta", "03000000", "75")}));
  EXPECT_EQ(game.read("GAB.GRD"),
            records({gabRec("AB", "04-01-1991"), blanks(233), gabRec("", "04-09-1991")}));
  EXPECT_EQ(game.platform().openFiles(), 0);
}

// Builds the game in `game` after finding, on a run of the same game without
// faults, the operation number of the `occurrence`th `operation` on `file`.
// The number of the occurrence-th operation of a kind on a file in a fault-free
// run of the small game; an occurrence of -1 is the last one.
long operationNumber(Operation operation, const std::string& file, int occurrence) {
  // Runs a throwaway game and scans its operation list. The result is a position among all
  // operations of the run, counted from 1, and not a count for the one file. It fits only a game
  // that performs the same operations up to that point, so callers must build theirs with the
  // default smallGame too.
  GameDir dry;
  smallGame(dry);
  dry.run();
  const auto& ops = dry.platform().operations();
  int seen = 0;
  long last = 0;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].operation != operation || ops[i].fileName != file) continue;
    last = static_cast<long>(i) + 1;
    // An occurrence of -1 never equals the count, so the loop runs to the end and last is left at
    // the final match.
    if (++seen == occurrence) return last;
  }
  if (occurrence == -1 && last != 0) return last;
  ADD_FAILURE() << "no such operation";
  // ADD_FAILURE does not leave the function, so a value is still needed. Numbers start at 1, which
  // makes 0 no operation at all.
  return 0;
}

TEST(MaintenanceRunTest, FailureInThePassIsReportedWithItsLabel) {
  // The label tells which step the run had reached, not which file it touched: the first write to
  // GREEF.GRD fails under 14 and the second under 19. Moving a file operation to another step in
  // the run, or adding one before it, changes these rows.
  const struct {
    Operation operation;
    const char* file;
    int occurrence;
    FailureCode code;
    int label;
  } cases[] = {
      {Operation::open, "TEAM.GRD", 1, FailureCode::ioError, 1280},
      {Operation::read, "TEAM.GRD", 1, FailureCode::ioError, 10},
      {Operation::write, "TEAM.GRD", 1, FailureCode::diskFull, 12},
      {Operation::close, "TEAM.GRD", 1, FailureCode::ioError, 14},
      {Operation::write, "GREEF.GRD", 1, FailureCode::ioError, 14},
      {Operation::open, "WHO.GRD", 1, FailureCode::permissionDenied, 1300},
      {Operation::write, "WHO.GRD", 1, FailureCode::ioError, 15},
      {Operation::write, "SAILORS.GRD", 1, FailureCode::ioError, 16},
      {Operation::write, "SAILORS.GRD", 2, FailureCode::ioError, 10},
      {Operation::read, "SAILORS.GRD", -1, FailureCode::ioError, 16},  // the search for a player
      {Operation::read, "GREEF.GRD", 2, FailureCode::ioError, 17},
      {Operation::write, "GREEF.GRD", 2, FailureCode::ioError, 19},
      {Operation::write, "WHO.GRD", 2, FailureCode::diskFull, 19},
      {Operation::write, "GAB.GRD", 1, FailureCode::ioError, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(test::operationName(c.operation)) + " " + c.file + " #" +
                 std::to_string(c.occurrence));
    // The number is found on a separate game because the run changes its files; the faulty run
    // needs a fresh copy to reach the same operation.
    const long nth = operationNumber(c.operation, c.file, c.occurrence);
    GameDir game;
    smallGame(game);
    game.platform().addFault({c.operation, std::string(c.file), nth, false, c.code});
    EXPECT_EQ(game.run(), exitFailed);
    const int code = static_cast<int>(c.code);
    EXPECT_EQ(game.platform().consoleSinceClear(), trapMessage(code, c.label));
    EXPECT_EQ(game.read("GRMAINT.ERR"), errorRecord(code, c.label));
    // One diagnostics line, with the label's meaning, naming the file; the
    // next step under it.
    const std::string all = game.platform().errors();
    // Cuts off the first line with its newline. If there were no newline, npos + 1 wraps to 0,
    // errors would be empty and the checks below would fail.
    const std::string errors = all.substr(0, all.find('\n') + 1);
    EXPECT_EQ(all.substr(errors.size()), test::nextStepLines(game.path(), false));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The wording after the opening bracket is left open.
    EXPECT_EQ(errors.rfind("grmaint: error " + std::to_string(code) + " (", 0), 0u) << errors;
    EXPECT_NE(errors.find(") at step " + std::to_string(c.label) + " ("), std::string::npos);
    EXPECT_EQ(
        errors.substr(errors.find("): ") + 3),
        std::string(c.file) + ": injected " + test::operationName(c.operation) + " failure\n");
  }
}

TEST(MaintenanceRunTest, WhoWriteFailureDuringARemovalLeavesWhatWasWritten) {
  GameDir game;
  smallGame(game);
  // With no operation number given, the first write to WHO.GRD already fails. That write belongs
  // to Bob's removal, hence label 15.
  game.platform().addFault(
      {Operation::write, std::string("WHO.GRD"), {}, false, FailureCode::ioError});
  EXPECT_EQ(game.run(), exitFailed);
  EXPECT_EQ(game.platform().console(), banner + trapMessage(5, 15));
  EXPECT_EQ(game.read("GRMAINT.ERR"), errorRecord(5, 15));
  // The removal writes team, state, who and player records in that order, and nothing is rolled
  // back. The first two have already lost Bob while the last two still hold him. The offsets pick
  // the member field of the first team and then the second record of each file, 84, 82 and 68
  // bytes long.
  EXPECT_EQ(game.read("TEAM.GRD").substr(36, 12), "01000000    ");
  EXPECT_EQ(game.read("GREEF.GRD").substr(84, 84), blanks(83) + "b");
  EXPECT_EQ(game.read("WHO.GRD").substr(82, 82), whoRec("0406", "Bob"));
  EXPECT_EQ(game.read("SAILORS.GRD").substr(68, 68), playerRec("Bob", "03-01-1991"));
  // The failed run had already put today's date in DATE.GRD, so a second attempt on the same day
  // is turned away.
  EXPECT_EQ(game.run(), exitRefused);
}

TEST(MaintenanceRunTest, TeamNumberOutOfRangeEndsTheRunBeforeAnyBlanking) {
  // The two values just outside the valid team numbers 1 to 12.
  for (const char* team : {"0", "13"}) {
    SCOPED_TRACE(team);
    GameDir game;
    smallGame(game, team);
    const std::string states = game.read("GREEF.GRD");
    const std::string teams = game.read("TEAM.GRD");
    EXPECT_EQ(game.run(), exitFailed);
    EXPECT_EQ(game.platform().consoleSinceClear(), trapMessage(6, 10));
    EXPECT_EQ(game.read("GRMAINT.ERR"), errorRecord(6, 10));
    // Bob is due for removal, but his team number is checked before the first write, so neither
    // file may differ from the copy taken before the run.
    EXPECT_EQ(game.read("GREEF.GRD"), states);
    EXPECT_EQ(game.read("TEAM.GRD"), teams);
  }
}

// A game whose only player has been away 40 days.
void lastPlayerLeaves(GameDir& game) {
  // Bob is the only member of his team as well, so one run covers both a team left empty and a
  // game left empty.
  game.write("DATE.GRD", "04-09-1991\r\n");
  game.write("GRMAINT.CFG", config);
  game.write("SAILORS.GRD", playerRec("Bob", "03-01-1991"));
  game.write("GREEF.GRD", stateRec("0406", "1", "", "1"));
  game.write("WHO.GRD", whoRec("0406"));
  game.write("TEAM.GRD", teamRec("Reefers", "Alpha", "01000000"));
  game.write("GAB.GRD", gabRec("AB", "04-09-1991"));
}

TEST(MaintenanceRunTest, LastPlayerLeavingWipesEveryGameFile) {
  GameDir game;
  lastPlayerLeaves(game);
  // From here on come files that test the edges of the *.GRD pattern: other extensions, .GRD in
  // the middle of a name, lower case, a directory and three links. Only regular files and links
  // whose names end in .GRD may go.
  game.write("GRMAINT.ERR", "old log\r\n");
  game.write("HELLO.TXT", "hello\r\n");
  game.write("NOTES.TXT", "notes");
  game.write("A.GRD.BAK", "backup");
  game.write("lower.grd", "lower");
  game.write("TARGET.DAT", "target");
  fs::create_directory(game.path() + "/X.GRD");
  game.write("X.GRD/INNER.GRD", "inner");
  fs::create_symlink("TARGET.DAT", game.path() + "/L.GRD");
  fs::create_directory_symlink("X.GRD", game.path() + "/D.GRD");
  fs::create_symlink("NOWHERE", game.path() + "/DANGLING.GRD");
  // The 250 ms step is what puts ms=250 in the history line; smallGame's run, which sets no such
  // clock, shows ms=0.
  game.platform().setMonotonic(std::chrono::milliseconds(1000), std::chrono::milliseconds(250));

  EXPECT_EQ(game.run(), exitDone);
  // A run that wipes the game stops without the closing text, so the banner stands alone.
  EXPECT_EQ(game.platform().console(), banner);
  EXPECT_EQ(game.names(), (std::vector<std::string>{"A.GRD.BAK", "GRMAINT.CFG", "GRMAINT.ERR",
                                                    "GRMAINT.LOG", "HELLO.TXT", "NOTES.TXT",
                                                    "TARGET.DAT", "X.GRD", "lower.grd"}));
  const std::string wipeLine =
      "04-10-1991 12:00:00 done players=1->0 removed=1 teams-emptied=1 released=0 erased=0 "
      "reset=no wiped=yes undo=none ms=250\r\n";
  EXPECT_EQ(game.read("GRMAINT.LOG"), wipeLine);
  // Deleting L.GRD and D.GRD must remove the links themselves and leave the file and the directory
  // they point to.
  EXPECT_EQ(game.read("TARGET.DAT"), "target");
  EXPECT_EQ(game.read("X.GRD/INNER.GRD"), "inner");
  EXPECT_EQ(game.read("GRMAINT.ERR"), "old log\r\n");
  EXPECT_EQ(game.read("GRMAINT.CFG"), config);
  EXPECT_EQ(game.platform().openFiles(), 0);
  // The console says nothing of the wipe; the operator's channel does.
  const std::string notice =
      "grmaint: no player is left: deleted 10 files (*.GRD); the next run starts a new game\n";
  // The ten are the six files of lastPlayerLeaves, the SHIPS.GRD made by the run, and the three
  // links. The directory X.GRD is not counted.
  EXPECT_EQ(game.platform().errors(), notice);
  // DATE.GRD is gone with the rest, so the program may run again today.
  EXPECT_EQ(game.run(), exitDone);
  // The error text adds up over both runs, so an equal string means the second run, which found no
  // player file to empty, gave no notice of its own.
  EXPECT_EQ(game.platform().errors(), notice);
  EXPECT_EQ(game.read("GRMAINT.LOG"),
            wipeLine +
                "04-10-1991 12:00:00 done players=0->0 removed=0 teams-emptied=0 released=0 "
                "erased=0 reset=no wiped=no undo=none ms=250\r\n");
}

TEST(MaintenanceRunTest, WipeMatchesNamesWithoutCaseWhereTheFileSystemDoes) {
  GameDir game;
  lastPlayerLeaves(game);
  game.write("lower.grd", "lower");
  game.write("Mixed.Grd", "mixed");
  game.write("NOTES.GRDX", "kept");
  // With case ignored, lower.grd and Mixed.Grd match and go. NOTES.GRDX stays, since the extension
  // has to match to its end.
  game.platform().setNamesIgnoreCase(true);
  EXPECT_EQ(game.run(), exitDone);
  EXPECT_EQ(game.names(), (std::vector<std::string>{"GRMAINT.CFG", "GRMAINT.LOG", "NOTES.GRDX"}));
}

TEST(MaintenanceRunTest, PlayerFileOfFreeRecordsIsWipedWithoutARemoval) {
  GameDir game;
  game.write("GRMAINT.CFG", config);
  // Three forms of a free record: a blank name with a date, a name of NUL bytes with text in the
  // field after it, and a record of NUL bytes throughout. If one of them counted as a player, no
  // wipe would follow.
  game.write("SAILORS.GRD",
             records({playerRec("", "04-10-1991"),
                      record(playerRecord::widths, {nul(29), "x", "04-10-1991"}), nul(68)}));
  game.write("GREEF.GRD", stateRec("0305"));
  game.write("GAB.GRD", gabRec("AB", "04-09-1991"));
  EXPECT_EQ(game.run(), exitDone);
  EXPECT_EQ(game.platform().console(), banner);
  EXPECT_EQ(game.names(), (std::vector<std::string>{"GRMAINT.CFG", "GRMAINT.LOG"}));
  // Three files were written by the test; the other two are DATE.GRD and SHIPS.GRD, which the run
  // made before it found nobody.
  EXPECT_EQ(
      game.platform().errors(),
      "grmaint: no player is left: deleted 5 files (*.GRD); the next run starts a new game\n");
  EXPECT_FALSE(touched(game.platform(), Operation::open, "WHO.GRD"));
}

TEST(MaintenanceRunTest, FailedDeletionInTheWipeIsReportedWithLabelSixteen) {
  GameDir game;
  lastPlayerLeaves(game);
  // The fault hits the deletion and not a read or write, so the removal of Bob completes and the
  // run fails only once the wipe has begun.
  game.platform().addFault(
      {Operation::remove, std::string("TEAM.GRD"), {}, false, FailureCode::permissionDenied});
  EXPECT_EQ(game.run(), exitFailed);
  EXPECT_EQ(game.platform().consoleSinceClear(), trapMessage(3, 16));
  EXPECT_EQ(game.read("GRMAINT.ERR"), errorRecord(3, 16));
  EXPECT_EQ(game.platform().errors(),
            "grmaint: error 3 (permission denied) at step 16 (player record, empty-game wipe): "
            "TEAM.GRD: injected remove failure\n" +
                test::nextStepLines(game.path(), false));
  EXPECT_TRUE(game.exists("TEAM.GRD"));
}

TEST(MaintenanceRunTest, EmptyPlayerFileGoesStraightToTheClosing) {
  GameDir game;
  game.write("GRMAINT.CFG", config);
  // Zero records is not the same as records that are all free: here nothing is wiped and the
  // closing is printed.
  game.write("SAILORS.GRD", "");
  game.write("GAB.GRD", gabRec("AB", "01-01-1991"));
  EXPECT_EQ(game.run(), exitDone);
  EXPECT_EQ(game.platform().console(), banner + closing);
  EXPECT_EQ(game.names(), (std::vector<std::string>{"DATE.GRD", "GAB.GRD", "GRMAINT.CFG",
                                                    "GRMAINT.LOG", "SAILORS.GRD", "SHIPS.GRD"}));
  // The message is months old and still survives, which shows that the message pass is skipped as
  // well.
  EXPECT_EQ(game.read("GAB.GRD"), gabRec("AB", "01-01-1991"));
}

// Bytes drawn from what the data files hold and what they should never hold.
std::string oddBytes(std::mt19937& random, std::size_t count) {
  static const char alphabet[] = {'0', '1', '3', '9', '-', ' ', '\0', '\xff', 'x', '.'};
  // The array is built from single characters and has no terminator, so size minus 1 is its last
  // index and all ten bytes can be drawn.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(alphabet[pick(random)]);
  return bytes;
}

// Odd records that still reach every branch: old dates that remove their
// player, team flags of "1", players held since an old date.
std::string oddRecords(std::mt19937& random, std::size_t count, std::size_t length,
                       std::size_t dateAt, std::size_t flagAt) {
  const std::string dates[] = {"03-01-1991", "04-10-1991", "12-25-1990", "01-01-1980"};
  std::uniform_int_distribution<std::size_t> choice(0, 5);
  std::string bytes;
  for (std::size_t r = 0; r < count; ++r) {
    std::string one = oddBytes(random, length);
    // Of the six equally likely values, four give the record a date from the list and two leave
    // the odd bytes in place. The caller must keep dateAt + 10 within the record length.
    const std::size_t pick = choice(random);
    if (pick < 4) one.replace(dateAt, 10, dates[pick]);
    // A flagAt of 0 means the file has no flag. The test comes first, so neither the flag nor the
    // location 0910 is drawn for such files.
    if (flagAt != 0 && choice(random) < 3) one[flagAt] = '1';
    if (flagAt != 0 && choice(random) < 2) one.replace(0, 4, "0910");
    bytes += one;
  }
  // Adds a tail of 0 to 50 bytes, shorter than the smallest record of 68, so a file can end in the
  // middle of a record.
  return bytes + oddBytes(random, choice(random) * 10);
}

TEST(MaintenanceRunTest, FilesOfOddBytesNeverCrashTheRun) {
  int failed = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    // A seed repeats its files with the same standard library. Another library may map the
    // generator's numbers differently, so a seed that fails in one place can pass in another.
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> upTo(0, 6);
    const std::size_t players = upTo(random) + 1;
    GameDir game;
    game.write("GRMAINT.CFG", config);
    game.write("SAILORS.GRD", oddRecords(random, players, 68, 58, 0));
    // The count runs from 0 up to the number of players, so state records can be lacking for
    // players that exist. WHO.GRD is drawn the same way.
    game.write("GREEF.GRD", oddRecords(random, upTo(random) % (players + 1), 84, 41, 40));
    game.write("WHO.GRD", oddRecords(random, upTo(random) % (players + 1), 82, 0, 0));
    game.write("TEAM.GRD", oddRecords(random, upTo(random) % 3, 84, 0, 0));
    game.write("GAB.GRD", oddRecords(random, upTo(random) % 4, 233, 223, 0));
    const int status = game.run();
    if (status == exitFailed) {
      // The one failure such files can cause: a team number outside 1 to 12.
      EXPECT_EQ(game.platform().consoleSinceClear(), trapMessage(6, 10));
      ++failed;
    } else {
      EXPECT_EQ(status, exitDone);
    }
    // Holds for both outcomes: a run that ends through the trap must close its files too.
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
  // Some runs meet a team number out of range, most do not.
  EXPECT_GT(failed, 0);
  EXPECT_LT(failed, 40);
}

TEST(MaintenanceRunTest, LinkInThePlaceOfARecordFileIsNeverFollowed) {
  const struct {
    const char* name;
    int label;  // where the run opens it first
  } cases[] = {{"SAILORS.GRD", 1380},
               {"GREEF.GRD", 1270},
               {"TEAM.GRD", 1280},
               {"WHO.GRD", 1300},
               {"GAB.GRD", 1390}};
  for (const auto& c : cases) {
    // A dangling link is the second danger: opening it for creation would make a new file outside
    // the game directory.
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (dangling ? " dangling" : ""));
      GameDir game;
      GameDir outside;
      smallGame(game);
      const std::string target = outside.path() + "/passwd";
      if (!dangling) outside.write("passwd", "root:x:0:0:root:/root:/bin/sh\n");
      // smallGame has already written a real file under this name, and create_symlink throws if
      // the name is taken.
      fs::remove(game.path() + "/" + c.name);
      fs::create_symlink(target, game.path() + "/" + c.name);
      EXPECT_EQ(game.run(), exitFailed);
      EXPECT_EQ(game.read("GRMAINT.ERR"), errorRecord(2, c.label));
      // An existing target must still be there and a missing one must still be missing.
      EXPECT_EQ(fs::exists(target), !dangling);
      if (!dangling) {
        EXPECT_EQ(outside.read("passwd"), "root:x:0:0:root:/root:/bin/sh\n");
      }
    }
  }
}

TEST(MaintenanceRunTest, LinkInThePlaceOfTheErrorLogLosesTheRecordNotTheOutsideFile) {
  GameDir game;
  GameDir outside;
  // Team 13 makes the run fail with something to record, so that GRMAINT.ERR is really needed.
  smallGame(game, "13");
  fs::create_symlink(outside.path() + "/log", game.path() + "/GRMAINT.ERR");
  EXPECT_EQ(game.run(), exitFailed);
  // The trap still shows the first failure, code 6 at label 10; being unable to write the log does
  // not take its place.
  EXPECT_EQ(game.platform().consoleSinceClear(), trapMessage(6, 10));
  EXPECT_TRUE(outside.names().empty());
  EXPECT_TRUE(fs::is_symlink(game.path() + "/GRMAINT.ERR"));
}

TEST(MaintenanceRunTest, RunThatCannotHaveTheLockGivesUpThroughTheTrap) {
  GameDir game;
  smallGame(game);
  const std::string states = game.read("GREEF.GRD");
  game.platform().holdLockElsewhere(true);
  EXPECT_EQ(game.run(), exitFailed);
  EXPECT_EQ(game.platform().lastLockLimit(), std::chrono::minutes(10));
  EXPECT_EQ(game.platform().console(),
            banner +
                "Another run is working on this game; waiting for it (at most 10 minutes).\n"
                "Another run still holds the game; giving up.\n" +
                trapMessage(7, 4));
  EXPECT_EQ(game.read("GRMAINT.ERR"), errorRecord(7, 4));
  // The lock comes before the date is stamped, so a run that gives up leaves the old date and does
  // not use up the day.
  EXPECT_EQ(game.read("DATE.GRD"), "04-09-1991\r\n");
  EXPECT_EQ(game.read("GREEF.GRD"), states);
}

// A release stopped between its two writes is done again by the next run,
// and the state and who records end at the same place.
TEST(MaintenanceRunTest, ReleaseInterruptedBetweenItsWritesIsFinishedByTheNextRun) {
  for (const char* failing : {"WHO.GRD", "GREEF.GRD"}) {
    SCOPED_TRACE(failing);
    GameDir game;
    game.write("DATE.GRD", "04-09-1991\r\n");
    game.write("GRMAINT.CFG", config);
    // Cara played the day before, so she is not removed; only the release of a player held since
    // 04-01 is left to write.
    game.write("SAILORS.GRD", playerRec("Cara", "04-09-1991"));
    game.write("GREEF.GRD", stateRec("0910", "0", "04-01-1991"));
    game.write("WHO.GRD", whoRec("0910", "Cara"));
    game.platform().addFault(
        {Operation::write, std::string(failing), {}, false, FailureCode::ioError});
    EXPECT_EQ(game.run(), exitFailed);
    EXPECT_EQ(game.read("GRMAINT.ERR"), errorRecord(5, 19));
    game.platform().clearFaults();
    // The stopped run has stamped its date, so the next one needs a new day to be let in.
    game.platform().setDate(4, 11, 1991);
    EXPECT_EQ(game.run(), exitDone);
    const std::string location = game.read("GREEF.GRD").substr(0, 4);
    EXPECT_NE(location, "0910");
    // The first four characters of either record are the location. The two agree only if the
    // second run redid the whole release and not just the write that failed.
    EXPECT_EQ(game.read("WHO.GRD").substr(0, 4), location);
  }
}

// The player file goes last, so a wipe stopped half way is finished by the
// next run, which still finds a player file with nobody in it.
TEST(MaintenanceRunTest, WipeStoppedHalfWayIsFinishedByTheNextRun) {
  GameDir game;
  lastPlayerLeaves(game);
  // Sorts after SAILORS.GRD, so a wipe in plain name order would not end with the player file.
  game.write("ZZ.GRD", "extra");
  game.platform().addFault(
      {Operation::remove, std::string("WHO.GRD"), {}, false, FailureCode::permissionDenied});
  EXPECT_EQ(game.run(), exitFailed);
  EXPECT_TRUE(game.exists("SAILORS.GRD"));
  game.platform().clearFaults();
  // Moving to the next day lets the run start whether or not the stopped wipe had reached
  // DATE.GRD.
  game.platform().setDate(4, 11, 1991);
  EXPECT_EQ(game.run(), exitDone);
  EXPECT_EQ(game.names(), (std::vector<std::string>{"GRMAINT.CFG", "GRMAINT.ERR", "GRMAINT.LOG"}));
  std::vector<std::string> order;
  for (const auto& op : game.platform().operations()) {
    if (op.operation == Operation::remove && op.fileName.ends_with(".GRD"))
      order.push_back(op.fileName);
  }
  ASSERT_FALSE(order.empty());
  // If the player file went earlier, a wipe stopped after it would leave nothing by which the next
  // run could tell that the game is empty.
  EXPECT_EQ(order.back(), "SAILORS.GRD");
}

// Every record file the run wrote is made durable before the run ends.
TEST(MaintenanceRunTest, RecordFilesWrittenAreSyncedBeforeTheClosing) {
  GameDir game;
  smallGame(game);
  EXPECT_EQ(game.run(), exitDone);
  std::vector<std::string> synced;
  for (const auto& op : game.platform().operations()) {
    if (op.operation == Operation::sync) synced.push_back(op.fileName);
  }
  // The order of the syncs is left free, but the exact comparison still catches a file that is
  // missing or synced twice.
  std::sort(synced.begin(), synced.end());
  EXPECT_EQ(synced, (std::vector<std::string>{"GAB.GRD", "GREEF.GRD", "SAILORS.GRD", "TEAM.GRD",
                                              "WHO.GRD"}));
  // The history's line comes after them.
  const auto& operations = game.platform().operations();
  // Walks back past the history's own operations to the last one on another file. It has to be a
  // sync, so no record file is touched after that.
  const auto last = std::find_if(operations.rbegin(), operations.rend(),
                                 [](const auto& op) { return op.fileName != "GRMAINT.LOG"; });
  ASSERT_NE(last, operations.rend());
  EXPECT_EQ(last->operation, Operation::sync);
  EXPECT_EQ(operations.back().fileName, "GRMAINT.LOG");
}

}  // namespace
}  // namespace grmaint::playersTest
