// grreport in a hostile directory and a hostile process: links in the place
// of game files, files that are not the game's, a lock held by another run,
// an output that cannot be written, and interruptions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maintenance_system.h"
#include "platform/platform_wrapper.h"
#include "platform/real_platform.h"
#include "report/dry_run.h"
#include "report_fixtures.h"
#include "support/lock_holding.h"
#include "support/temporary_area.h"

namespace grmaint::reportTest {
namespace {

namespace fs = std::filesystem;

using test::TemporaryArea;

// Waits for the child to end and folds both ways of ending into one number, as a shell does: an
// exit with 5 gives 5, a death by SIGTERM (15) gives 128 + 15 = 143.
int exitOf(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ReportSafetyTest, NothingIsReadThroughALinkInThePlaceOfAGameFile) {
  GameDir game;
  GameDir outside;
  smallGame(game);
  // The target holds a well-formed player record, so a report that followed the link would show
  // its name, and the search for "secret" below would find it.
  outside.write("shadow", playerRec("root:$6$secret", "04-09-1991"));
  // create_symlink fails if the name is taken, so the real file has to go first.
  removeFile(game, "SAILORS.GRD");
  fs::create_symlink(outside.path() + "/shadow", game.path() + "/SAILORS.GRD");
  ReportHarness harness(game);
  const ReportOutput output = harness.run({"--json"});
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_EQ(output.out.find("secret"), std::string::npos);
  EXPECT_NE(output.out.find("\"name\": \"SAILORS.GRD\",\n      \"reason\": \"not a regular file\""),
            std::string::npos)
      << output.out;
  EXPECT_TRUE(harness.temporaryAreaEmpty());
}

TEST(ReportSafetyTest, OnlyTheGamesOwnFilesAreRead) {
  GameDir game;
  smallGame(game);
  game.write("backup.tar", std::string(100000, 'b'));
  game.write("notes.txt", "notes");
  game.write("OLD.GRD", std::string(5000, 'o'));
  ReportHarness harness(game);
  // The faults go by name, so the game's own files still open as usual, and an empty left_out list
  // shows that none of the three was even tried.
  harness.onGameDirectory = [](TestPlatform& platform) {
    // Opening any of them would show it as left out.
    for (const char* name : {"backup.tar", "notes.txt", "OLD.GRD"}) {
      platform.addFault({test::Operation::open, std::string(name), std::nullopt, false,
                         FailureCode::permissionDenied});
    }
  };
  const ReportOutput output = harness.run({"--json"});
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_NE(output.out.find("\"left_out\": []"), std::string::npos) << output.out;
  EXPECT_EQ(output.out.find("backup.tar"), std::string::npos);
}

TEST(ReportSafetyTest, AGameHeldByAnotherRunPastTheLimitEndsWithStatusOne) {
  GameDir game;
  smallGame(game);
  ReportHarness harness(game);
  harness.onGameDirectory = [](TestPlatform& platform) { platform.holdLockElsewhere(true); };
  const ReportOutput output = harness.run({});
  EXPECT_EQ(output.status, 1);
  EXPECT_EQ(output.out, "");
  EXPECT_NE(output.err.find("another run holds the game"), std::string::npos) << output.err;
  EXPECT_TRUE(harness.temporaryAreaEmpty());
}

// While another run holds the game, each program says once, under its own
// name, that it waits; it goes on when the lock is let go.
TEST(ReportSafetyTest, AReaderWaitingForARunSaysSoUnderItsOwnName) {
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    const char* said;
    int status;
  };
  const Case cases[] = {
      {GRREPORT_PROGRAM,
       {"."},
       "grreport: another run is working on the game; waiting for it\n",
       0},
      // The small game's last run is long before today: a night warning.
      {GRMAINT_PROGRAM,
       {"--dry-run"},
       "grmaint: another run is working on the game; waiting for it\n",
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    GameDir game;
    smallGame(game);
    game.write("GRMAINT.LCK", "");
    // The lock is taken before the fork, so the child finds it held at its first try.
    test::HeldLockFile held(game.path() + "/GRMAINT.LCK");
    ASSERT_TRUE(held.held());
    GameDir scratch;
    const std::string errPath = scratch.path() + "/err";
    // The file must exist before the fork: the child opens it without O_CREAT, and the parent may
    // read it before the child has started.
    scratch.write("err", "");
    // Empties the stdio buffers, since the child gets a copy of them and could print the same text
    // a second time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      const int err = ::open(errPath.c_str(), O_WRONLY | O_APPEND, 0600);
      ::dup2(err, STDERR_FILENO);
      ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
      // Both programs work on the current directory here, so the child moves into the game. 102
      // here and 101 after a failed execv match no expected status.
      if (::chdir(game.path().c_str()) != 0) std::_Exit(102);
      std::vector<char*> argv{const_cast<char*>(c.program)};
      for (const std::string& argument : c.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(c.program, argv.data());
      std::_Exit(101);
    }
    // Polls for up to 400 * 25 ms = 10 seconds until the child has said something. Only then is
    // the lock let go, or the child might never have to wait. After a timeout it is let go too,
    // and the comparison below shows what is missing.
    for (int tries = 0; tries < 400 && scratch.read("err").empty(); ++tries) ::usleep(25000);
    held.letGo();
    // Reaped first, so that the child's standard error is complete when it is read. Comparing the
    // whole of it also catches a message said twice.
    const int status = exitOf(child);
    EXPECT_EQ(scratch.read("err"), c.said);
    EXPECT_EQ(status, c.status);
  }
}

TEST(ReportSafetyTest, AReportThatCannotBeWrittenIsStatusOne) {
  GameDir game;
  smallGame(game);
  GameDir scratch;
  const std::string errPath = scratch.path() + "/err";
  // Two ways to fail: /dev/full opens but refuses the write, while a closed descriptor is not
  // there at all.
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "standard output closed" : "/dev/full");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      // Opened before standard output is closed: open takes the lowest free number, and would
      // otherwise hand out 1 and make this file the standard output. O_TRUNC drops the text of the
      // pass before.
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err, STDERR_FILENO);
      if (closed) {
        ::close(STDOUT_FILENO);
      } else {
        ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
      }
      ::execl(GRREPORT_PROGRAM, GRREPORT_PROGRAM, game.path().c_str(), nullptr);
      std::_Exit(101);
    }
    EXPECT_EQ(exitOf(child), 1);
    EXPECT_NE(scratch.read("err").find("grreport: cannot write the report: "), std::string::npos)
        << scratch.read("err");
  }
}

