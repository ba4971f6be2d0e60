// The game's lock on the real POSIX platform: who waits for whom, and for
// how long; the lock file's bits, owner and inode as users who share a game
// find them: a file of someone else's renamed in under the lock's name must
// not be opened up, what stands in its place is named and kept, and a
// descriptor opened while the lock file was open to all must not hold the
// game once the run has narrowed it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/real_platform.h"
#include "support/game_dir.h"
#include "support/lock_holding.h"
#include "support/program_run.h"

namespace grmaint {
namespace {

using test::GameDir;
using test::inChild;
namespace fs = std::filesystem;

// What a run leaves of its locks: the readers' lock and the writers' lock.
const std::vector<std::string> lockNames{"GRMAINT.LCK", "GRMAINT.WLK"};

struct stat statusOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::unique_ptr<DirectoryLock> takeRunLock(const std::string& directory,
                                           std::chrono::milliseconds limit = {},
                                           std::function<void()> waiting = {}) {
  return makeRealPlatform(directory)->lockGameDirectory({LockUse::run, limit, std::move(waiting)});
}

// A lock file of `mode` planted in `game` before the run, and the directory
// given `directory` afterwards.
std::string plantLockFile(const GameDir& game, mode_t mode, mode_t directory,
                          const std::string& bytes = "") {
  const std::string path = game.path() + "/GRMAINT.LCK";
  game.write("GRMAINT.LCK", bytes);
  EXPECT_EQ(::chmod(path.c_str(), mode), 0);
  EXPECT_EQ(::chmod(game.path().c_str(), directory), 0);
  return path;
}

// Reports hold the lock shared, any number of them at once. A run that
// comes while they read waits for them a short while at most, and reports
// that come after it wait for it; those it stopped waiting for learn at
// their end that the lock file was replaced.
TEST(GameLockTest, ReportsShareTheLockAndARunWaitsForThemOnlyAShortWhile) {
  GameDir game;
  { EXPECT_NE(takeRunLock(game.path()), nullptr); }  // makes the lock files
  const LockRequest report{LockUse::report, std::chrono::milliseconds(100), {}};
  auto first = makeRealPlatform(game.path())->lockGameDirectory(report);
  auto second = makeRealPlatform(game.path())->lockGameDirectory(report);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(first->stillHeld());
  bool waited = false;
  const auto started = std::chrono::steady_clock::now();
  auto run = takeRunLock(game.path(), std::chrono::milliseconds(300), [&] { waited = true; });
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(waited);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_FALSE(first->stillHeld());
  EXPECT_FALSE(second->stillHeld());
  EXPECT_TRUE(run->stillHeld());
  EXPECT_THROW(makeRealPlatform(game.path())->lockGameDirectory(report), RunFailure);
  EXPECT_THROW(takeRunLock(game.path(), std::chrono::milliseconds(100)), RunFailure);
  run.reset();
  auto later = makeRealPlatform(game.path())->lockGameDirectory(report);
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(later->stillHeld());
  EXPECT_EQ(game.names(), lockNames);
}

TEST(GameLockTest, ALockFileFoundWithNarrowerBitsKeepsThemAndItsInode) {
  const struct {
    mode_t directory;
    mode_t found;
  } cases[] = {{0777, 0600}, {0777, 0640}, {0777, 0606}, {0775, 0620}, {0770, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.directory) + " " + std::to_string(c.found));
    GameDir game;
    const std::string path = plantLockFile(game, c.found, c.directory, "notes");
    const ino_t before = statusOf(path).st_ino;
    { EXPECT_NE(takeRunLock(game.path()), nullptr); }
    const struct stat after = statusOf(path);
    EXPECT_EQ(after.st_mode, S_IFREG | c.found);
    EXPECT_EQ(after.st_ino, before);
    EXPECT_EQ(game.read("GRMAINT.LCK"), "notes");
    EXPECT_EQ(game.names(), lockNames);
  }
}

TEST(GameLockTest, RootsPrivateFileRenamedInAsTheLockFileIsNeverOpenedUp) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr gid_t coAdmins = 65534;
  GameDir game;
  // A root-owned game that the group's admins may write: one of them renames
  // a private file of root's to the lock's name.
  ASSERT_EQ(::chown(game.path().c_str(), 0, coAdmins), 0);
  const std::string path = plantLockFile(game, 0600, 0770, "root secret");
  ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
  { EXPECT_NE(takeRunLock(game.path()), nullptr); }
  const struct stat after = statusOf(path);
  EXPECT_EQ(after.st_mode, S_IFREG | 0600);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, 0u);
  EXPECT_EQ(game.read("GRMAINT.LCK"), "root secret");
  std::fflush(nullptr);
  const pid_t admin = ::fork();
  if (admin == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(coAdmins) != 0 || ::setuid(65534) != 0)
      std::_Exit(2);
    std::_Exit(::open(path.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1);
  }
  int status = -1;
  ::waitpid(admin, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(GameLockTest, AWideLockFileIsReplacedAndADescriptorOnTheOldOneHoldsNothing) {
  const struct {
    mode_t directory;
    mode_t found;
    mode_t lock;
  } cases[] = {{0755, 0666, 0600},
               {0775, 0666, 0660},
               {0700, 0644, 0600},
               {0775, 0664, 0660},
               {0777, 04777, 0666}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.directory) + " " + std::to_string(c.found));
    GameDir game;
    // A file touched in by hand, open wider than the directory's writers; a
    // reader opens it then and keeps the descriptor.
    const std::string path = plantLockFile(game, c.found, c.directory);
    const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    struct stat found {};
    ASSERT_EQ(::fstat(old, &found), 0);
    {
      const auto lock = takeRunLock(game.path());
      ASSERT_NE(lock, nullptr);
      // The lock file now held, whatever its inode, is the one that counts.
      EXPECT_THROW(takeRunLock(game.path(), std::chrono::milliseconds(100)), RunFailure);
    }
    const struct stat now = statusOf(path);
    EXPECT_EQ(now.st_mode, S_IFREG | c.lock);
    EXPECT_NE(now.st_ino, found.st_ino);
    EXPECT_EQ(game.names(), lockNames);
    // The reader now holds the old file, for as long as it likes.
    ASSERT_EQ(::flock(old, LOCK_EX | LOCK_NB), 0);
    for (const LockUse use : {LockUse::run, LockUse::report}) {
      bool waited = false;
      const auto lock = makeRealPlatform(game.path())
                            ->lockGameDirectory({use, std::chrono::milliseconds(300),
                                                 [&waited] { waited = true; }});
      EXPECT_NE(lock, nullptr);
      EXPECT_FALSE(waited);
    }
    EXPECT_EQ(statusOf(path).st_ino, now.st_ino);
    ::close(old);
  }
}

