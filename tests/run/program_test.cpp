// The real grmaint in a child process, in a fresh temporary directory, with
// its standard output and error captured: the options that only inform, the
// refusal of a directory that is no game, the diagnostics, and a console
// that is closed, full or gone.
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
#include "support/game_dir.h"
#include "support/program_run.h"
#include "support/records.h"

namespace grmaint {
namespace {

using test::GameDir;
using test::ProgramRun;
using test::runProgram;
using test::StandardOutput;

// The times of a directory and of the entries named, to the nanosecond.
struct Times {
  long long modified = 0;
  long long accessed = 0;
  long long changed = 0;
  bool operator==(const Times&) const = default;
};

long long nanoseconds(const timespec& time) { return time.tv_sec * 1000000000LL + time.tv_nsec; }

std::map<std::string, Times> timesOf(const GameDir& game, const std::vector<std::string>& names) {
  std::map<std::string, Times> times;
  for (const std::string& name : names) {
    const std::string path = name == "." ? game.path() : game.path() + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) ADD_FAILURE() << "stat " << path;
    times[name] = {nanoseconds(info.st_mtim), nanoseconds(info.st_atim), nanoseconds(info.st_ctim)};
  }
  return times;
}

std::map<std::string, std::string> bytesOf(const GameDir& game) {
  std::map<std::string, std::string> bytes;
  for (const std::string& name : game.names()) bytes[name] = game.read(name);
  return bytes;
}

// Checks that nothing in the directory is read, written or even looked at
// between its construction and check(). The test's own reading comes after
// the times are taken before, and before they are taken again.
class Untouched {
 public:
  explicit Untouched(const GameDir& game) : game_(game), bytes_(bytesOf(game)) {
    names_ = game.names();
    names_.push_back(".");
    times_ = timesOf(game, names_);
  }
  void check() const {
    EXPECT_TRUE(timesOf(game_, names_) == times_) << "a time changed";
    EXPECT_EQ(bytesOf(game_), bytes_);
  }

 private:
  const GameDir& game_;
  std::map<std::string, std::string> bytes_;
  std::vector<std::string> names_;
  std::map<std::string, Times> times_;
};

std::string player(const std::string& name, const std::string& date) {
  return test::record(playerRecord::widths, {name, name + " of the reef", date});
}

// One player active far ahead, no rollover: a run that does its ordinary work.
void normalGame(const GameDir& game) {
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("HELLO.TXT", "Welcome\r\n");
  game.write("SAILORS.GRD", player("Ann", "12-31-2999"));
}

// A rollover date too short to read: the run fails through the error trap
// at the rollover check, after the day is recorded.
void failingGame(const GameDir& game) {
  game.write("GRMAINT.CFG", "30\r\n1-1\r\n");
  game.write("SAILORS.GRD", player("Ann", "12-31-2999"));
  game.write("GRMAINT.ERR", "older record\r\n");
}

TEST(ProgramTest, HelpAndVersionLeaveEveryByteAndTimestamp) {
  const struct {
    std::string argument;
    std::string start;
  } cases[] = {{"--help", "Usage: grmaint [-C DIR] [--help | --version | [--refuse-dangerous]\n"},
               {"-h", "Usage: grmaint [-C DIR] [--help | --version | [--refuse-dangerous]\n"},
               {"--version", std::string("grmaint ") + GRMAINT_VERSION + "\n"},
               {"-V", std::string("grmaint ") + GRMAINT_VERSION + "\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    GameDir game;
    normalGame(game);
    game.write("GAB.GRD", std::string(233, ' '));
    const Untouched untouched(game);
    const ProgramRun result = runProgram(GRMAINT_PROGRAM, {c.argument}, game.path());
    untouched.check();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind(c.start, 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

TEST(ProgramTest, BadUsageEndsWithStatus64AndTouchesNothing) {
  const std::vector<std::string> cases[] = {{"--bogus"},
                                            {""},
                                            {"--"},
                                            {"-x"},
                                            {"somedir"},
                                            {"/?"},
                                            {"--" + std::string(100000, 'y')},
                                            {"--help", "--version"},
                                            {"-n", "extra"},
                                            {"--undo", "--undo"},
                                            {"--undo", "-n", "-n"}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.front().substr(0, 20));
    GameDir game;
    normalGame(game);
    const Untouched untouched(game);
    const ProgramRun result = runProgram(GRMAINT_PROGRAM, arguments, game.path());
    untouched.check();
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.out, "");
    // One line: the problem, then where the usage is.
    EXPECT_EQ(result.err.rfind("grmaint: ", 0), 0u) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_TRUE(result.err.ends_with("; try 'grmaint --help'\n")) << result.err;
    EXPECT_LT(result.err.size(), 200u);
  }
}

TEST(ProgramTest, AnEmptyDirectoryIsRefusedAndNothingIsCreated) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--dry-run"}}) {
    GameDir home;
    home.write(".bashrc", "# a home directory\n");
    const std::string before = home.read(".bashrc");
    const ProgramRun result = runProgram(GRMAINT_PROGRAM, arguments, home.path());
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("grmaint: '" + home.path() + "' is not a game directory", 0), 0u)
        << result.err;
    EXPECT_EQ(home.names(), std::vector<std::string>{".bashrc"});
    EXPECT_EQ(home.read(".bashrc"), before);
  }
}