TEST(ReportSafetyTest, AnInterruptedReportLeavesNothingAndEndsByTheSignal) {
  GameDir game;
  smallGame(game);
  GameDir area;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const TemporaryArea temporary(area.path());
    installInterruptCleanup();
    // The signal arrives before the report starts. Status 11 tells of files still in the area
    // ahead of finishReport; if finishReport returned, its own status would reach the parent in
    // place of 143.
    std::raise(SIGTERM);
    const ReportOutput output = runReport({game.path()}, realReportSystem());
    if (!fs::is_empty(area.path())) std::_Exit(11);
    std::_Exit(finishReport(output, false));
  }
  EXPECT_EQ(exitOf(child), 128 + SIGTERM);
  EXPECT_TRUE(fs::is_empty(area.path()));
}

// A platform over the game directory that raises `signal` at the first file
// it opens, as a kill in the middle of a report would. What the run tells
// the operator is kept.
class InterruptingPlatform final : public PlatformWrapper {
 public:
  InterruptingPlatform(const std::string& game, int signal)
      : PlatformWrapper(makeRealPlatform(game)), signal_(signal) {}

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    if (!raised_) {
      // Set before the raise, so the signal comes once; where a handler returns, the open goes on
      // as usual.
      raised_ = true;
      std::raise(signal_);
    }
    return PlatformWrapper::openFile(name, mode);
  }
  void printError(std::string_view text) override { errors.append(text); }

  std::string errors;

 private:
  int signal_;
  bool raised_ = false;
};

// Interrupted while it reads the game, a report or a dry run ends by the
// signal, and leaves nothing anywhere: it never wrote anything.
TEST(ReportSafetyTest, AReportInterruptedWhileItReadsEndsByTheSignalLeavingNothing) {
  GameDir game;
  smallGame(game);
  const DirectoryImage before = imageOf(game.path());
  for (const bool dryRun : {false, true}) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(dryRun ? "grmaint --dry-run" : "grreport") + ", signal " +
                   std::to_string(signal));
      GameDir area;
      std::fflush(nullptr);
      const pid_t child = ::fork();
      if (child == 0) {
        ::alarm(30);  // a report that never ends fails the test
        const TemporaryArea temporary(area.path());
        installInterruptCleanup();
        if (dryRun) {
          if (::chdir(game.path().c_str()) != 0) std::_Exit(20);
          InterruptingPlatform source(game.path(), signal);
          realMaintenanceSystem(false).dryRun(
              source, [](std::string_view) { return true; }, false);
        } else {
          ReportSystem system = realReportSystem();
          // The report makes its own platform, so the interrupting one is put in through this
          // hook; the dry run above takes its source directly.
          system.platformFor = [&](const std::string& directory) -> std::unique_ptr<Platform> {
            return std::make_unique<InterruptingPlatform>(directory, signal);
          };
          finishReport(runReport({game.path()}, system), false);
        }
        // Reached only if the run came to its end without dying of the signal.
        std::_Exit(21);
      }
      // Expected are 143, 130 and 129 for SIGTERM, SIGINT and SIGHUP; the alarm would give 128 +
      // 14 = 142 and so fails.
      EXPECT_EQ(exitOf(child), 128 + signal);
      EXPECT_TRUE(fs::is_empty(area.path()));
      EXPECT_EQ(imageOf(game.path()), before);
    }
  }
}

}  // namespace
}  // namespace grmaint::reportTest
