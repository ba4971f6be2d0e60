// A game shared by its writers and read by others: no reader holding a
// lock file it could open delays a night, a writers' lock that others could
// open is refused with its fix, the files a run makes get the directory's
// group, and a lock file swapped under a run is reported.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_wrapper.h"
#include "platform/real_platform.h"
#include "run/run_sequence.h"
#include "support/game_dir.h"
#include "support/lock_holding.h"
#include "support/program_run.h"
#include "support/records.h"

namespace grmaint {
namespace {

using test::GameDir;
using test::ProgramRun;
using test::runProgram;

constexpr gid_t gameGroup = 65534;   // the directory's group
constexpr gid_t readersGroup = 100;  // a group of readers
constexpr uid_t gameUser = 65534;

void smallGame(const GameDir& game) {
  game.write("GRMAINT.CFG", "NO\r\n");
  game.write("SAILORS.GRD", test::playerRec("Ann", "Unknown", "x"));
}

struct stat statusOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// An access ACL of the owner's, the group's and others' bits, a named group
// and a mask, as the system stores it; as a default ACL, every new file in
// the directory gets it.
std::string aclGivingGroupRead(gid_t group) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  put(2, 4);
  const std::uint32_t none = 0xffffffff;
  const std::uint32_t entries[][3] = {
      {0x01, 6, none}, {0x04, 6, none}, {0x08, 4, group}, {0x10, 6, none}, {0x20, 0, none}};
  for (const auto& entry : entries) {
    put(entry[0], 2);
    put(entry[1], 2);
    put(entry[2], 4);
  }
  return bytes;
}

bool hasAccessAcl(const std::string& path) {
  char bytes[256];
  return ::lgetxattr(path.c_str(), "system.posix_acl_access", bytes, sizeof bytes) > 0;
}

// A reader holds the lock file it found open, shared or exclusive, opened
// read-only: the night is done within seconds all the same, on a lock file
// of the run's own, which that reader cannot open.
TEST(SharedGameTest, AReaderHoldingALockFileItCouldOpenStallsNoNight) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the files groups";
  enum class Opened { wide, primaryGroup, defaultAcl };
  const struct {
    const char* name;
    Opened how;
  } kinds[] = {{"a lock file open to all", Opened::wide},
               {"a lock file of the owner's primary group", Opened::primaryGroup},
               {"a lock file a default ACL opened", Opened::defaultAcl}};
  for (const auto& kind : kinds) {
    for (const int hold : {LOCK_SH, LOCK_EX}) {
      SCOPED_TRACE(std::string(kind.name) + (hold == LOCK_SH ? ", shared" : ", exclusive"));
      GameDir game;
      smallGame(game);
      const std::string lock = game.path() + "/GRMAINT.LCK";
      ASSERT_EQ(::chown(game.path().c_str(), 0, gameGroup), 0);
      ASSERT_EQ(::chmod(game.path().c_str(), 0775), 0);
      if (kind.how == Opened::defaultAcl) {
        const std::string acl = aclGivingGroupRead(readersGroup);
        if (::setxattr(game.path().c_str(), "system.posix_acl_default", acl.data(), acl.size(),
                       0) != 0)
          GTEST_SKIP() << "the file system keeps no ACLs: " << std::strerror(errno);
      }
      game.write("GRMAINT.LCK", "");
      if (kind.how == Opened::wide) {
        ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
      }
      if (kind.how == Opened::primaryGroup) {
        ASSERT_EQ(::chown(lock.c_str(), 0, readersGroup), 0);
        ASSERT_EQ(::chmod(lock.c_str(), 0660), 0);
      }
      if (kind.how == Opened::defaultAcl) {
        ASSERT_TRUE(hasAccessAcl(lock));
      }
      test::HeldLockFile reader(lock, hold | LOCK_NB, O_RDONLY);
      ASSERT_TRUE(reader.held());
      const ino_t held = statusOf(lock).st_ino;
      const auto started = std::chrono::steady_clock::now();
      const ProgramRun run = runProgram(GRMAINT_PROGRAM, {}, game.path());
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_EQ(run.err, "");
      reader.letGo();
      for (const char* name : {"GRMAINT.LCK", "GRMAINT.WLK"}) {
        SCOPED_TRACE(name);
        const std::string path = game.path() + "/" + name;
        const struct stat made = statusOf(path);
        EXPECT_EQ(made.st_mode, S_IFREG | 0660);
        EXPECT_EQ(made.st_gid, gameGroup);
        EXPECT_EQ(made.st_nlink, 1u);
        EXPECT_FALSE(hasAccessAcl(path));
      }
      EXPECT_NE(statusOf(lock).st_ino, held);
      // A default ACL on the game files is the administrator's: kept.
      if (kind.how == Opened::defaultAcl) {
        EXPECT_TRUE(hasAccessAcl(game.path() + "/GRMAINT.LOG"));
      }
      for (const std::string& name : game.names()) EXPECT_FALSE(name.starts_with("GRMAINT.LCK."));
    }
  }
}

