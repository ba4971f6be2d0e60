// grmaint -C DIR through the real program, started in another directory: the
// run, the dry run and the undo do in DIR what they do started there, byte
// for byte; DIR taken as the current directory is taken, for the identity
// of its owner as well; and a DIR that is no directory is no game.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "data/player_file.h"
#include "support/expected.h"
#include "support/game_dir.h"
#include "support/program_run.h"
#include "support/records.h"

namespace grmaint {
namespace {

using test::GameDir;
using test::ProgramRun;
using test::runProgram;

std::string player(const std::string& name, const std::string& date) {
  return test::record(playerRecord::widths, {name, name + " of the reef", date});
}

// Ann stays, Bob has been away since 1990 and goes.
void twoPlayers(const GameDir& game) {
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("HELLO.TXT", "Welcome\r\n");
  game.write("SAILORS.GRD", player("Ann", "12-31-2999") + player("Bob", "01-01-1990"));
}

// What a run leaves with what differs from one run to the next made alike:
// the random roster, the times of day and the run's timing; the undo data,
// which holds the roster's checksum, by its presence.
std::map<std::string, std::string> comparable(const GameDir& game) {
  std::map<std::string, std::string> files;
  for (const std::string& name : game.names()) {
    std::string bytes = game.read(name);
    if (name == "SHIPS.GRD") bytes = std::to_string(std::count(bytes.begin(), bytes.end(), '\n'));
    if (name == "GRMAINT.UND") bytes = "present";
    bytes = std::regex_replace(bytes, std::regex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]"), "HH:MM:SS");
    bytes = std::regex_replace(bytes, std::regex(" ms=[0-9]+( |\r\n)"), " ms=N$1");
    // The machine's start as the host tells it, read anew by each run.
    bytes = std::regex_replace(bytes, std::regex(" boot=[^ \r]+"), " boot=B");
    files[name] = bytes;
  }
  return files;
}

std::string withPath(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Each command in a game started there, and with -C from a directory of
// its own: the same status, console, standard error and files.
TEST(DirectoryOptionTest, RunDryRunAndUndoInDirAsStartedThere) {
  const std::vector<std::vector<std::string>> commands = {
      {}, {"--dry-run"}, {"--undo", "--dry-run"}, {"--undo"}};
  GameDir here;
  GameDir there;
  GameDir elsewhere;
  twoPlayers(here);
  twoPlayers(there);
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.empty() ? "run" : command.front() + " " + std::to_string(command.size()));
    const ProgramRun expected = runProgram(GRMAINT_PROGRAM, command, here.path());
    std::vector<std::string> arguments = {"-C", there.path()};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const ProgramRun got = runProgram(GRMAINT_PROGRAM, arguments, elsewhere.path());
    EXPECT_EQ(got.status, expected.status);
    EXPECT_EQ(got.out, withPath(expected.out, here.path(), there.path()));
    EXPECT_EQ(got.err, withPath(expected.err, here.path(), there.path()));
    EXPECT_EQ(comparable(there), comparable(here));
    EXPECT_TRUE(elsewhere.names().empty());
  }
  // The run did its work, and the undo took it back.
  EXPECT_EQ(there.read("SAILORS.GRD"), player("Ann", "12-31-2999") + player("Bob", "01-01-1990"));
}

// A failure in DIR names DIR in its next step and its check, as the run
// started there does.
TEST(DirectoryOptionTest, AFailureInDirNamesDir) {
  GameDir game;
  GameDir elsewhere;
  game.write("GRMAINT.CFG", "30\r\n1-1\r\n");
  game.write("SAILORS.GRD", player("Ann", "12-31-2999"));
  const ProgramRun failed = runProgram(GRMAINT_PROGRAM, {"-C", game.path()}, elsewhere.path());
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.err.ends_with("\n" + test::nextStepLines(game.path(), true))) << failed.err;
  EXPECT_NE(game.read("GRMAINT.ERR").find("Error 6 in line 2000"), std::string::npos);
}

