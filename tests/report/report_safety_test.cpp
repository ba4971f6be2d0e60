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
#include <regex>
#include <string>
#include <vector>

#include "maintenance_system.h"
#include "platform/platform_wrapper.h"
#include "platform/real_platform.h"
#include "report/directory_copy.h"
#include "report/dry_run.h"
#include "report_fixtures.h"
#include "support/temporary_area.h"

namespace grmaint::reportTest {
namespace {

namespace fs = std::filesystem;

using test::TemporaryArea;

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
    const int held = ::open((game.path() + "/GRMAINT.LCK").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    GameDir scratch;
    const std::string errPath = scratch.path() + "/err";
    scratch.write("err", "");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      const int err = ::open(errPath.c_str(), O_WRONLY | O_APPEND, 0600);
      ::dup2(err, STDERR_FILENO);
      ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
      if (::chdir(game.path().c_str()) != 0) std::_Exit(102);
      std::vector<char*> argv{const_cast<char*>(c.program)};
      for (const std::string& argument : c.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(c.program, argv.data());
      std::_Exit(101);
    }
    for (int tries = 0; tries < 400 && scratch.read("err").empty(); ++tries) ::usleep(25000);
    ::close(held);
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

// A platform over the game directory that, at the first file read once a
// private directory is made, removes every private directory of the
// temporary area `area` and raises `signal` (0: none), as an operator's
// clean-up of the temporary area and a kill would. What the run tells the
// operator is kept.
class CopyRemovingPlatform final : public PlatformWrapper {
 public:
  CopyRemovingPlatform(const std::string& game, std::string area, int signal)
      : PlatformWrapper(makeRealPlatform(game)), area_(std::move(area)), signal_(signal) {}

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    if (!removed_ && !fs::is_empty(area_)) {
      removed_ = true;
      for (const auto& entry : fs::directory_iterator(area_)) fs::remove_all(entry.path());
      if (signal_ != 0) std::raise(signal_);
    }
    return PlatformWrapper::openFile(name, mode);
  }
  void printError(std::string_view text) override { errors.append(text); }

  std::string errors;

 private:
  std::string area_;
  int signal_;
  bool removed_ = false;
};

TEST(ReportSafetyTest, AReportWhoseCopyIsRemovedUnderItFailsNamingTheFileOrEndsByTheSignal) {
  GameDir game;
  smallGame(game);
  for (const bool dryRun : {false, true}) {
    for (const int signal : {0, SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(dryRun ? "grmaint --dry-run" : "grreport") + ", signal " +
                   std::to_string(signal));
      GameDir area;
      std::fflush(nullptr);
      const pid_t child = ::fork();
      if (child == 0) {
        ::alarm(30);  // a report that never ends fails the test
        const TemporaryArea temporary(area.path());
        std::string err;
        int status = 0;
        if (dryRun) {
          if (::chdir(game.path().c_str()) != 0) std::_Exit(20);
          CopyRemovingPlatform source(game.path(), area.path(), signal);
          status =
              realMaintenanceSystem(false).dryRun(source, [](std::string_view) { return true; });
          err = source.errors;
        } else {
          ReportSystem system = realReportSystem();
          system.platformFor = [&](const std::string& directory) -> std::unique_ptr<Platform> {
            return std::make_unique<CopyRemovingPlatform>(directory, area.path(), signal);
          };
          const ReportOutput output = runReport({game.path()}, system);
          if (interruptSignal() != 0) finishReport(output, false);
          status = output.status;
          err = output.err;
        }
        const std::regex expected(std::string(dryRun ? "grmaint: cannot preview tonight's run"
                                                     : "grreport: cannot make the report") +
                                  ": open [A-Z]+\\.[A-Z]+: " + std::strerror(ENOENT) + "\n");
        if (status == 1 && std::regex_match(err, expected)) std::_Exit(0);
        std::fprintf(stderr, "status %d: %s", status, err.c_str());
        std::_Exit(21);
      }
      EXPECT_EQ(exitOf(child), signal == 0 ? 0 : 128 + signal);
      EXPECT_TRUE(fs::is_empty(area.path()));
    }
  }
}

// A private directory whose copy, once made, is removed (by the operator's
// clean-up of the temporary area) when the report first lists it.
class VanishingCopy final : public PrivateDirectory {
 public:
  explicit VanishingCopy(std::unique_ptr<PrivateDirectory> real) : real_(std::move(real)) {}
  const std::string& path() const override { return real_->path(); }
  std::unique_ptr<Platform> platform() override {
    class Removing final : public PlatformWrapper {
     public:
      Removing(std::unique_ptr<Platform> copy, std::string path)
          : PlatformWrapper(std::move(copy)), path_(std::move(path)) {}
      std::vector<DirectoryEntry> listDirectory() override {
        fs::remove_all(path_);
        return PlatformWrapper::listDirectory();
      }

     private:
      std::string path_;
    };
    return std::make_unique<Removing>(real_->platform(), real_->path());
  }
  void requireIntact() const override { real_->requireIntact(); }