TEST(ProgramTest, OneDiagnosticsLinePerFailureNoneForARefusalOrAnOrdinaryRun) {
  GameDir failing;
  failingGame(failing);
  const ProgramRun failed = runProgram(GRMAINT_PROGRAM, {}, failing.path());
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("\nError 6 in line number 2000 \n"), std::string::npos);
  EXPECT_EQ(failed.err,
            "grmaint: error 6 (number or index out of range) at step 2000 (rollover check): "
            "text of 3 characters has no character 4\n"
            "grmaint: in " +
                failing.path() +
                ": take this night back with grmaint --undo, fix the cause, start grmaint again; "
                "if the undo refuses (the game changed since), fix the cause, remove DATE.GRD and "
                "start grmaint again\n"
                "grmaint: the cause and its fix: grreport --check " +
                failing.path() + "\n");
  const ProgramRun refused = runProgram(GRMAINT_PROGRAM, {}, failing.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "");

  GameDir normal;
  normalGame(normal);
  const ProgramRun done = runProgram(GRMAINT_PROGRAM, {}, normal.path());
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.err, "");
  EXPECT_NE(done.out.find("Files Updated for "), std::string::npos);

  GameDir wiped;
  wiped.write("GRMAINT.CFG", "NO\r\n");
  wiped.write("SAILORS.GRD", player("Gone", "01-01-1990"));
  const ProgramRun wipe = runProgram(GRMAINT_PROGRAM, {}, wiped.path());
  EXPECT_EQ(wipe.status, 0);
  // A wipe is a dangerous night: what was foreseen of it follows the notice.
  EXPECT_EQ(wipe.err,
            "grmaint: no player is left: deleted 5 files (*.GRD); the next run starts a new game\n"
            "grmaint: warning (wipe): tonight's run removes every player (1) and wipes the game: "
            "every *.GRD file is deleted\n"
            "grmaint: grmaint --undo takes this night back until the next run\n");
  // The lock files and the history are no game files: the wipe keeps them.
  EXPECT_EQ(wiped.gameNames(),
            (std::vector<std::string>{"GRMAINT.CFG", "GRMAINT.LCK", "GRMAINT.LOG", "GRMAINT.WLK"}));
}

TEST(ProgramTest, ADirectoryTheUserMayNotReadGivesTheSystemsReason) {
  GameDir game;
  normalGame(game);
  // Root reads any directory: the child gives up its rights instead.
  const bool root = ::geteuid() == 0;
  if (!root) ::chmod(game.path().c_str(), 0100);
  const ProgramRun result =
      runProgram(GRMAINT_PROGRAM, {}, game.path(), StandardOutput::file, [root] {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(103);
      });
  ::chmod(game.path().c_str(), 0700);
  // The child of root runs a game it does not own: root's check would judge
  // as the owner, so the line names the user.
  const struct passwd* nobody = root ? ::getpwuid(65534) : nullptr;
  const std::string checkAs =
      !root ? "" : "--as " + std::string(nobody != nullptr ? nobody->pw_name : "65534") + " ";
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("\nError 3 in line number 4 \n"), std::string::npos) << result.out;
  EXPECT_EQ(result.err,
            "grmaint: error 3 (permission denied) at step 4 (lock and daily guard): .: "
            "Permission denied\n"
            "grmaint: in " +
                game.path() + ": fix it, then start grmaint again\n" +
                "grmaint: the cause and its fix: grreport --check " + checkAs + game.path() + "\n");
  EXPECT_EQ(game.names(), (std::vector<std::string>{"GRMAINT.CFG", "HELLO.TXT", "SAILORS.GRD"}));
}

