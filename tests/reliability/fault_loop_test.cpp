// Fails every file operation of a whole run in turn, once alone and once with
// every operation after it, for each kind of failure, and checks that each run
// ends as it must: a step that expects its failure goes on, every other
// failure ends through the error trap, no file written whole is ever torn, and
// no open or temporary file is left behind.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/gab_file.h"
#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "run/run_sequence.h"
#include "support/game_dir.h"
#include "support/records.h"

namespace grmaint {
namespace {

using test::FaultRule;
using test::GameDir;
using test::Operation;
using test::OperationRecord;
using test::record;

struct Scenario {
  const char* name;
  DateTime when;
  std::map<std::string, std::string> files;
};

const std::string oldHello =
    "Welcome aboard\r\n\"Quoted line\"\r\n0215Rollover on March 1, 1990\r\n"
    "0220Rollover on March 1, 1990\r\n0225Rollover on March 1, 1990\r\nLast line\r\n";

// Players: 1 active in team 1, 2 gone in team 1, 3 gone without a team,
// 4 held at the holding cell since three days, 5 active elsewhere with a stale date.
std::map<std::string, std::string> richGame(const std::string& rolloverDate) {
  const test::SloopCrew crew = test::sloopCrew();
  const auto& gw = gabRecord::widths;
  return {
      {"DATE.GRD", "02-28-1991\r\n"},
      {"GRMAINT.CFG", "90\r\n" + rolloverDate + "\r\n"},
      {"HELLO.TXT", oldHello},
      {"SHIPS.GRD", "1,13,1000\r\n"},
      {"SAILORS.GRD", crew.players},
      {"GREEF.GRD", crew.states},
      {"WHO.GRD", crew.whos},
      {"TEAM.GRD", crew.teams},
      {"GAB.GRD", record(gw, {"AB", "1", "03", "00", "fresh", "", "", "02-27-1991"}) +
                      record(gw, {"MR", "2", "01", "00", "old", "", "", "02-01-1991"})},
      {"NOTES.TXT", "not ours\n"},
  };
}

const Scenario scenarios[] = {
    {"rollover day", {1991, 3, 1, 4, 5, 6}, richGame("03-01-1991")},
    {"ordinary day", {1991, 3, 1, 4, 5, 6}, richGame("06-01-1991")},
};

const char* const wholeFiles[] = {"DATE.GRD", "SHIPS.GRD", "GRMAINT.CFG", "HELLO.TXT"};

struct Outcome {
  int status = 0;
  std::string console;
  std::string errors;
  bool historyLost = false;
  std::map<std::string, std::string> files;
  std::vector<OperationRecord> operations;
  int openFiles = 0;
};

std::map<std::string, std::string> filesOf(const GameDir& game) {
  std::map<std::string, std::string> files;
  for (const std::string& name : game.names()) files[name] = game.read(name);
  return files;
}

void prepare(GameDir& game, const Scenario& scenario) {
  for (const auto& [name, content] : scenario.files) game.write(name, content);
  game.platform().setNow(scenario.when);
}

Outcome runOnce(const Scenario& scenario, const std::vector<FaultRule>& faults, GameDir& game) {
  prepare(game, scenario);
  for (const FaultRule& rule : faults) game.platform().addFault(rule);
  Outcome outcome;
  outcome.status = game.run();
  outcome.console = game.platform().consoleSinceClear();
  // The line that says the history could not be written stands apart from
  // the run's own diagnostics.
  outcome.errors = game.platform().errors();
  const std::string historyNotice = "grmaint: the history GRMAINT.LOG could not be written";
  const std::size_t notice = outcome.errors.find(historyNotice);
  if (notice != std::string::npos) {
    outcome.historyLost = true;
    outcome.errors.erase(notice, outcome.errors.find('\n', notice) + 1 - notice);
  }
  outcome.files = filesOf(game);
  outcome.operations = game.platform().operations();
  outcome.openFiles = game.platform().openFiles();
  return outcome;
}

// Whether a failure of operation k is one that its step expects, so that the run goes on.
bool expectedFailure(const std::vector<OperationRecord>& operations, std::size_t k) {
  const OperationRecord& op = operations[k];
  if (op.fileName.rfind("HELLO.TXT", 0) == 0) return true;
  // The history's line comes after the run; its loss changes nothing else.
  if (op.fileName == "GRMAINT.LOG") return true;
  if (op.fileName == "GRMAINT.CFG" && op.operation != Operation::rename) return true;
  if (op.fileName == "DATE.GRD" && op.operation != Operation::rename) return true;
  // Housekeeping of stale temporary files before the day is recorded.
  if (op.operation == Operation::list) {
    for (std::size_t i = 0; i < k; ++i) {
      if (operations[i].fileName == "DATE.GRD.TMP") return false;
    }
    return true;
  }
  if (op.fileName == "GAB.GRD" && op.operation == Operation::remove) {
    // The rollover's deletion, not the expiry's: the rollover's new schedule
    // is written after it.
    for (std::size_t i = k + 1; i < operations.size(); ++i) {
      if (operations[i].fileName == "GRMAINT.CFG" && operations[i].operation == Operation::rename)
        return true;
    }
  }
  return false;
}

std::string trapPattern(int code) { return "Error " + std::to_string(code) + " in line number "; }

std::string diagnosticsStart(FailureCode code) {
  const char* const meanings[] = {"", "file not found", "not a file", "permission denied",
                                  "disk full"};
  const int number = static_cast<int>(code);
  const std::string meaning = number < 5 ? meanings[number] : "read, write or system failure";
  return "grmaint: error " + std::to_string(number) + " (" + meaning + ") at step ";
}

const FailureCode kinds[] = {FailureCode::notFound, FailureCode::diskFull, FailureCode::ioError,
                             FailureCode::permissionDenied};

TEST(FaultLoopTest, EveryFileOperationFailingEndsTheRunAsItMust) {
  long runs = 0;
  long held = 0;
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    GameDir cleanGame;
    const Outcome clean = runOnce(scenario, {}, cleanGame);
    ASSERT_EQ(clean.status, exitDone) << clean.console;
    const std::size_t count = clean.operations.size();
    std::printf("[ %s ] fault-free run: K = %zu file operations\n", scenario.name, count);

    // What a file written whole may hold after any run: its old content, its
    // new one, or what a step's own fallback writes instead.
    std::map<std::string, std::set<std::string>> allowed;
    for (const char* name : wholeFiles) {
      const auto old = scenario.files.find(name);
      allowed[name].insert(old == scenario.files.end() ? "<none>" : old->second);
      allowed[name].insert(clean.files.at(name));
    }
    allowed["GRMAINT.CFG"].insert("90\r\n06-01-1991\r\n");
    const std::string june =
        "0515Rollover on June 1, 1991\r\n0520Rollover on June 1, 1991\r\n"
        "0525Rollover on June 1, 1991\r\n";
    allowed["HELLO.TXT"].insert("Welcome aboard\r\n\"Quoted line\"\r\nLast line\r\n" + june);

    for (std::size_t k = 0; k < count; ++k) {
      for (const FailureCode code : kinds) {
        for (const bool persistent : {false, true}) {
          SCOPED_TRACE("operation " + std::to_string(k + 1) + " " +
                       test::operationName(clean.operations[k].operation) + " " +
                       clean.operations[k].fileName + " code " +
                       std::to_string(static_cast<int>(code)) +
                       (persistent ? " from on" : " once"));
          GameDir game;
          FaultRule rule;
          rule.nth = static_cast<long>(k + 1);
          rule.persistent = persistent;
          rule.code = code;
          const Outcome outcome = runOnce(scenario, {rule}, game);
          ++runs;
          const int failures = ::testing::Test::HasFailure() ? 1 : 0;

          EXPECT_EQ(outcome.openFiles, 0);
          const OperationRecord& failing = clean.operations[k];
          const bool helloMissing = failing.operation == Operation::open &&
                                    failing.fileName == "HELLO.TXT" &&
                                    code == FailureCode::notFound;
          for (const char* name : wholeFiles) {
            const auto found = outcome.files.find(name);
            if (std::string(name) == "HELLO.TXT" && helloMissing && !persistent &&
                found != outcome.files.end() && found->second == june) {
              continue;  // a missing file is written with the three lines alone
            }
            const std::string content = found == outcome.files.end() ? "<none>" : found->second;
            EXPECT_EQ(allowed[name].count(content), 1u) << name << " holds " << content;
          }
          if (!persistent) {
            for (const auto& [name, content] : outcome.files) {
              EXPECT_EQ(name.find(".TMP"), std::string::npos) << name;
            }
          }
          if (!persistent && expectedFailure(clean.operations, k)) {
            EXPECT_EQ(outcome.status, exitDone) << outcome.console;
          }
          // Only a failure on the history itself loses its line.
          if (!persistent && failing.fileName != "GRMAINT.LOG") {
            EXPECT_FALSE(outcome.historyLost);
          }
          if (!persistent && !expectedFailure(clean.operations, k)) {
            EXPECT_EQ(outcome.status, exitFailed);
          }
          if (outcome.status == exitFailed) {
            EXPECT_NE(outcome.console.find(trapPattern(static_cast<int>(code))), std::string::npos)
                << outcome.console;
            // One diagnostics line, naming the failing operation's file, the
            // next step under it and the check that tells the cause last.
            const std::size_t end = outcome.errors.find('\n');
            const std::size_t next = outcome.errors.find('\n', end + 1);
            EXPECT_EQ(outcome.errors.substr(next + 1),
                      "grmaint: the cause and its fix: grreport --check " + game.path() + "\n")
                << outcome.errors;
            EXPECT_EQ(outcome.errors.rfind(diagnosticsStart(code), 0), 0u) << outcome.errors;
            EXPECT_EQ(outcome.errors.find("grmaint: in " + game.path() + ": fix it, then ", end),
                      end + 1)
                << outcome.errors;
            if (!persistent) {
              const std::string named = failing.fileName.empty() ? "" : ": " + failing.fileName;
              EXPECT_NE(outcome.errors.find(named + ": injected " +
                                            test::operationName(failing.operation) + " failure\n"),
                        std::string::npos)
                  << outcome.errors;
            }
            const bool logFailed = persistent || clean.operations[k].fileName == "GRMAINT.ERR";
            if (!logFailed) {
              const auto log = outcome.files.find("GRMAINT.ERR");
              ASSERT_NE(log, outcome.files.end());
              EXPECT_EQ(log->second.substr(0, 53), std::string(51, '*') + "\r\n");
              EXPECT_NE(log->second.find(": Error " + std::to_string(static_cast<int>(code)) +
                                         " in line "),
                        std::string::npos);
            }
          } else {
            EXPECT_EQ(outcome.status, exitDone);
            EXPECT_EQ(outcome.errors, "");
          }
          if (persistent) {
            // The next day's fault-free run leaves no temporary file behind.
            game.platform().clearFaults();
            game.platform().setNow({1991, 3, 2, 4, 0, 0});
            const int next = game.run();
            EXPECT_TRUE(next == exitDone || next == exitFailed) << next;
            for (const std::string& name : game.names()) {
              EXPECT_EQ(name.find(".TMP"), std::string::npos) << name;
            }
          }
          if ((::testing::Test::HasFailure() ? 1 : 0) == failures) ++held;
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
  std::printf("fault runs: %ld, held: %ld\n", runs, held);
}

}  // namespace
}  // namespace grmaint
