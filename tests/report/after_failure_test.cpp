// After a failed night: what both programs say to do next, and a check that
// forgets the failure once the night is done again, whatever the file times
// of the game directory tell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "report_fixtures.h"
#include "run/run_sequence.h"
#include "support/program_run.h"

namespace grmaint::reportTest {
namespace {

using test::ProgramRun;
using test::runProgram;

// The text after `label` in a report, its wrapped lines joined again; "" when
// the report has no such line.
std::string labelled(const std::string& report, const std::string& label) {
  std::istringstream lines(report);
  std::string line;
  std::string text;
  bool inside = false;
  while (std::getline(lines, line)) {
    const bool continued = line.size() > 21 && line.find_first_not_of(' ') == 21;
    if (inside && !continued) break;
    if (inside) text += " " + line.substr(21);
    if (!inside && line.rfind(label + " ", 0) == 0) {
      inside = true;
      text = line.substr(21);
    }
  }
  return text;
}

std::vector<std::string> linesNaming(const std::string& text, const std::string& name) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(name) != std::string::npos) found.push_back(line);
  }
  return found;
}

// A rollover date the rollover check cannot read: tonight's run fails at
// label 2000, after it has recorded the day.
const std::string brokenSchedule = crlfLines({"30", "1-1"});

// The failure's next step through the real programs, for a night that kept
// its undo data and for one that could not (GRMAINT.UND a directory): the
// undo first where it can work, the removal of DATE.GRD where it cannot,
// and the check that tells the cause under both.
TEST(AfterFailureTest, ARefusedNightAfterAFailureSaysWhatToDoAsTheFailedRunDid) {
  const struct {
    const char* name;
    bool undoKept;
  } cases[] = {{"with undo data", true}, {"without undo data", false}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    liveGame(game);
    const std::string schedule = game.read("GRMAINT.CFG");
    game.write("GRMAINT.CFG", brokenSchedule);
    if (!each.undoKept) {
      ASSERT_EQ(::mkdir((game.path() + "/GRMAINT.UND").c_str(), 0700), 0);
    }
    const std::string next =
        "in " + game.path() + ": " +
        (each.undoKept
             ? "take this night back with grmaint --undo, fix the cause, start grmaint again; if "
               "the undo refuses (the game changed since), fix the cause, remove DATE.GRD and "
               "start grmaint again"
             : "fix it, then remove DATE.GRD and start grmaint again");
    const std::string check = "grmaint: the cause and its fix: grreport --check " + game.path();
    const ProgramRun failed = runProgram(GRMAINT_PROGRAM, {}, game.path());
    ASSERT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.err.ends_with("\ngrmaint: " + next + "\n" + check + "\n")) << failed.err;
    // Without undo data, the line that says it could not be kept comes first.
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), each.undoKept ? 3 : 4)
        << failed.err;

    // The report and the dry run of the refused night say the same.
    const ProgramRun report = runProgram(GRREPORT_PROGRAM, {game.path()});
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(labelled(report.out, "  Next step"), next) << report.out;
    const ProgramRun dry = runProgram(GRMAINT_PROGRAM, {"-n"}, game.path());
    EXPECT_EQ(dry.status, 2);
    EXPECT_EQ(labelled(dry.out, "  Next step"), next) << dry.out;

    // Done again: nothing more to do, and nothing left to find.
    game.write("GRMAINT.CFG", schedule);
    removeFile(game, "DATE.GRD");
    ASSERT_EQ(runProgram(GRMAINT_PROGRAM, {}, game.path()).status, 0);
    const ProgramRun after = runProgram(GRREPORT_PROGRAM, {game.path()});
    EXPECT_EQ(labelled(after.out, "  Next step"), "") << after.out;
    EXPECT_EQ(labelled(after.out, "  Last run"), calendarText(today()) + ", ended normally");
    const ProgramRun clean = runProgram(GRREPORT_PROGRAM, {"--check", game.path()});
    EXPECT_EQ(clean.status, 0) << clean.out;
  }
}

