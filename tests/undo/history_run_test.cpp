// The history's lines as runs and undos append them, the hints on standard
// error where a night can be taken back, and a history that cannot be
// written, which never changes how a run or an undo ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run/run_sequence.h"
#include "support/expected.h"
#include "undo/history_log.h"
#include "undo/undo_fixtures.h"

namespace grmaint::undoTest {
namespace {

namespace fs = std::filesystem;
using test::FaultRule;
using test::Operation;

const std::string hint = "grmaint: grmaint --undo takes this night back until the next run\n";
// Only the start of the notice: the reason in the brackets differs with the failure, so the tests
// match this much and check the end apart.
const std::string historyNotice = "grmaint: the history GRMAINT.LOG could not be written (";

// Each run and each undo reads the monotonic clock twice: 40 ms apart.
void timed(GameDir& game) {
  // The first reading is 5000 and the second 5040, so the lines end in ms=40 however long the test
  // takes. A game that skips this call logs ms=0.
  game.platform().setMonotonic(std::chrono::milliseconds(5000), std::chrono::milliseconds(40));
}

// What one night must leave behind: the history line of its run, the line its undo adds after that
// one, and the whole of the run's standard error, where an empty text means that nothing may be
// written.
struct NightLines {
  const char* night;
  std::string run;
  std::string undone;
  std::string errors;
};

TEST(HistoryRunTest, EachNightAndItsUndoLeaveTheirLines) {
  const std::string wipeNotice =
      "grmaint: no player is left: deleted 8 files (*.GRD); the next run starts a new game\n";
  // An undo's line turns the players round and repeats the other counts of the run: 5->3 with
  // removed=2 becomes 3->5, still with removed=2. Its undo=none says that nothing is left to take
  // back. Of these nights only the wipe prints the hint.
  const NightLines expected[] = {
      {"rollover night",
       "03-01-1991 04:05:06 done players=5->3 removed=2 teams-emptied=0 released=0 erased=0 "
       "reset=yes wiped=no undo=kept ms=40\r\n",
       "03-01-1991 04:05:06 undone players=3->5 removed=2 teams-emptied=0 released=0 erased=0 "
       "reset=yes wiped=no undo=none ms=40\r\n",
       ""},
      {"ordinary night",
       "03-01-1991 04:05:06 done players=5->3 removed=2 teams-emptied=0 released=1 erased=14 "
       "reset=no wiped=no undo=kept ms=40\r\n",
       "03-01-1991 04:05:06 undone players=3->5 removed=2 teams-emptied=0 released=1 erased=14 "
       "reset=no wiped=no undo=none ms=40\r\n",
       ""},
      {"wipe night",
       "03-01-1991 04:05:06 done players=1->0 removed=1 teams-emptied=0 released=0 erased=0 "
       "reset=no wiped=yes undo=kept ms=40\r\n",
       "03-01-1991 04:05:06 undone players=0->1 removed=1 teams-emptied=0 released=0 erased=0 "
       "reset=no wiped=yes undo=none ms=40\r\n",
       wipeNotice + hint},
  };
  // The table is matched to nights() by position. A night added there without its lines here stops
  // the test at this point, before expected is read past its end.
  ASSERT_EQ(std::size(expected), nights().size());
  for (std::size_t i = 0; i < nights().size(); ++i) {
    const Night& night = nights()[i];
    SCOPED_TRACE(night.name);
    GameDir game;
    prepare(game, night);
    timed(game);
    ASSERT_EQ(runKeepingUndo(game), exitDone);
    EXPECT_EQ(game.platform().errors(), expected[i].errors);
    EXPECT_EQ(game.read("GRMAINT.LOG"), expected[i].run);

    const UndoResult done = undo(game);
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.err, "");
    // What --undo says of the next run stands after its report of the files.
    EXPECT_NE(done.out.find("\nThe next run does that night again unless its cause (the clock, "
                            "GRMAINT.CFG) is fixed first"),
              std::string::npos)
        << done.out;
    EXPECT_EQ(game.read("GRMAINT.LOG"), expected[i].run + expected[i].undone);

    // A refused undo adds nothing.
    EXPECT_EQ(undo(game).status, 2);
    EXPECT_EQ(game.read("GRMAINT.LOG"), expected[i].run + expected[i].undone);
  }
}

TEST(HistoryRunTest, TheDaysTwoRunsAreTakenBackTogether) {
  GameDir game;
  prepare(game, nights()[1]);
  timed(game);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  // The operator repeats the night; its second run finds what the first left.
  fs::remove(game.path() + "/DATE.GRD");
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  ASSERT_EQ(undo(game).status, 0);
  const HistoryTail tail = readHistoryTail(game.platform(), 14);
  ASSERT_EQ(tail.entries.size(), 3u);
  EXPECT_EQ(tail.unparsed, 0u);
  // The second run finds the 3 players the first one left and changes nothing, so its counts are
  // 3->3 and zeros.
  EXPECT_EQ(tail.entries[1].counts, (HistoryCounts{3, 3, 0, 0, 0, 0, false, false}));
  EXPECT_EQ(tail.entries[2].outcome, HistoryEntry::Outcome::undone);
  // The undo's one line covers both runs: from the 3 players after the second back to the 5 before
  // the first, with the counts of the two added up, such as 2 + 0 removed.
  EXPECT_EQ(tail.entries[2].counts, (HistoryCounts{3, 5, 2, 0, 1, 14, false, false}));
}

TEST(HistoryRunTest, AFailedNightSaysItCanBeTakenBackAndLogsItsFailure) {
  GameDir game;
  prepare(game, nights()[1]);
  timed(game);
  game.platform().addFault(
      {Operation::write, std::string("WHO.GRD"), {}, false, FailureCode::diskFull, true});
  ASSERT_EQ(runKeepingUndo(game), exitFailed);
  const std::string errors = game.platform().errors();
  // The failure line stands as it always has, the next step, with the undo
  // first, and the check on lines after it.
  const std::string next = test::nextStepLines(game.path(), true);
  ASSERT_TRUE(errors.ends_with(next)) << errors;
  // With the next-step lines cut off the end, the failure line must be all that is left: its first
  // line feed is also its last character.
  const std::string failureLine = errors.substr(0, errors.size() - next.size());
  EXPECT_EQ(failureLine.rfind("grmaint: error 4 (disk full) at step ", 0), 0u) << failureLine;
  EXPECT_EQ(failureLine.find('\n'), failureLine.size() - 1);
  // 37 is the length of the text "grmaint: error 4 (disk full) at step ", so the label is what
  // follows up to the next blank. It is taken from the output, not written here as a number, and
  // then looked for in both the history and the error log.
  const std::string label = failureLine.substr(37, failureLine.find(' ', 37) - 37);
  // The pass got as far as Bob, whom it was removing when the write failed:
  // his record was not freed, and he counts among the players after it.
  EXPECT_EQ(game.read("GRMAINT.LOG"),
            "03-01-1991 04:05:06 failed:4@" + label +
                " players=5->5 removed=0 teams-emptied=0 released=0 erased=0 reset=no wiped=no "
                "undo=kept ms=40\r\n");
  // The error log's record names the same failure.
  EXPECT_NE(game.read("GRMAINT.ERR").find(": Error 4 in line " + label + " \r\n"),
            std::string::npos);
}

TEST(HistoryRunTest, UndoDataThatCannotBeKeptIsToldInTheHistoryAndNoHintIsGiven) {
  GameDir game;
  prepare(game, nights()[2]);
  // A directory under the undo data's name keeps the run from writing that data. The night is
  // still done, with undo=none in its line.
  fs::create_directory(game.path() + "/GRMAINT.UND");
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  const std::string errors = game.platform().errors();
  EXPECT_NE(errors.find("grmaint --undo cannot take this night back"), std::string::npos);
  // A wipe night with its undo data kept does print the hint; here it would promise an undo that
  // cannot be had.
  EXPECT_EQ(errors.find(hint), std::string::npos) << errors;
  EXPECT_EQ(game.read("GRMAINT.LOG"),
            "03-01-1991 04:05:06 done players=1->0 removed=1 teams-emptied=0 released=0 erased=0 "
            "reset=no wiped=yes undo=none ms=0\r\n");
}

// One way for the history to be unfit: make sets it up after the game is prepared and before the
// run, and check looks at what the run left there, with the faults still in force.
struct BadHistory {
  const char* name;
  std::function<void(GameDir&)> make;
  std::function<void(GameDir&)> check;
  bool told;  // whether standard error says the line was lost
};

std::vector<BadHistory> badHistories() {
  return {
      {"a link to a file outside",
       [](GameDir& game) {
         game.write("OUTSIDE.TXT", "not the history\n");
         fs::create_symlink("OUTSIDE.TXT", game.path() + "/GRMAINT.LOG");
       },
       [](GameDir& game) {
         // The append must neither follow the link, which would change the file behind it, nor put
         // a file of its own in the link's place.
         EXPECT_TRUE(fs::is_symlink(game.path() + "/GRMAINT.LOG"));
         EXPECT_EQ(game.read("OUTSIDE.TXT"), "not the history\n");
       },
       true},
      {"a dangling link",
       [](GameDir& game) { fs::create_symlink("NOWHERE", game.path() + "/GRMAINT.LOG"); },
       [](GameDir& game) { EXPECT_FALSE(game.exists("NOWHERE")); }, true},
      {"a directory",
       [](GameDir& game) {
         fs::create_directory(game.path() + "/GRMAINT.LOG");
         game.write("GRMAINT.LOG/inside", "left alone\n");
       },
       [](GameDir& game) {
         EXPECT_EQ(game.read("GRMAINT.LOG/inside"), "left alone\n");
         EXPECT_TRUE(fs::is_directory(game.path() + "/GRMAINT.LOG"));
       },
       true},
      {"not to be opened",
       [](GameDir& game) {
         game.platform().addFault({Operation::open,
                                   std::string("GRMAINT.LOG"),
                                   {},
                                   false,
                                   FailureCode::permissionDenied});
       },
       [](GameDir& game) { EXPECT_FALSE(game.exists("GRMAINT.LOG")); }, true},
      {"on a full disk",
       [](GameDir& game) {
         game.platform().addFault({Operation::write,
                                   std::string("GRMAINT.LOG"),
                                   {},
                                   false,
                                   FailureCode::diskFull,
                                   true});
       },
       [](GameDir& game) {
         // Half a line, which the next line's writer ends first.
         const std::string left = game.read("GRMAINT.LOG");
         EXPECT_FALSE(left.empty());
         EXPECT_FALSE(left.ends_with("\n"));
       },
       true},
      {"64 MiB of garbage without a line end",
       [](GameDir& game) {
         {
           std::ofstream out(game.path() + "/GRMAINT.LOG", std::ios::binary);
           out << "\xff\x00 garbage";
         }
         // The resize fills the file up with zero bytes, so it holds no line end anywhere and the
         // new line has to begin by ending the garbage.
         fs::resize_file(game.path() + "/GRMAINT.LOG", 64u * 1024 * 1024);
       },
       [](GameDir& game) {
         // The file grows by the line end that closes the garbage, 2 bytes, and by the run's own
         // line, whose length is had by writing the entry read back out again.
         EXPECT_EQ(fs::file_size(game.path() + "/GRMAINT.LOG"),
                   64u * 1024 * 1024 + 2 +
                       historyLine(readHistoryTail(game.platform(), 1).entries.at(0)).size());
         const HistoryTail tail = readHistoryTail(game.platform(), 14);
         ASSERT_EQ(tail.entries.size(), 1u);
         EXPECT_EQ(tail.entries[0].counts.removed, 2u);
       },
       false},
  };
}

// A run with a sound history is the measure: with each bad one the exit status, the console, the
// game files and the rest of standard error must be the same.
TEST(HistoryRunTest, AHistoryThatCannotBeWrittenNeverChangesTheRun) {
  GameDir reference;
  prepare(reference, nights()[1]);
  ASSERT_EQ(runKeepingUndo(reference), exitDone);
  for (const BadHistory& bad : badHistories()) {
    SCOPED_TRACE(bad.name);
    GameDir game;
    prepare(game, nights()[1]);
    bad.make(game);
    EXPECT_EQ(runKeepingUndo(game), exitDone);
    EXPECT_EQ(game.platform().console(), reference.platform().console());
    std::string errors = game.platform().errors();
    const std::size_t notice = errors.find(historyNotice);
    EXPECT_EQ(notice != std::string::npos, bad.told) << errors;
    if (notice != std::string::npos) {
      EXPECT_TRUE(errors.ends_with("); the outcome is as it would be without it\n")) << errors;
      // The notice is the last thing on standard error, as the check above makes sure, so cutting
      // from its start leaves what the reference run wrote.
      errors.erase(notice);
    }
    EXPECT_EQ(errors, reference.platform().errors());
    std::map<std::string, std::string> files = gameFiles(game);
    files.erase("OUTSIDE.TXT");
    std::map<std::string, std::string> expected = gameFiles(reference);
    // The random roster aside, the same game; and the night can be taken back.
    files.erase("SHIPS.GRD");
    expected.erase("SHIPS.GRD");
    EXPECT_EQ(files, expected);
    // This comes before the undo, which appends to the history itself and would upset what is
    // checked, such as the size of the garbage file or the line left half written.
    bad.check(game);
    // The faults go, but a link or a directory in the history's place stays, and the undo has to
    // succeed in spite of it.
    game.platform().clearFaults();
    EXPECT_EQ(undo(game).status, 0);
  }
}

TEST(HistoryRunTest, AnUndoWhoseHistoryCannotBeWrittenStillTakesTheNightBack) {
  GameDir game;
  prepare(game, nights()[1]);
  const auto before = gameFiles(game);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  // The run has already written its line, so swapping the file for a directory now makes the
  // undo's append the only one to fail.
  fs::remove(game.path() + "/GRMAINT.LOG");
  fs::create_directory(game.path() + "/GRMAINT.LOG");
  const UndoResult done = undo(game);
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.err.rfind(historyNotice, 0), 0u) << done.err;
  EXPECT_EQ(gameFiles(game), before);
}

TEST(HistoryRunTest, ALineLeftHalfWrittenIsEndedBeforeTheNextNightsLine) {
  GameDir game;
  prepare(game, nights()[1]);
  game.platform().addFault(
      {Operation::write, std::string("GRMAINT.LOG"), {}, false, FailureCode::diskFull, true});
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  game.platform().clearFaults();
  game.platform().setNow({1991, 3, 2, 4, 5, 6});
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  // The second night's line is the one entry. The first night's half line, ended by the second run
  // before it wrote its own, counts as the one line that does not parse; run together, the two
  // would have lost the second as well.
  const HistoryTail tail = readHistoryTail(game.platform(), 14);
  ASSERT_EQ(tail.entries.size(), 1u);
  EXPECT_EQ(tail.entries[0].date, "03-02-1991");
  EXPECT_EQ(tail.unparsed, 1u);
}

}  // namespace
}  // namespace grmaint::undoTest