// A writers' lock that others than the game's writers could open is never
// replaced or mended by the run: the run is refused, and its next step says
// what mends it.
TEST(SharedGameTest, AWritersLockOthersCouldOpenIsRefusedWithItsFix) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the files owners and groups";
  const struct {
    const char* name;
    void (*spoil)(const std::string& path);
    const char* error;
    const char* diagnosis;
    const char* fix;
  } cases[] = {
      {"bits for others",
       [](const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0664), 0); },
       "3 (permission denied)", "may be opened by others", "chmod o= GRMAINT.WLK"},
      {"another group",
       [](const std::string& path) { ASSERT_EQ(::chown(path.c_str(), 0, readersGroup), 0); },
       "3 (permission denied)", "may be opened by another group than the directory's",
       "chgrp nogroup GRMAINT.WLK"},
      {"another owner",
       [](const std::string& path) { ASSERT_EQ(::chown(path.c_str(), gameUser, gameGroup), 0); },
       "3 (permission denied)", "belongs to another user than the directory's owner",
       "chown root GRMAINT.WLK"},
      {"a second link",
       [](const std::string& path) { ASSERT_EQ(::link(path.c_str(), (path + ".BAK").c_str()), 0); },
       "2 (not a file)", "is not a file of its own", "rm GRMAINT.WLK"},
      {"ACL entries",
       [](const std::string& path) {
         const std::string acl = aclGivingGroupRead(readersGroup);
         if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
           GTEST_SKIP() << "the file system keeps no ACLs";
       },
       "3 (permission denied)", "has ACL entries beyond its bits", "setfacl -b GRMAINT.WLK"},
  };
  if (!::getgrgid(gameGroup) || std::string(::getgrgid(gameGroup)->gr_name) != "nogroup")
    GTEST_SKIP() << "no group nogroup of id 65534";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    smallGame(game);
    ASSERT_EQ(::chown(game.path().c_str(), 0, gameGroup), 0);
    ASSERT_EQ(::chmod(game.path().c_str(), 0775), 0);
    // The first run makes the writers' lock right.
    ASSERT_EQ(runProgram(GRMAINT_PROGRAM, {}, game.path()).status, 0);
    ASSERT_EQ(::unlink((game.path() + "/DATE.GRD").c_str()), 0);
    const std::string path = game.path() + "/GRMAINT.WLK";
    ASSERT_EQ(statusOf(path).st_mode, S_IFREG | 0660);
    c.spoil(path);
    const struct stat spoiled = statusOf(path);
    const ProgramRun run = runProgram(GRMAINT_PROGRAM, {}, game.path());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err, std::string("grmaint: error ") + c.error +
                           " at step 4 (lock and daily guard): GRMAINT.WLK: " + c.diagnosis +
                           "\ngrmaint: in " + game.path() + ": " + c.fix +
                           ", then start grmaint again\ngrmaint: the cause and its fix: grreport "
                           "--check " +
                           game.path() + "\n");
    EXPECT_FALSE(game.exists("DATE.GRD"));
    const struct stat after = statusOf(path);
    EXPECT_EQ(after.st_ino, spoiled.st_ino);
    EXPECT_EQ(after.st_mode, spoiled.st_mode);
    EXPECT_EQ(after.st_uid, spoiled.st_uid);
    EXPECT_EQ(after.st_gid, spoiled.st_gid);
  }
}