 private:
  std::unique_ptr<PrivateDirectory> real_;
};

TEST(ReportSafetyTest, AReportWhoseCopyIsRemovedOnceMadeFailsInsteadOfShowingAnEmptyGame) {
  GameDir game;
  smallGame(game);
  for (const bool dryRun : {false, true}) {
    SCOPED_TRACE(dryRun ? "grmaint --dry-run" : "grreport");
    GameDir area;
    const TemporaryArea temporary(area.path());
    ReportSystem system = realReportSystem();
    system.makePrivateDirectory = [] {
      return std::make_unique<VanishingCopy>(makePrivateDirectory());
    };
    std::string err;
    int status = 0;
    if (dryRun) {
      TestPlatform source(game.path());
      status = dryRunPreview(system, source, game.path(), [](std::string_view) { return true; });
      err = source.errors();
    } else {
      const ReportOutput output = runReport({game.path()}, system);
      status = output.status;
      err = output.err;
    }
    EXPECT_EQ(status, 1);
    const std::regex expected(std::string(dryRun ? "grmaint: cannot preview tonight's run"
                                                 : "grreport: cannot make the report") +
                              ": the copy in " + area.path() +
                              "/grreport-[0-9]+-[A-Za-z0-9]{6} was removed while the report read "
                              "it\n");
    EXPECT_TRUE(std::regex_match(err, expected)) << err;
    EXPECT_TRUE(fs::is_empty(area.path()));
  }
}

// Holds the lock that a live report holds on its private directory.
class HeldDirectory {
 public:
  explicit HeldDirectory(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
  }
  ~HeldDirectory() { ::close(fd_); }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

 private:
  int fd_;
};

TEST(ReportSafetyTest, CopiesLeftByAReportStoppedDeadAreRemovedByTheNextUnlessStillHeld) {
  GameDir area;
  GameDir victim;
  victim.write("VICTIM.GRD", "victim");
  const TemporaryArea temporary(area.path());
  std::fflush(nullptr);
  const pid_t gone = ::fork();
  if (gone == 0) std::_Exit(0);
  exitOf(gone);  // its process id now names no process here
  const std::string deadPrefix = "grreport-" + std::to_string(gone) + "-";
  const std::string dead = deadPrefix + "aB3xYz";
  // A live report in another PID namespace whose process id is gone here.
  const std::string held = deadPrefix + "hE1dXy";
  const std::string living = "grreport-" + std::to_string(::getppid()) + "-aB3xYz";
  const std::string link = deadPrefix + "L1nkXy";
  const std::string others = deadPrefix + "0therX";
  const bool root = ::geteuid() == 0;
  for (const std::string& name :
       {dead, held, living, std::string("grreport-x-aB3xYz"), std::string("other")}) {
    fs::create_directory(area.path() + "/" + name);
    area.write(name + "/GAB.GRD", "copy");
  }
  fs::create_directory_symlink(victim.path(), area.path() + "/" + link);
  if (root) {
    fs::create_directory(area.path() + "/" + others);
    area.write(others + "/GAB.GRD", "copy");
    ASSERT_EQ(::chown((area.path() + "/" + others).c_str(), 65534, 65534), 0);
  }
  std::vector<std::string> kept = {held, living, link, "grreport-x-aB3xYz", "other"};
  if (root) kept.push_back(others);
  std::sort(kept.begin(), kept.end());
  {
    const HeldDirectory lock(area.path() + "/" + held);
    const std::unique_ptr<PrivateDirectory> made = makePrivateDirectory();
    EXPECT_EQ(fs::path(made->path())
                  .filename()
                  .string()
                  .rfind("grreport-" + std::to_string(::getpid()) + "-", 0),
              0u);
  }
  EXPECT_EQ(area.names(), kept);
  EXPECT_EQ(area.read(held + "/GAB.GRD"), "copy");
  EXPECT_EQ(victim.names(), std::vector<std::string>{"VICTIM.GRD"});
  // Its lock let go, the directory is a left-over like any other.
  makePrivateDirectory();
  kept.erase(std::find(kept.begin(), kept.end(), held));
  EXPECT_EQ(area.names(), kept);
}

}  // namespace
}  // namespace grmaint::reportTest
