// Stops a whole run dead at every file operation in turn, in a child process
// as a kill would, then runs the next day and checks that the game is whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "run/run_sequence.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

using testing::GameDir;

std::string playerRecord(std::string_view name, std::string_view date) {
  return testing::record(std::array<std::size_t, 3>{29, 29, 10}, {name, "x", date});
}

void prepare(GameDir& game) {
  game.write("DATE.GRD", "02-28-1991\r\n");
  game.write("GRMAINT.CFG", "90\r\n03-01-1991\r\n");
  game.write("HELLO.TXT", "Welcome\r\n0215Rollover on March 1, 1990\r\n");
  game.write("SHIPS.GRD", "1,13,1000\r\n");
  game.write("SAILORS.GRD", playerRecord("Ann", "02-27-1991") + playerRecord("Bob", "01-01-1991"));
  game.write("GREEF.GRD", std::string(168, '0'));
  game.write("GAB.GRD", std::string(233, ' '));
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

TEST(CrashLoopTest, NextRunAfterAStopAtAnyPointCompletesCleanly) {
  GameDir reference;
  prepare(reference);
  reference.platform().setNow({1991, 3, 1, 1, 0, 0});
  ASSERT_EQ(reference.run(), exitDone);
  const long points = reference.platform().operationCount();
  long completed = 0;
  for (long point = 1; point <= points; ++point) {
    SCOPED_TRACE("stopped at operation " + std::to_string(point));
    GameDir game;
    prepare(game);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      game.platform().setNow({1991, 3, 1, 1, 0, 0});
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
    game.platform().setNow({1991, 3, 2, 1, 0, 0});
    EXPECT_EQ(game.run(), exitDone) << game.platform().console();
    for (const std::string& name : game.names()) EXPECT_EQ(name.find(".TMP"), std::string::npos) << name;
    EXPECT_EQ(game.read("DATE.GRD"), "03-02-1991\r\n");
    EXPECT_TRUE(isWholeTextFile(game.read("SHIPS.GRD"), 14));
    EXPECT_TRUE(isWholeTextFile(game.read("GRMAINT.CFG"), 2));
    if (!::testing::Test::HasFailure()) ++completed;
  }
  std::printf("crash points: %ld, next runs complete: %ld\n", points, completed);
}

}  // namespace
}  // namespace grmaint