// A night that failed before it recorded the day changed nothing: its next
// step offers no undo and no removal of DATE.GRD, whatever undo data it kept.
TEST(AfterFailureTest, AFailureBeforeTheDayIsRecordedOffersNoUndo) {
  GameDir game;
  liveGame(game);
  removeFile(game, "DATE.GRD");
  ASSERT_EQ(::mkdir((game.path() + "/DATE.GRD").c_str(), 0700), 0);
  const ProgramRun failed = runProgram(GRMAINT_PROGRAM, {}, game.path());
  ASSERT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.err.ends_with("\ngrmaint: in " + game.path() +
                                   ": fix it, then start grmaint again\n"
                                   "grmaint: the cause and its fix: grreport --check " +
                                   game.path() + "\n"))
      << failed.err;
}

// The undo of the failure's next step, then the fix and the run again: the
// night is done once, on the game as it was before the failed night.
TEST(AfterFailureTest, TheUndoOfTheNextStepThenTheRunAgainDoesTheNight) {
  GameDir game;
  liveGame(game);
  const std::string schedule = game.read("GRMAINT.CFG");
  game.write("GRMAINT.CFG", brokenSchedule);
  const DirectoryImage before = imageOf(game.path());
  ASSERT_EQ(runProgram(GRMAINT_PROGRAM, {}, game.path()).status, 1);
  ASSERT_EQ(runProgram(GRMAINT_PROGRAM, {"--undo"}, game.path()).status, 0);
  DirectoryImage undone = imageOf(game.path());
  // The night's failure, its history line, the lock files and its spent undo
  // data are kept, as the undo keeps them.
  for (const char* kept :
       {"GRMAINT.ERR", "GRMAINT.LOG", "GRMAINT.LCK", "GRMAINT.WLK", "GRMAINT.UND"})
    undone.erase(kept);
  EXPECT_EQ(undone, before);
  game.write("GRMAINT.CFG", schedule);
  const ProgramRun again = runProgram(GRMAINT_PROGRAM, {}, game.path());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  const ProgramRun check = runProgram(GRREPORT_PROGRAM, {"--check", game.path()});
  EXPECT_EQ(check.status, 0) << check.out;
}

// A failure whose cause is fixed, and tonight's run clean: the check is
// ready (0) while the report still shows the night as failed.
TEST(AfterFailureTest, AFixedFailureLeavesTheCheckReadyAndTheReportShowingIt) {
  GameDir game;
  liveGame(game);
  const std::string schedule = game.read("GRMAINT.CFG");
  game.write("GRMAINT.CFG", brokenSchedule);
  ASSERT_EQ(runProgram(GRMAINT_PROGRAM, {}, game.path()).status, 1);
  const std::string tomorrow = daysAgo(-1);
  // Not fixed yet: tomorrow's run fails the same way.
  const ProgramRun broken =
      runProgram(GRREPORT_PROGRAM, {"--check", "--date", tomorrow, game.path()});
  EXPECT_EQ(broken.status, 4) << broken.out;
  game.write("GRMAINT.CFG", schedule);
  const ProgramRun check =
      runProgram(GRREPORT_PROGRAM, {"--check", "--date", tomorrow, game.path()});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "");
  const ProgramRun report = runProgram(GRREPORT_PROGRAM, {"--date", tomorrow, game.path()});
  EXPECT_EQ(labelled(report.out, "  Last run"),
            calendarText(today()) + ", failed (see Past errors)")
      << report.out;
  EXPECT_NE(report.out.find("Error 6 in line 2000"), std::string::npos) << report.out;
  // The same day, the run is refused and has not tried the cause again.
  const ProgramRun today = runProgram(GRREPORT_PROGRAM, {"--check", game.path()});
  EXPECT_EQ(today.status, 2) << today.out;
  EXPECT_NE(today.out.find("since the last good run"), std::string::npos) << today.out;
}

TEST(AfterFailureTest, ARefusedNightWithoutAFailureHasNoNextStep) {
  GameDir game;
  liveGame(game);
  // An older failure that a good run followed does not make tonight's.
  game.write("GRMAINT.ERR",
             std::string(51, '*') + "\r\n" + daysAgo(3) + ", 02:00:00: Error 3 in line 1300 \r\n");
  ASSERT_EQ(runProgram(GRMAINT_PROGRAM, {}, game.path()).status, 0);
  const ProgramRun report = runProgram(GRREPORT_PROGRAM, {game.path()});
  EXPECT_NE(report.out.find("  Outcome            refused: "), std::string::npos) << report.out;
  EXPECT_EQ(labelled(report.out, "  Next step"), "") << report.out;
}

