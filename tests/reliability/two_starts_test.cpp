// Two real grmaint processes started at once in the same game directory:
// exactly one does the day's work, the other is refused as a second run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "run/run_sequence.h"
#include "support/game_dir.h"
#include "support/lock_holding.h"
#include "support/records.h"

namespace grmaint {
namespace {

// Starts grmaint in `directory` with its console going to `console`.
pid_t start(const std::string& directory, const std::string& console = "/dev/null") {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) std::_Exit(100);
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::execl(GRMAINT_PROGRAM, GRMAINT_PROGRAM, static_cast<char*>(nullptr));
    std::_Exit(101);
  }
  return child;
}

int finish(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(TwoStartsTest, ExactlyOneRunDoesTheWork) {
  constexpr int rounds = 40;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test::GameDir game;
    game.write("GRMAINT.CFG", "NO\r\n");
    game.write("SAILORS.GRD", test::playerRec("Ann", "Unknown", "x"));
    const pid_t first = start(game.path());
    const pid_t second = start(game.path());
    const int a = finish(first);
    const int b = finish(second);
    EXPECT_TRUE((a == exitDone && b == exitRefused) || (a == exitRefused && b == exitDone))
        << a << " " << b;
    EXPECT_FALSE(game.exists("GRMAINT.ERR"));
    for (const std::string& name : game.names()) EXPECT_EQ(name.find(".TMP"), std::string::npos);
  }
}

// Both starts wait on a lock file open to all while a third process holds
// it; once it lets go, the first to take it replaces the file, and the other
// finds the name moved on, starts again, and is then refused as a second run.
TEST(TwoStartsTest, StartsWaitingAcrossAReplacementOfTheLockFileRunOneAfterTheOther) {
  constexpr int rounds = 10;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test::GameDir game;
    test::GameDir consoles;
    game.write("GRMAINT.CFG", "NO\r\n");
    game.write("SAILORS.GRD", test::playerRec("Ann", "Unknown", "x"));
    game.write("GRMAINT.LCK", "");
    const std::string lockPath = game.path() + "/GRMAINT.LCK";
    ASSERT_EQ(::chmod(lockPath.c_str(), 0666), 0);
    test::HeldLockFile held(lockPath);
    ASSERT_TRUE(held.held());
    const pid_t first = start(game.path(), consoles.path() + "/first");
    const pid_t second = start(game.path(), consoles.path() + "/second");
    // Let go only once both say that they wait.
    const auto waiting = [&](const char* name) {
      return consoles.exists(name) && consoles.read(name).find("waiting") != std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(waiting("first") && waiting("second")) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(waiting("first") && waiting("second"));
    struct stat old {};
    ASSERT_EQ(::fstat(held.descriptor(), &old), 0);
    held.letGo();
    const int a = finish(first);
    const int b = finish(second);
    EXPECT_TRUE((a == exitDone && b == exitRefused) || (a == exitRefused && b == exitDone))
        << a << " " << b;
    EXPECT_FALSE(game.exists("GRMAINT.ERR"));
    struct stat now {};
    ASSERT_EQ(::lstat(lockPath.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode, S_IFREG | 0600);
    EXPECT_NE(now.st_ino, old.st_ino);
    for (const std::string& name : game.names()) {
      EXPECT_EQ(name.find(".TMP"), std::string::npos);
      EXPECT_EQ(name.find(".NEW"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace grmaint
