/*
 * Makes runs fail on purpose and compares, byte for byte, what the error trap leaves on the
 * console, in GRMAINT.ERR and on standard error. Each test of a run puts its faults into the
 * platform first, since game.run() goes straight through to the trap. The error number comes from
 * the kind of failure and the line number from the step in progress. The last test needs no run:
 * it drives StepLabel directly on the run state, where the current step is kept.
 */
#include "run/error_trap.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "data/step_scope.h"
#include "run/run_sequence.h"
#include "support/expected.h"
#include "support/game_dir.h"
#include "support/records.h"

namespace grmaint {
namespace {

using test::FaultRule;
using test::GameDir;
using test::Operation;

// What the console holds after its last clear. The blank after the line number belongs to the
// text, as it does in the GRMAINT.ERR record.
std::string trapConsole(int code, int label) {
  return "\nProgram Error!...\n.................Program Aborted!\n\nError " + std::to_string(code) +
         " in line number " + std::to_string(label) +
         " \n\nPlease make note of error in GRMAINT.ERR and report it!\n\n";
}

// The line that opens each record in GRMAINT.ERR.
const std::string stars(51, '*');

// The lines under the failure line of a run that recorded its day and kept
// no undo data.
std::string nextStepLine(const GameDir& game) { return test::nextStepLines(game.path(), false); }

// The trap takes a label, never a bare number.
static_assert(!std::is_invocable_v<decltype(&errorTrap), RunState&, const RunFailure&, int>);
// Guards the assertion above, which would also hold if errorTrap changed its parameters in some
// other way and no longer took these arguments at all.
static_assert(std::is_invocable_v<decltype(&errorTrap), RunState&, const RunFailure&, Label>);

// A game with one active player, so that the run reaches the player file.
void oneActivePlayer(GameDir& game) {
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("SAILORS.GRD", test::playerRec("Ann", "04-09-1991", "Ann Two"));
}

TEST(ErrorTrapTest, ShowsTheFailureAndAppendsOneRecord) {
  GameDir game;
  oneActivePlayer(game);
  // A fixed clock makes the record predictable: these fields print as 03-15-1991, 02:30:05, with
  // zeros filled in.
  game.platform().setNow({1991, 3, 15, 2, 30, 5});
  game.platform().addFault(
      {Operation::open, std::string("SAILORS.GRD"), {}, false, FailureCode::permissionDenied});
  EXPECT_EQ(game.run(), exitFailed);
  // The last clear comes right before the trap's message, as consoleSinceClear() holds nothing
  // else.
  EXPECT_EQ(game.platform().clears(), 2);
  EXPECT_EQ(game.platform().consoleSinceClear(), trapConsole(3, 1380));
  EXPECT_EQ(game.read("GRMAINT.ERR"),
            stars + "\r\n03-15-1991, 02:30:05: Error 3 in line 1380 \r\n");
  // File name and cause appear here alone; the console and the record carry just the two numbers.
  EXPECT_EQ(game.platform().errors(),
            "grmaint: error 3 (permission denied) at step 1380 (player file): SAILORS.GRD: "
            "injected open failure\n" +
                nextStepLine(game));
  EXPECT_EQ(game.platform().openFiles(), 0);
}

TEST(ErrorTrapTest, RecordsAccumulateOldestFirst) {
  GameDir game;
  oneActivePlayer(game);
  // Added once and still in force for the second run: a fault is not used up by the first
  // operation it hits.
  game.platform().addFault(
      {Operation::read, std::string("SAILORS.GRD"), {}, false, FailureCode::ioError});
  game.platform().setNow({1991, 3, 15, 23, 1, 2});
  EXPECT_EQ(game.run(), exitFailed);
  game.platform().setNow({1991, 3, 16, 7, 8, 9});
  EXPECT_EQ(game.run(), exitFailed);
  EXPECT_EQ(game.read("GRMAINT.ERR"), stars + "\r\n03-15-1991, 23:01:02: Error 5 in line 10 \r\n" +
                                          stars +
                                          "\r\n03-16-1991, 07:08:09: Error 5 in line 10 \r\n");
}

TEST(ErrorTrapTest, LabelOfTheInnermostStepInProgress) {
  // The open of the player file fails inside its opening operation; the read
  // after it has returned fails in the pass itself.
  const struct {
    // Open and size belong to opening the file and give 1380; read and write come after that step
    // has ended and give 10, the label of the pass around it.
    Operation operation;
    int label;
    const char* covers;
  } cases[] = {{Operation::open, 1380, "player file"},
               {Operation::size, 1380, "player file"},
               {Operation::read, 10, "player pass"},
               {Operation::write, 10, "player pass"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(test::operationName(c.operation));
    GameDir game;
    oneActivePlayer(game);
    // Replaces the file from oneActivePlayer with a record whose date is empty. The write row
    // depends on the pass writing to this file, as its fault would otherwise never be met.
    game.write("SAILORS.GRD", test::playerRec("Ann", "", "Ann Two"));
    game.platform().addFault(
        {c.operation, std::string("SAILORS.GRD"), {}, false, FailureCode::diskFull});
    EXPECT_EQ(game.run(), exitFailed);
    EXPECT_EQ(game.platform().consoleSinceClear(), trapConsole(4, c.label));
    EXPECT_EQ(game.platform().errors(),
              "grmaint: error 4 (disk full) at step " + std::to_string(c.label) + " (" + c.covers +
                  "): SAILORS.GRD: injected " + test::operationName(c.operation) + " failure\n" +
                  nextStepLine(game));
  }
}

TEST(ErrorTrapTest, UnwritableLogStillShowsTheMessage) {
  const Operation failing[] = {Operation::open, Operation::size, Operation::write};
  for (const Operation operation : failing) {
    SCOPED_TRACE(test::operationName(operation));
    GameDir game;
    oneActivePlayer(game);
    game.platform().addFault(
        {Operation::open, std::string("SAILORS.GRD"), {}, false, FailureCode::ioError});
    // A second failure, inside the trap itself. Its code would be 3, so the 5 expected below shows
    // that the first failure is not overwritten.
    game.platform().addFault(
        {operation, std::string("GRMAINT.ERR"), {}, false, FailureCode::permissionDenied});
    EXPECT_EQ(game.run(), exitFailed);
    EXPECT_EQ(game.platform().consoleSinceClear(), trapConsole(5, 1380));
    // The diagnostics name the run's failure, not the log's.
    EXPECT_EQ(game.platform().errors(),
              "grmaint: error 5 (read, write or system failure) at step 1380 (player file): "
              "SAILORS.GRD: injected open failure\n" +
                  nextStepLine(game));
    // When the open is what fails there may be no file at all. If it was created before the
    // failure, it must be empty, with no part of a record in it.
    if (game.exists("GRMAINT.ERR")) {
      EXPECT_EQ(game.read("GRMAINT.ERR"), "");
    }
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

TEST(StepLabelTest, GivesTheCallersLabelBackOnReturnButNotWhileUnwinding) {
  GameDir game;
  RunState& run = game.state();
  run.currentStep = stepLabel::playerPass;
  {
    StepLabel inner(run, stepLabel::openPlayer);
    EXPECT_EQ(run.currentStep, stepLabel::openPlayer);
    // set() changes the label within the same scope. The end of the scope goes back to playerPass,
    // the label found at construction, and not to openPlayer.
    inner.set(stepLabel::openGab);
    EXPECT_EQ(run.currentStep, stepLabel::openGab);
  }
  EXPECT_EQ(run.currentStep, stepLabel::playerPass);
  try {
    StepLabel inner(run, stepLabel::openState);
    throw RunFailure(FailureCode::ioError, "test");
  } catch (const RunFailure&) {
    // The scope was left by the exception, so the label of the failing step is still there for
    // whoever catches it.
    EXPECT_EQ(run.currentStep, stepLabel::openState);
  }
  run.currentStep = stepLabel::announcements;
  try {
    StepLabel outer(run, stepLabel::announcementsWrite);
    try {
      StepLabel inner(run, stepLabel::announcementLine);
      throw RunFailure(FailureCode::ioError, "test");
    } catch (const RunFailure&) {
      // handled inside the outer step
    }
  } catch (...) {
  }
  // The inner step left announcementLine behind, but its exception was caught inside the outer
  // step, which then ended normally and put back the label it had found.
  EXPECT_EQ(run.currentStep, stepLabel::announcements);
}

}  // namespace
}  // namespace grmaint