// What a run leaves, with what may differ from one run to the next made
// alike: the random roster, the time of day in the error log and the
// history, and the history's timing (the undo data, which holds the
// roster's checksum, is left out).
std::map<std::string, std::string> comparable(const GameDir& game) {
  std::map<std::string, std::string> files;
  const std::regex time(", [0-9][0-9]:[0-9][0-9]:[0-9][0-9]: ");
  for (const std::string& name : game.gameNames()) {
    std::string bytes = game.read(name);
    if (name == "SHIPS.GRD") bytes = std::to_string(std::count(bytes.begin(), bytes.end(), '\n'));
    if (name == "GRMAINT.ERR") bytes = std::regex_replace(bytes, time, ", HH:MM:SS: ");
    if (name == "GRMAINT.LOG") {
      bytes =
          std::regex_replace(bytes, std::regex(" [0-9][0-9]:[0-9][0-9]:[0-9][0-9] "), " HH:MM:SS ");
      bytes = std::regex_replace(bytes, std::regex(" ms=[0-9]+( |\r\n)"), " ms=N$1");
      // The machine's start as the host tells it, read anew by each run.
      bytes = std::regex_replace(bytes, std::regex(" boot=[^ \r]+"), " boot=B");
    }
    files[name] = bytes;
  }
  return files;
}

TEST(ProgramTest, AConsoleClosedFullOrGoneNeverChangesTheRun) {
  const std::pair<const char*, void (*)(const GameDir&)> games[] = {{"failing", failingGame},
                                                                    {"normal", normalGame}};
  for (const auto& [name, make] : games) {
    SCOPED_TRACE(name);
    GameDir reference;
    make(reference);
    const ProgramRun expected = runProgram(GRMAINT_PROGRAM, {}, reference.path());
    ASSERT_EQ(expected.status, std::string(name) == "failing" ? 1 : 0);
    for (const StandardOutput output :
         {StandardOutput::closed, StandardOutput::full, StandardOutput::readerGone}) {
      SCOPED_TRACE(static_cast<int>(output));
      GameDir game;
      make(game);
      const ProgramRun result = runProgram(GRMAINT_PROGRAM, {}, game.path(), output);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.status, expected.status);
      // The next step after a failure names the game's own directory.
      std::string err = expected.err;
      for (std::size_t at = err.find(reference.path()); at != std::string::npos;
           at = err.find(reference.path(), at + game.path().size()))
        err.replace(at, reference.path().size(), game.path());
      EXPECT_EQ(result.err, err);
      EXPECT_EQ(comparable(game), comparable(reference));
    }
  }
}

TEST(ProgramTest, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
  GameDir game;
  game.write("SAILORS.GRD", "");
  for (const char* option : {"--help", "--version", "--dry-run"}) {
    for (const StandardOutput output :
         {StandardOutput::closed, StandardOutput::full, StandardOutput::readerGone}) {
      SCOPED_TRACE(std::string(option) + " " + std::to_string(static_cast<int>(output)));
      const ProgramRun result = runProgram(GRMAINT_PROGRAM, {option}, game.path(), output);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err.rfind("grmaint: cannot write to standard output: ", 0), 0U)
          << result.err;
    }
  }
  EXPECT_EQ(game.names(), std::vector<std::string>{"SAILORS.GRD"});
}

TEST(ProgramTest, ADirectoryThatMayOnlyBeSearchedAndWrittenIsNoGameWithoutGameFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  GameDir game;
  game.write("NOTES.TXT", "mine");
  ASSERT_EQ(::chmod(game.path().c_str(), 0333), 0);
  const ProgramRun result = runProgram(GRMAINT_PROGRAM, {}, game.path(), StandardOutput::file, [] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(103);
  });
  ::chmod(game.path().c_str(), 0755);
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_EQ(game.names(), std::vector<std::string>{"NOTES.TXT"});
}

}  // namespace
}  // namespace grmaint