// Run by a user whose primary group is not the directory's, every file the
// run makes gets the directory's group where the user is one of its
// members, and no group bits where it is not; the run ends normally either way.
TEST(SharedGameTest, FilesARunMakesGetTheDirectorysGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  for (const bool member : {true, false}) {
    SCOPED_TRACE(member ? "a member of the directory's group" : "not a member");
    GameDir game;
    smallGame(game);
    for (const std::string& name : game.names())
      ASSERT_EQ(::chown((game.path() + "/" + name).c_str(), gameUser, gameGroup), 0);
    ASSERT_EQ(::chown(game.path().c_str(), gameUser, gameGroup), 0);
    ASSERT_EQ(::chmod(game.path().c_str(), 0775), 0);
    const auto asGameUser = [member] {
      const std::vector<gid_t> groups =
          member ? std::vector<gid_t>{readersGroup, gameGroup} : std::vector<gid_t>{readersGroup};
      if (::setgroups(groups.size(), groups.data()) != 0 ||
          ::setresgid(readersGroup, readersGroup, readersGroup) != 0 ||
          ::setresuid(gameUser, gameUser, gameUser) != 0)
        std::_Exit(120);
      ::umask(002);
    };
    const ProgramRun run =
        runProgram(GRMAINT_PROGRAM, {}, game.path(), test::StandardOutput::file, asGameUser);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* name :
         {"GRMAINT.LCK", "GRMAINT.WLK", "GRMAINT.LOG", "DATE.GRD", "SHIPS.GRD"}) {
      SCOPED_TRACE(name);
      const struct stat made = statusOf(game.path() + "/" + name);
      EXPECT_EQ(made.st_uid, gameUser);
      if (member) {
        EXPECT_EQ(made.st_gid, gameGroup);
        EXPECT_NE(made.st_mode & 0060, 0u);
      } else {
        EXPECT_EQ(made.st_mode & 0070, 0u);
      }
    }
  }
}

// The real platform with standard error kept, and a co-admin's file renamed
// over a lock's name at the night's first open of a game file.
class SwappingPlatform final : public PlatformWrapper {
 public:
  SwappingPlatform(const std::string& directory, std::string swapped)
      : PlatformWrapper(makeRealPlatform(directory)),
        directory_(directory),
        swapped_(std::move(swapped)) {}

  std::string errors;

  void printError(std::string_view text) override { errors += text; }
  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    if (locked_ && !done_) {
      done_ = true;
      const std::string theirs = directory_ + "/theirs";
      const int fd = ::open(theirs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      EXPECT_GE(fd, 0);
      ::close(fd);
      EXPECT_EQ(::rename(theirs.c_str(), (directory_ + "/" + swapped_).c_str()), 0);
    }
    return PlatformWrapper::openFile(name, mode);
  }
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override {
    auto lock = PlatformWrapper::lockGameDirectory(request);
    locked_ = true;
    return lock;
  }

 private:
  std::string directory_;
  std::string swapped_;
  bool locked_ = false;
  bool done_ = false;
};

// A co-admin renames a file over a lock's name while a night holds it: the
// night ends as it would have, and says so on standard error and in its
// history line.
TEST(SharedGameTest, ALockFileSwappedUnderANightIsReportedAndTheOutcomeStands) {
  for (const char* swapped : {"GRMAINT.WLK", "GRMAINT.LCK"}) {
    SCOPED_TRACE(swapped);
    GameDir game;
    smallGame(game);
    SwappingPlatform platform(game.path(), swapped);
    EXPECT_EQ(runMaintenance(platform, nullptr, true, game.path()), exitDone);
    EXPECT_EQ(platform.errors, std::string(lockSwapNotice));
    const std::string history = game.read("GRMAINT.LOG");
    EXPECT_NE(history.find(" undo=kept ms="), std::string::npos) << history;
    EXPECT_EQ(history.substr(history.size() - 16), " lock=replaced\r\n");
    EXPECT_TRUE(game.exists("DATE.GRD"));
  }
  // Nothing swapped: nothing said.
  GameDir game;
  smallGame(game);
  SwappingPlatform platform(game.path(), "OTHER.TXT");
  EXPECT_EQ(runMaintenance(platform, nullptr, true, game.path()), exitDone);
  EXPECT_EQ(platform.errors, "");
  EXPECT_EQ(game.read("GRMAINT.LOG").find("lock="), std::string::npos);
}

}  // namespace
}  // namespace grmaint