// Root runs in a game of another user as that user, started there or not;
// the check the failure names judges for that user.
TEST(DirectoryOptionTest, RootTakesOnTheOwnerOfDir) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run in another user's game";
  constexpr uid_t nobody = 65534;
  GameDir game;
  GameDir elsewhere;
  game.write("GRMAINT.CFG", "30\r\n1-1\r\n");
  game.write("SAILORS.GRD", player("Ann", "12-31-2999"));
  ASSERT_EQ(::chown(game.path().c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chown((game.path() + "/SAILORS.GRD").c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chown((game.path() + "/GRMAINT.CFG").c_str(), nobody, nobody), 0);
  const ProgramRun failed = runProgram(GRMAINT_PROGRAM, {"-C", game.path()}, elsewhere.path());
  EXPECT_EQ(failed.status, 1) << failed.err;
  const struct passwd* entry = ::getpwuid(nobody);
  const std::string name = entry != nullptr ? entry->pw_name : std::to_string(nobody);
  EXPECT_TRUE(failed.err.ends_with("\n" + test::nextStepLines(game.path(), true, name)))
      << failed.err;
  for (const std::string& file : game.names()) {
    struct stat info {};
    ASSERT_EQ(::lstat((game.path() + "/" + file).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody) << file;
  }
}

// A user who runs a game that another user owns (a game shared through its
// bits) is named in the check, which root would otherwise judge as the
// directory's owner, and so foresee a clean night that fails again for this
// user; the game's owner running it, as started there or with -C, is not.
TEST(DirectoryOptionTest, AUserWhoDoesNotOwnTheGameIsNamedInTheCheck) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  constexpr uid_t nobody = 65534;
  const struct passwd* entry = ::getpwuid(nobody);
  const std::string name = entry != nullptr ? entry->pw_name : std::to_string(nobody);
  const struct {
    uid_t owner;
    std::string checkAs;
  } cases[] = {{0, name}, {nobody, ""}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.owner);
    GameDir game;
    GameDir elsewhere;
    game.write("GRMAINT.CFG", "30\r\n1-1\r\n");
    game.write("SAILORS.GRD", player("Ann", "12-31-2999"));
    for (const std::string& file : game.names())
      ASSERT_EQ(::chmod((game.path() + "/" + file).c_str(), 0666), 0);
    ASSERT_EQ(::chmod(game.path().c_str(), 0777), 0);
    ASSERT_EQ(::chown(game.path().c_str(), each.owner, each.owner), 0);
    ASSERT_EQ(::chmod(elsewhere.path().c_str(), 0777), 0);
    const auto asNobody = [] {
      const gid_t group = nobody;
      if (::setgroups(1, &group) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
          ::setresuid(nobody, nobody, nobody) != 0)
        ::_exit(99);
    };
    const ProgramRun failed = runProgram(GRMAINT_PROGRAM, {"-C", game.path()}, elsewhere.path(),
                                         test::StandardOutput::file, asNobody);
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_TRUE(failed.err.ends_with("\n" + test::nextStepLines(game.path(), true, each.checkAs)))
        << failed.err;
  }
}

// A DIR that is missing or a file is no game, as grreport takes it, and
// nothing is made anywhere.
TEST(DirectoryOptionTest, ADirThatIsNoDirectory) {
  GameDir elsewhere;
  GameDir game;
  twoPlayers(game);
  const std::string missing = elsewhere.path() + "/missing";
  const std::string file = game.path() + "/SAILORS.GRD";
  const struct {
    std::string dir;
    int status;
    std::string err;
  } cases[] = {
      {missing, 3,
       "grmaint: '" + missing +
           "' is not a game directory (it holds none of DATE.GRD, SHIPS.GRD, SAILORS.GRD, "
           "GREEF.GRD, TEAM.GRD, WHO.GRD, GAB.GRD, GRMAINT.CFG, HELLO.TXT, GRMAINT.ERR); nothing "
           "was done\ngrmaint: to start a new game there, create an empty SAILORS.GRD first, as "
           "the game's user\n"},
      {file, 3,
       "grmaint: '" + file +
           "' is not a game directory (it holds none of DATE.GRD, SHIPS.GRD, SAILORS.GRD, "
           "GREEF.GRD, TEAM.GRD, WHO.GRD, GAB.GRD, GRMAINT.CFG, HELLO.TXT, GRMAINT.ERR); nothing "
           "was done\ngrmaint: to start a new game there, create an empty SAILORS.GRD first, as "
           "the game's user\n"},
  };
  const std::map<std::string, std::string> before = comparable(game);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.dir);
    const ProgramRun run = runProgram(GRMAINT_PROGRAM, {"-C", each.dir}, elsewhere.path());
    EXPECT_EQ(run.status, each.status);
    EXPECT_EQ(run.err, each.err);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(elsewhere.names().empty());
  }
  EXPECT_EQ(comparable(game), before);
}

}  // namespace
}  // namespace grmaint