TEST(GameLockTest, WhatStandsUnderTheReplacementsNameIsRemovedNotFollowed) {
  GameDir game;
  GameDir outside;
  outside.write("target", "outside");
  const std::string target = outside.path() + "/target";
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  ASSERT_EQ(::symlink(target.c_str(), (game.path() + "/GRMAINT.LCK.NEW").c_str()), 0);
  const std::string path = plantLockFile(game, 0666, 0755);
  { EXPECT_NE(takeRunLock(game.path()), nullptr); }
  EXPECT_EQ(statusOf(path).st_mode, S_IFREG | 0600);
  EXPECT_EQ(game.names(), lockNames);
  EXPECT_EQ(outside.read("target"), "outside");
  EXPECT_EQ(statusOf(target).st_mode, S_IFREG | 0644);
}

// Takers that wait on the old lock file while the first of them replaces it
// start again on the new one: each holds the game alone, one after another.
TEST(GameLockTest, TakersWaitingAcrossAReplacementHoldTheGameOneAfterTheOther) {
  constexpr int takers = 3;
  GameDir game;
  GameDir record;
  const std::string path = plantLockFile(game, 0666, 0755);
  test::HeldLockFile old(path);
  ASSERT_TRUE(old.held());
  const std::string log = record.path() + "/held";
  int told[2];
  ASSERT_EQ(::pipe(told), 0);
  std::fflush(nullptr);
  std::vector<pid_t> children;
  for (int i = 0; i < takers; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      old.letGo();
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      try {
        const auto lock = takeRunLock(game.path(), std::chrono::seconds(20), [&] {
          if (::write(told[1], "w", 1) != 1) std::_Exit(3);
        });
        if (lock == nullptr || ::write(out, "(", 1) != 1) std::_Exit(4);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (::write(out, ")", 1) != 1) std::_Exit(5);
      } catch (const RunFailure&) {
        std::_Exit(6);
      }
      std::_Exit(0);
    }
    children.push_back(child);
  }
  // Every taker is waiting on the old file before it is let go.
  for (int i = 0; i < takers; ++i) {
    char byte = 0;
    ASSERT_EQ(::read(told[0], &byte, 1), 1);
  }
  struct stat held {};
  ASSERT_EQ(::fstat(old.descriptor(), &held), 0);
  old.letGo();
  for (const pid_t child : children) {
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ::close(told[0]);
  ::close(told[1]);
  EXPECT_EQ(record.read("held"), "()()()");
  const struct stat now = statusOf(path);
  EXPECT_EQ(now.st_mode, S_IFREG | 0600);
  EXPECT_NE(now.st_ino, held.st_ino);
  EXPECT_EQ(game.names(), lockNames);
}

