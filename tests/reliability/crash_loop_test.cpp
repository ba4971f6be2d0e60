// Stops a whole run dead at every file operation in turn, in a child process
// as a kill would, then runs the next day and checks that the game is whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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

using test::blanks;
using test::GameDir;
using test::playerRec;

// A state record of a sloop at `location`, held there since `heldSince`.
std::string sloopState(std::string_view location, std::string_view heldSince) {
  return test::sloopStateRec(location, "0", heldSince, "");
}

std::string sailorWho(std::string_view location) { return test::sloopWhoRec(location, "Sailor"); }

constexpr DateTime rolloverDay{1991, 3, 1, 1, 0, 0};
constexpr DateTime nextDay{1991, 3, 2, 1, 0, 0};

// A rollover day: Ann stays, Bob goes, Cid is held since two days and goes.
void rolloverGame(GameDir& game) {
  game.write("DATE.GRD", "02-28-1991\r\n");
  game.write("GRMAINT.CFG", "90\r\n03-01-1991\r\n");
  game.write("HELLO.TXT", "Welcome\r\n0215Rollover on March 1, 1990\r\n");
  game.write("SHIPS.GRD", "1,13,1000\r\n");
  game.write("SAILORS.GRD", playerRec("Ann", "02-27-1991", "x") +
                                playerRec("Bob", "01-01-1991", "x") +
                                playerRec("Cid", "02-28-1991", "x"));
  game.write("GREEF.GRD",
             std::string(2 * stateRecord::recordLength, '0') + sloopState("0910", "02-27-1991"));
  game.write("WHO.GRD", sailorWho("0000") + sailorWho("0000") + sailorWho("0910"));
  game.write("GAB.GRD", blanks(gabRecord::recordLength));
}

// No rollover: Cid is let go, Dee stays held.
void releaseGame(GameDir& game) {
  game.write("DATE.GRD", "02-28-1991\r\n");
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("SAILORS.GRD",
             playerRec("Cid", "02-28-1991", "x") + playerRec("Dee", "02-28-1991", "x"));
  game.write("GREEF.GRD", sloopState("0910", "02-20-1991") + sloopState("0910", "02-28-1991"));
  game.write("WHO.GRD", sailorWho("0910") + sailorWho("0910"));
}

// The last player has gone: the game is wiped.
void wipeGame(GameDir& game) {
  game.write("DATE.GRD", "02-28-1991\r\n");
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("SAILORS.GRD", playerRec("Bob", "01-01-1991", "x"));
  game.write("GREEF.GRD", sloopState("0406", ""));
  game.write("WHO.GRD", sailorWho("0406"));
  game.write("TEAM.GRD", std::string(teamRecord::recordLength, 't'));
  game.write("GAB.GRD", std::string(gabRecord::recordLength, 'g'));
}

bool isWholeTextFile(const std::string& content, std::size_t lines) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < content.size();) {
    const std::size_t end = content.find("\r\n", pos);
    if (end == std::string::npos) return false;
    ++count;
    pos = end + 2;
  }
  return lines == 0 || count == lines;
}

// Every player's state and who records name the same location.
void expectStateAndWhoAgree(const GameDir& game) {
  const std::string states = game.read("GREEF.GRD");
  const std::string whos = game.exists("WHO.GRD") ? game.read("WHO.GRD") : "";
  constexpr std::size_t stateLength = stateRecord::recordLength;
  constexpr std::size_t whoLength = whoRecord::recordLength;
  for (std::size_t p = 0; (p + 1) * stateLength <= states.size(); ++p) {
    const std::string location = states.substr(p * stateLength, 4);
    if (location == "    ") continue;  // a departed player
    ASSERT_GE(whos.size(), (p + 1) * whoLength) << "player " << p + 1;
    EXPECT_EQ(whos.substr(p * whoLength, 4), location) << "player " << p + 1;
  }
}

struct Scenario {
  const char* name;
  void (*prepare)(GameDir&);
  // What the next run must have finished, on top of a whole game.
  void (*checkNextRun)(const GameDir&);
};

const Scenario scenarios[] = {
    {"rollover", rolloverGame,
     [](const GameDir& game) {
       // The whole rollover, done again by the next run when it was stopped.
       EXPECT_EQ(game.read("GRMAINT.CFG"), "90\r\n06-01-1991\r\n");
       EXPECT_EQ(game.read("HELLO.TXT"),
                 "Welcome\r\n0515Rollover on June 1, 1991\r\n0520Rollover on June 1, 1991\r\n"
                 "0525Rollover on June 1, 1991\r\n");
       EXPECT_FALSE(game.exists("GAB.GRD"));
       EXPECT_EQ(game.read("GREEF.GRD").substr(4, 1), "0");  // season-start values
       expectStateAndWhoAgree(game);
     }},
    {"release", releaseGame,
     [](const GameDir& game) {
       EXPECT_NE(game.read("GREEF.GRD").substr(0, 4), "0910");
       expectStateAndWhoAgree(game);
     }},
    {"wipe", wipeGame,
     [](const GameDir& game) {
       // An interrupted wipe is finished: only what a run in an empty game writes is left.
       for (const char* name : {"GREEF.GRD", "WHO.GRD", "TEAM.GRD", "GAB.GRD"}) {
         EXPECT_FALSE(game.exists(name)) << name;
       }
       if (game.exists("SAILORS.GRD")) {
         EXPECT_EQ(game.read("SAILORS.GRD"), "");
       }
     }},
};

TEST(CrashLoopTest, NextRunAfterAStopAtAnyPointCompletesCleanly) {
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    GameDir reference;
    scenario.prepare(reference);
    reference.platform().setNow(rolloverDay);
    ASSERT_EQ(reference.run(), exitDone);
    const long points = reference.platform().operationCount();
    long completed = 0;
    for (long point = 1; point <= points; ++point) {
      SCOPED_TRACE("stopped at operation " + std::to_string(point));
      GameDir game;
      scenario.prepare(game);
      std::fflush(nullptr);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        game.platform().setNow(rolloverDay);
        game.platform().crashAt(point);
        game.run();
        std::_Exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 137);

      for (const char* name : {"DATE.GRD", "GRMAINT.CFG", "HELLO.TXT", "SHIPS.GRD"}) {
        if (game.exists(name)) {
          EXPECT_TRUE(isWholeTextFile(game.read(name), 0)) << name << ": " << game.read(name);
        }
      }
      game.platform().setNow(nextDay);
      EXPECT_EQ(game.run(), exitDone) << game.platform().console();
      for (const std::string& name : game.names())
        EXPECT_EQ(name.find(".TMP"), std::string::npos) << name;
      if (game.exists("DATE.GRD")) {
        EXPECT_EQ(game.read("DATE.GRD"), "03-02-1991\r\n");
        EXPECT_TRUE(isWholeTextFile(game.read("SHIPS.GRD"), 14));
      }
      EXPECT_TRUE(isWholeTextFile(game.read("GRMAINT.CFG"), 2));
      scenario.checkNextRun(game);
      if (!::testing::Test::HasFailure()) ++completed;
    }
    std::printf("%s: crash points: %ld, next runs complete: %ld\n", scenario.name, points,
                completed);
  }
}

}  // namespace
}  // namespace grmaint
