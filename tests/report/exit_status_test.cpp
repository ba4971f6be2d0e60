// The exit statuses of both real programs, each reached in a fresh game
// directory: grmaint's run, its dry run, grreport's report and its check, so
// that `grmaint -n && grmaint` and `grreport --check && ...` go ahead only
// where they should.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "report_fixtures.h"
#include "support/expected.h"
#include "support/program_run.h"

namespace grmaint::reportTest {
namespace {

using test::ProgramRun;
using test::runProgram;
using test::StandardOutput;

// liveGame's night with a rollover date the rollover check cannot read: the
// run fails through the error trap at label 2000, after the day is recorded.
void failingGame(const GameDir& game) {
  liveGame(game);
  game.write("GRMAINT.CFG", crlfLines({"30", "1-1"}));
}

void refusedGame(const GameDir& game) {
  liveGame(game);
  game.write("DATE.GRD", daysAgo(0) + "\r\n");
}

// A last run 43 days ago: a normal night, with the clock warning.
void warnedGame(const GameDir& game) {
  liveGame(game);
  game.write("DATE.GRD", daysAgo(43) + "\r\n");
}

// The only player away 40 days: the night wipes the game (the five record
// files, the ones the run makes among them), which is warned of.
void wipedGame(const GameDir& game) {
  game.write("DATE.GRD", daysAgo(1) + "\r\n");
  game.write("GRMAINT.CFG", crlfLines({"NO"}));
  game.write("SAILORS.GRD", records({playerRec("Gone", daysAgo(40))}));
}

void noGame(const GameDir& game) { game.write("NOTES.TXT", "not a game\n"); }

// A player file of more records than a report reads (a sparse file): no
// preview, report or check can be made.
void overfullGame(const GameDir& game) {
  liveGame(game);
  game.writeSparse("SAILORS.GRD", 150001 * 68, {{0, playerRec("Alice", daysAgo(1))}});
}

struct StatusCase {
  std::string name;
  const char* program;
  std::vector<std::string> arguments;
  void (*make)(const GameDir&);
  int status;
  // What standard error holds exactly, <dir> for the game's path; "*" where
  // only its start matters ("*" removed).
  std::string err;
  std::string outHolds;  // a text standard output holds ("" for none)
};

std::string substituted(std::string text, const std::string& name, const std::string& value) {
  for (std::size_t at = text.find(name); at != std::string::npos;
       at = text.find(name, at + value.size()))
    text.replace(at, name.size(), value);
  return text;
}

TEST(ExitStatusTest, EachStatusOfBothProgramsAsItsTableGivesIt) {
  const std::string failureLine =
      "grmaint: error 6 (number or index out of range) at step 2000 (rollover check): text of 3 "
      "characters has no character 4\n";
  const std::string tooLarge =
      "SAILORS.GRD holds 150001 records, more than a report reads (150000)\n";
  const std::string notAGame = "'<dir>' is not a game directory (it holds none of *";
  const StatusCase cases[] = {
      {"run done", GRMAINT_PROGRAM, {}, liveGame, 0, "", "Files Updated for "},
      {"run wiped",
       GRMAINT_PROGRAM,
       {},
       wipedGame,
       0,
       "grmaint: no player is left: deleted 5 files (*.GRD); the next run starts a new game\n"
       "grmaint: grmaint --undo takes this night back until the next run\n",
       ""},
      {"run failed",
       GRMAINT_PROGRAM,
       {},
       failingGame,
       1,
       failureLine + test::nextStepLines("<dir>", true),
       "Error 6 in line number 2000 "},
      {"run refused",
       GRMAINT_PROGRAM,
       {},
       refusedGame,
       2,
       "",
       "This program has already run today: "},
      {"run in no game", GRMAINT_PROGRAM, {}, noGame, 3, "grmaint: " + notAGame, ""},
      {"run bad usage",
       GRMAINT_PROGRAM,
       {"--frob"},
       liveGame,
       64,
       "grmaint: unknown option '--frob'; try 'grmaint --help'\n",
       ""},

      {"dry run done", GRMAINT_PROGRAM, {"-n"}, liveGame, 0, "", "  Outcome            done: "},
      {"dry run not made",
       GRMAINT_PROGRAM,
       {"-n"},
       overfullGame,
       1,
       "grmaint: cannot preview tonight's run: " + tooLarge,
       ""},
      {"dry run refused",
       GRMAINT_PROGRAM,
       {"--dry-run"},
       refusedGame,
       2,
       "",
       "  Outcome            refused: "},
      {"dry run in no game", GRMAINT_PROGRAM, {"-n"}, noGame, 3, "grmaint: " + notAGame, ""},
      {"dry run fails",
       GRMAINT_PROGRAM,
       {"-n"},
       failingGame,
       4,
       "",
       "  Outcome            fails through the error trap"},
      {"dry run warned of a clock",
       GRMAINT_PROGRAM,
       {"-n"},
       warnedGame,
       5,
       "",
       "the last run was 43 days ago"},
      {"dry run warned of a wipe", GRMAINT_PROGRAM, {"-n"}, wipedGame, 5, "", "and wipes the game"},
      {"dry run bad usage",
       GRMAINT_PROGRAM,
       {"-n", "extra"},
       liveGame,
       64,
       "grmaint: too many arguments (2); give at most one option; try 'grmaint --help'\n",
       ""},

      // A report is written whatever tonight's run would do.
      {"report written",
       GRREPORT_PROGRAM,
       {"<dir>"},
       failingGame,
       0,
       "",
       "Gullwind Reef report for "},
      {"report not made",
       GRREPORT_PROGRAM,
       {"<dir>"},
       overfullGame,
       1,
       "grreport: cannot make the report: " + tooLarge,
       ""},
      {"report of no game", GRREPORT_PROGRAM, {"<dir>"}, noGame, 3, "grreport: " + notAGame, ""},
      {"report bad usage",
       GRREPORT_PROGRAM,
       {"--frob", "<dir>"},
       liveGame,
       64,
       "grreport: unknown option '--frob'; try 'grreport --help'\n",
       ""},

      {"check finds nothing", GRREPORT_PROGRAM, {"--check", "<dir>"}, liveGame, 0, "", ""},
      {"check not made",
       GRREPORT_PROGRAM,
       {"--check", "<dir>"},
       overfullGame,
       1,
       "grreport: cannot make the report: " + tooLarge,
       ""},
      {"check warns",
       GRREPORT_PROGRAM,
       {"--check", "<dir>"},
       warnedGame,
       2,
       "",
       "warning DATE.GRD: the last run was 43 days ago"},
      {"check of a refused night", GRREPORT_PROGRAM, {"--check", "<dir>"}, refusedGame, 0, "", ""},
      {"check of no game",
       GRREPORT_PROGRAM,
       {"--check", "<dir>"},
       noGame,
       3,
       "grreport: " + notAGame,
       ""},
      {"check finds an error",
       GRREPORT_PROGRAM,
       {"--check", "<dir>"},
       failingGame,
       4,
       "",
       "tonight's run fails with Error 6 in line 2000"},
      {"check bad usage",
       GRREPORT_PROGRAM,
       {"--check", "--as"},
       liveGame,
       64,
       "grreport: option '--as' needs a user name; try 'grreport --help'\n",
       ""},
  };
  for (const StatusCase& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    each.make(game);
    std::vector<std::string> arguments;
    for (const std::string& argument : each.arguments)
      arguments.push_back(argument == "<dir>" ? game.path() : argument);
    const ProgramRun run = runProgram(each.program, arguments, game.path(), StandardOutput::file);
    EXPECT_EQ(run.status, each.status) << run.out << run.err;
    const std::string err = substituted(each.err, "<dir>", game.path());
    if (err.ends_with("*")) {
      EXPECT_EQ(run.err.rfind(err.substr(0, err.size() - 1), 0), 0u) << run.err;
    } else {
      EXPECT_EQ(run.err, err);
    }
    if (!each.outHolds.empty()) {
      EXPECT_NE(run.out.find(each.outHolds), std::string::npos) << run.out;
    }
  }
}

// The dry run's status, then the real run on the same game: what the one
// foresees, the other does.
TEST(ExitStatusTest, TheDryRunForeseesTheRunThatFollows) {
  const struct {
    const char* name;
    void (*make)(const GameDir&);
    int foreseen;
    int status;
  } cases[] = {
      {"done", liveGame, 0, 0},
      {"refused", refusedGame, 2, 2},
      {"failed", failingGame, 4, 1},
      {"done with a warning", warnedGame, 5, 0},
      {"wiped, warned of", wipedGame, 5, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    each.make(game);
    const ProgramRun dry = runProgram(GRMAINT_PROGRAM, {"--dry-run"}, game.path());
    EXPECT_EQ(dry.status, each.foreseen) << dry.out << dry.err;
    // So that `grmaint -n && grmaint` runs only a night foreseen as clean.
    const ProgramRun run = runProgram(GRMAINT_PROGRAM, {}, game.path());
    EXPECT_EQ(run.status, each.status) << run.out << run.err;
  }
}

// Findings or a preview that could not be written are a check or dry run
// that could not be made, whatever they held.
TEST(ExitStatusTest, WhatCouldNotBeWrittenIsStatusOne) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    void (*make)(const GameDir&);
    std::string err;
  } cases[] = {
      {"warnings", {"--check", "<dir>"}, warnedGame, "grreport: cannot write the report: "},
      {"errors", {"--check", "<dir>"}, failingGame, "grreport: cannot write the report: "},
      {"a dry run that fails", {"-n"}, failingGame, "grmaint: cannot write to standard output: "},
  };
  for (const auto& each : cases) {
    for (const StandardOutput output : {StandardOutput::closed, StandardOutput::full}) {
      SCOPED_TRACE(std::string(each.name) + " " + std::to_string(static_cast<int>(output)));
      GameDir game;
      each.make(game);
      std::vector<std::string> arguments;
      for (const std::string& argument : each.arguments)
        arguments.push_back(argument == "<dir>" ? game.path() : argument);
      const char* program = arguments.front() == "-n" ? GRMAINT_PROGRAM : GRREPORT_PROGRAM;
      const ProgramRun run = runProgram(program, arguments, game.path(), output);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_EQ(run.err.rfind(each.err, 0), 0u) << run.err;
    }
  }
}

}  // namespace
}  // namespace grmaint::reportTest