std::int64_t monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Six loops of reports, each taking the lock shared for a while as a report
// reading a large game does, again and again, always some of them reading:
// a run that comes waits only for the reports that held the lock when it
// came, and none of those that come after it reads while it holds the game.
TEST(GameLockTest, LoopsOfReportsDelayARunOnlyByTheReportsReadingWhenItCame) {
  constexpr int loops = 6;
  GameDir game;
  GameDir record;
  { EXPECT_NE(takeRunLock(game.path()), nullptr); }
  const std::string log = record.path() + "/holds";
  const std::string stop = record.path() + "/stop";
  std::fflush(nullptr);
  std::vector<pid_t> children;
  for (int loop = 0; loop < loops; ++loop) {
    const pid_t child = ::fork();
    if (child == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      std::this_thread::sleep_for(std::chrono::milliseconds(25 * loop));
      while (::access(stop.c_str(), F_OK) != 0) {
        try {
          const auto lock =
              makeRealPlatform(game.path())
                  ->lockGameDirectory({LockUse::report, std::chrono::seconds(20), {}});
          if (lock == nullptr) std::_Exit(3);
          const std::int64_t start = monotonicNanoseconds();
          std::this_thread::sleep_for(std::chrono::milliseconds(120 + 10 * loop));
          const std::string line =
              std::to_string(start) + " " + std::to_string(monotonicNanoseconds()) + "\n";
          if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::_Exit(4);
        } catch (const RunFailure&) {
          std::_Exit(5);
        }
      }
      std::_Exit(0);
    }
    children.push_back(child);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::int64_t came = monotonicNanoseconds();
  std::int64_t got = 0;
  std::int64_t left = 0;
  {
    const auto run = takeRunLock(game.path(), std::chrono::seconds(20));
    got = monotonicNanoseconds();
    ASSERT_NE(run, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    left = monotonicNanoseconds();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  record.write("stop", "");
  for (const pid_t child : children) {
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::int64_t lastOfThoseReading = came;
  int reading = 0;
  int after = 0;
  std::istringstream holds(record.read("holds"));
  for (std::int64_t start = 0, end = 0; holds >> start >> end;) {
    if (start <= came && end > came) {
      ++reading;
      lastOfThoseReading = std::max(lastOfThoseReading, end);
    }
    // A report that came later waited for the run.
    if (start > came) {
      ++after;
      EXPECT_TRUE(end <= got || start >= left) << start - got << " " << end - got;
    }
  }
  EXPECT_GT(reading, 0);
  EXPECT_GT(after, 0);
  EXPECT_LE(got, lastOfThoseReading + 100'000'000) << (got - lastOfThoseReading) / 1000 << " us";
}

TEST(GameLockTest, UserWhoMayOnlyReadTheDirectoryCannotHoldUpTheRun) {
  GameDir game;
  // What any reader of the directory can do.
  test::HoldingChild reader([&game] {
    const int fd = ::open(game.path().c_str(), O_RDONLY | O_DIRECTORY);
    ::flock(fd, LOCK_EX);
    return true;
  });
  ASSERT_TRUE(reader.holding());
  const auto platform = makeRealPlatform(game.path());
  bool waited = false;
  const auto lock = platform->lockGameDirectory(
      {LockUse::run, std::chrono::seconds(5), [&waited] { waited = true; }});
  EXPECT_NE(lock, nullptr);
  EXPECT_FALSE(waited);
}

TEST(GameLockTest, LockFileCanBeOpenedOnlyByThoseWhoMayWriteTheDirectory) {
  const struct {
    mode_t directory;
    mode_t lock;
  } cases[] = {{0755, 0600}, {0775, 0660}, {0777, 0666}, {0700, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.directory));
    GameDir game;
    ASSERT_EQ(::chmod(game.path().c_str(), c.directory), 0);
    { const auto lock = makeRealPlatform(game.path())->lockGameDirectory({LockUse::run, {}, {}}); }
    EXPECT_EQ(statusOf(game.path() + "/GRMAINT.LCK").st_mode, S_IFREG | c.lock);
  }
  // A lock file found with wider bits (made while the directory was open to
  // all, or touched in by hand) is narrowed by the next run.
  for (const auto& c : cases) {
    SCOPED_TRACE("found " + std::to_string(c.directory));
    GameDir game;
    game.write("GRMAINT.LCK", "");
    ASSERT_EQ(::chmod((game.path() + "/GRMAINT.LCK").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(game.path().c_str(), c.directory), 0);
    { const auto lock = makeRealPlatform(game.path())->lockGameDirectory({LockUse::run, {}, {}}); }
    EXPECT_EQ(statusOf(game.path() + "/GRMAINT.LCK").st_mode, S_IFREG | c.lock);
  }
  if (::geteuid() != 0) return;
  GameDir game;
  ASSERT_EQ(::chmod(game.path().c_str(), 0755), 0);
  { const auto lock = makeRealPlatform(game.path())->lockGameDirectory({LockUse::run, {}, {}}); }
  const std::string lockPath = game.path() + "/GRMAINT.LCK";
  EXPECT_EQ(inChild([&] {
              if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 2;
              return ::open(lockPath.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1;
            }),
            0);
}

TEST(GameLockTest, HolderIsWaitedForUpToTheLimitThenTheRunGivesUp) {
  GameDir game;
  test::HoldingChild holder([&game] {
    return makeRealPlatform(game.path())->lockGameDirectory({LockUse::run, {}, {}}).release() !=
           nullptr;
  });
  ASSERT_TRUE(holder.holding());
  const auto platform = makeRealPlatform(game.path());
  for (const LockUse use : {LockUse::run, LockUse::report}) {
    int told = 0;
    try {
      platform->lockGameDirectory({use, std::chrono::milliseconds(300), [&told] { ++told; }});
      ADD_FAILURE() << "locked while another process holds the lock";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::lockHeld);
    }
    EXPECT_EQ(told, 1);
  }
  holder.letGo();
  EXPECT_NE(platform->lockGameDirectory({LockUse::run, std::chrono::seconds(5), {}}), nullptr);
}

TEST(GameLockTest, ReportNeverCreatesTheLockFile) {
  GameDir game;
  EXPECT_EQ(makeRealPlatform(game.path())->lockGameDirectory({LockUse::report, {}, {}}), nullptr);
  EXPECT_TRUE(game.names().empty());
}

TEST(GameLockTest, WhatStandsInThePlaceOfTheLockFileIsNamedAndKept) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    void (*plant)(const std::string& path);
  } cases[] = {
      {"a link", [](const std::string& path) { fs::create_symlink("/etc/passwd", path); }},
      {"a dangling link", [](const std::string& path) { fs::create_symlink("nowhere", path); }},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }},
      {"a directory", [](const std::string& path) { fs::create_directory(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    c.plant(game.path() + "/GRMAINT.LCK");
    for (const LockUse use : {LockUse::run, LockUse::report}) {
      try {
        makeRealPlatform(game.path())->lockGameDirectory({use, {}, {}});
        ADD_FAILURE() << "locked through " << c.name;
      } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::notAFile);
        EXPECT_EQ(failure.file(), "GRMAINT.LCK");
      }
    }
    // The writers' lock, which the run took first, is the only file made.
    EXPECT_EQ(game.names(), (std::vector<std::string>{"GRMAINT.LCK", "GRMAINT.WLK"}));
    EXPECT_FALSE(fs::exists(game.path() + "/nowhere"));
  }
}

TEST(GameLockTest, RootRunsAsTheOwnerOfAnotherUsersGame) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr uid_t gameUser = 65534;
  GameDir game;
  ASSERT_EQ(::chown(game.path().c_str(), gameUser, gameUser), 0);
  // A file of root's, renamed in under the lock's name by the game's owner.
  game.write("GRMAINT.LCK", "root secret");
  ASSERT_EQ(::chmod((game.path() + "/GRMAINT.LCK").c_str(), 0600), 0);
  EXPECT_EQ(inChild([&] {
              const auto platform = makeRealPlatform(game.path());
              try {
                platform->lockGameDirectory({LockUse::run, {}, {}});
                return 1;
              } catch (const RunFailure& failure) {
                if (failure.code() != FailureCode::permissionDenied) return 2;
              }
              return ::geteuid() == gameUser && ::getuid() == gameUser ? 10 : 3;
            }),
            10);
  struct stat info {};
  ASSERT_EQ(::stat((game.path() + "/GRMAINT.LCK").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(game.read("GRMAINT.LCK"), "root secret");
  // Without the planted file, the owner's own lock file is made and held.
  fs::remove(game.path() + "/GRMAINT.LCK");
  EXPECT_EQ(
      inChild([&] {
        const auto lock = makeRealPlatform(game.path())->lockGameDirectory({LockUse::run, {}, {}});
        return lock != nullptr && ::geteuid() == gameUser ? 10 : 1;
      }),
      10);
  ASSERT_EQ(::stat((game.path() + "/GRMAINT.LCK").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, gameUser);
}

}  // namespace
}  // namespace grmaint
