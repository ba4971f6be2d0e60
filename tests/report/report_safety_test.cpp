// grreport in a hostile directory and a hostile process: links in the place
// of game files, files that are not the game's, a lock held by another run,
// an output that cannot be written, and interruptions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/real_platform.h"
#include "report/directory_copy.h"
#include "report_fixtures.h"

namespace grmaint::reportTest {
namespace {

namespace fs = std::filesystem;

// Sets TMPDIR for the life of the object.
class TemporaryArea {
 public:
  explicit TemporaryArea(const std::string& path) {
    const char* old = std::getenv("TMPDIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~TemporaryArea() {
    if (had_) {
      ::setenv("TMPDIR", old_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TemporaryArea(const TemporaryArea&) = delete;
  TemporaryArea& operator=(const TemporaryArea&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

int exitOf(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ReportSafetyTest, NothingIsReadThroughALinkInThePlaceOfAGameFile) {
  GameDir game;
  GameDir outside;
  smallGame(game);
  outside.write("shadow", playerRec("root:$6$secret", "04-09-1991"));
  removeFile(game, "SAILORS.GRD");
  fs::create_symlink(outside.path() + "/shadow", game.path() + "/SAILORS.GRD");
  ReportHarness harness(game);
  const ReportOutput output = harness.run({"--json"});
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_EQ(output.out.find("secret"), std::string::npos);
  EXPECT_NE(output.out.find("\"name\": \"SAILORS.GRD\",\n      \"reason\": \"not a regular file\""),
            std::string::npos)
      << output.out;
  EXPECT_TRUE(harness.privateDirectoriesGone());
}

TEST(ReportSafetyTest, OnlyTheGamesOwnFilesAreRead) {
  GameDir game;
  smallGame(game);
  game.write("backup.tar", std::string(100000, 'b'));
  game.write("notes.txt", "notes");
  game.write("OLD.GRD", std::string(5000, 'o'));
  ReportHarness harness(game);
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

TEST(ReportSafetyTest, SparseRegionsAreNotWrittenOutInTheCopy) {
  GameDir game;
  GameDir copy;
  const std::string gab = game.path() + "/GAB.GRD";
  {
    std::ofstream out(gab, std::ios::binary);
    out.seekp(64L << 20);
    out << gabRec("AB", "04-09-1991");
  }
  const auto source = makeRealPlatform(game.path());
  const auto target = makeRealPlatform(copy.path());
  const CopyOutcome outcome = copyGameFiles(*source, source->listDirectory(), {target.get()});
  EXPECT_TRUE(outcome.leftOut.empty());
  struct stat info {};
  ASSERT_EQ(::stat((copy.path() + "/GAB.GRD").c_str(), &info), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), (64u << 20) + 233u);
  EXPECT_LT(static_cast<std::uint64_t>(info.st_blocks) * 512, 1u << 20);
  EXPECT_EQ(copy.read("GAB.GRD"), game.read("GAB.GRD"));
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
  EXPECT_TRUE(harness.privateDirectoriesGone());
}

TEST(ReportSafetyTest, AReportThatCannotBeWrittenIsStatusOne) {
  GameDir game;
  smallGame(game);
  GameDir scratch;
  const std::string errPath = scratch.path() + "/err";
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "standard output closed" : "/dev/full");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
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

TEST(ReportSafetyTest, AnInterruptedReportRemovesItsCopiesAndEndsByTheSignal) {
  GameDir game;
  smallGame(game);
  GameDir area;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const TemporaryArea temporary(area.path());
    installInterruptCleanup();
    std::raise(SIGTERM);
    const ReportOutput output = runReport({game.path()}, realReportSystem());
    if (!fs::is_empty(area.path())) std::_Exit(11);
    std::_Exit(finishReport(output, false));
  }
  EXPECT_EQ(exitOf(child), 128 + SIGTERM);
  EXPECT_TRUE(fs::is_empty(area.path()));
}

TEST(ReportSafetyTest, CopiesLeftByAReportStoppedDeadAreRemovedByTheNext) {
  GameDir area;
  const TemporaryArea temporary(area.path());
  std::fflush(nullptr);
  const pid_t gone = ::fork();
  if (gone == 0) std::_Exit(0);
  exitOf(gone);  // its process id now names no process
  const std::string dead = "grreport-" + std::to_string(gone) + "-aB3xYz";
  const std::string living = "grreport-" + std::to_string(::getppid()) + "-aB3xYz";
  for (const std::string& name :
       {dead, living, std::string("grreport-x-aB3xYz"), std::string("other")}) {
    fs::create_directory(area.path() + "/" + name);
    area.write(name + "/GAB.GRD", "copy");
  }
  const std::string made = makePrivateDirectory();
  EXPECT_EQ(
      fs::path(made).filename().string().rfind("grreport-" + std::to_string(::getpid()) + "-", 0),
      0u);
  removePrivateDirectory(made);
  EXPECT_EQ(area.names(), (std::vector<std::string>{living, "grreport-x-aB3xYz", "other"}));
}

}  // namespace
}  // namespace grmaint::reportTest
