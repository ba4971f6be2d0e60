// Two real grmaint processes started at once in the same game directory:
// exactly one does the day's work, the other is refused as a second run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "run/run_sequence.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

pid_t start(const std::string& directory) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) std::_Exit(100);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, STDOUT_FILENO);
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
    game.write("SAILORS.GRD",
               test::record(std::array<std::size_t, 3>{29, 29, 10}, {"Ann", "x", "Unknown"}));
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

}  // namespace
}  // namespace grmaint