// Sets the time of `name` to a whole second, as a file system that keeps no
// more than that gives it.
void wholeSecond(const GameDir& game, const std::string& name, time_t second) {
  const timespec times[2] = {{second, 0}, {second, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (game.path() + "/" + name).c_str(), times, 0), 0);
}

// The README's recovery through the runs of the program functions: a night
// that fails, its cause fixed, DATE.GRD removed and the night done again in
// the same second. The check then finds nothing of the failure, though the
// file times do not tell that DATE.GRD was written after the error log.
TEST(AfterFailureTest, TheCheckForgetsTheFailuresOfANightDoneAgain) {
  const struct {
    const char* name;
    bool fileTimes;  // the report has the directory's file times
    bool doneAgain;  // the night was done again (or only tried again)
  } cases[] = {
      {"file times of whole seconds", true, true},
      {"no file times, as on Windows", false, true},
      {"tried again and failed again", true, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    smallGame(game, brokenSchedule);
    game.platform().setNow({1991, 4, 10, 2, 0, 0});
    ASSERT_EQ(runMaintenance(game.platform(), nullptr, true, game.path()), exitFailed);
    if (each.doneAgain) game.write("GRMAINT.CFG", crlfLines({"NO", "06-01-1991"}));
    removeFile(game, "DATE.GRD");
    ASSERT_EQ(runMaintenance(game.platform(), nullptr, true, game.path()),
              each.doneAgain ? exitDone : exitFailed);
    wholeSecond(game, "DATE.GRD", 671248800);
    wholeSecond(game, "GRMAINT.ERR", 671248800);

    ReportHarness harness(game);
    ReportSystem system = harness.system();
    if (!each.fileTimes) system.accessFacts = nullptr;
    const ReportOutput check = runReport({"--check", game.path()}, system);
    const ReportOutput report = runReport({game.path()}, system);
    const std::vector<std::string> found = linesNaming(check.out, "GRMAINT.ERR");
    if (each.doneAgain) {
      EXPECT_TRUE(found.empty()) << check.out;
      EXPECT_EQ(labelled(report.out, "  Last run"), "04-10-1991, ended normally");
      EXPECT_EQ(labelled(report.out, "  Since last run"), "0 records");
    } else {
      // Both failures of the day stand.
      EXPECT_EQ(found.size(), 2u) << check.out;
      EXPECT_EQ(labelled(report.out, "  Last run"), "04-10-1991, failed (see Past errors)");
    }
    // The failures are past errors all the same.
    EXPECT_EQ(labelled(report.out, "  04-10-1991").rfind("02:00:00 Error 6 in line 2000", 0), 0u)
        << report.out;
  }
}

// A clock set back after a good night: tonight's failure is dated before
// that night's end, and still a failure since the last good run.
TEST(AfterFailureTest, AFailureAfterTheClockWentBackIsNotTakenAsPast) {
  GameDir game;
  smallGame(game);
  game.platform().setNow({1991, 4, 12, 2, 0, 0});
  ASSERT_EQ(runMaintenance(game.platform(), nullptr, true, game.path()), exitDone);
  game.write("GRMAINT.CFG", brokenSchedule);
  game.platform().setNow({1991, 4, 10, 2, 0, 0});
  ASSERT_EQ(runMaintenance(game.platform(), nullptr, true, game.path()), exitFailed);

  ReportHarness harness(game);
  const ReportOutput check = runReport({"--check", game.path()}, harness.system());
  EXPECT_EQ(linesNaming(check.out, "GRMAINT.ERR").size(), 1u) << check.out;
  const ReportOutput report = runReport({game.path()}, harness.system());
  EXPECT_EQ(labelled(report.out, "  Last run"), "04-10-1991, failed (see Past errors)")
      << report.out;
}

}  // namespace
}  // namespace grmaint::reportTest
