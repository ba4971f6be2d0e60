// The steps of taking the game's locks, with a co-admin who renames a file
// of their own over a lock's name at any one of them: no second writer
// ever holds the game beside the first unless the first can tell that its
// lock was swapped. And the table of locks that tells who holds one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "platform/posix_lock.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

using test::GameDir;

struct Step {
  std::string step;
  std::string name;
  bool operator<(const Step& other) const {
    return std::tie(step, name) < std::tie(other.step, other.name);
  }
};

class OpenDirectory {
 public:
  explicit OpenDirectory(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OpenDirectory() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::unique_ptr<DirectoryLock> takeRun(const GameDir& game, const posix::LockStep& step = {},
                                       std::chrono::milliseconds limit = {}) {
  const OpenDirectory dir(game.path());
  return posix::takeGameLock(dir.fd(), game.path(), {LockUse::run, limit, {}}, step);
}

// A co-admin's file, `mode`, renamed over `name` in `game`.
void renameOver(const GameDir& game, const std::string& name, mode_t mode) {
  const std::string theirs = game.path() + "/theirs";
  const int fd = ::open(theirs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fchmod(fd, mode), 0);
  ::close(fd);
  ASSERT_EQ(::rename(theirs.c_str(), (game.path() + "/" + name).c_str()), 0);
}

// How the game stands before the first writer comes: new, or with lock
// files that the first writer keeps or replaces.
enum class Before { nothing, keptLocks, wideReadersLock };

void prepare(const GameDir& game, Before before) {
  if (before == Before::nothing) return;
  { EXPECT_NE(takeRun(game), nullptr); }
  if (before == Before::wideReadersLock) {
    ASSERT_EQ(::chmod((game.path() + "/GRMAINT.LCK").c_str(), 0666), 0);
  }
}

TEST(LockStepsTest, ACoAdminsFileUnderAnyLockNameAtAnyStepNeverLetsTwoWritersInUnnoticed) {
  int tried = 0;
  for (const Before before : {Before::nothing, Before::keptLocks, Before::wideReadersLock}) {
    // The steps and names of an undisturbed taking.
    std::vector<Step> steps;
    {
      GameDir game;
      prepare(game, before);
      const auto lock = takeRun(game, [&](std::string_view step, const std::string& name) {
        steps.push_back({std::string(step), name});
      });
      ASSERT_NE(lock, nullptr);
      EXPECT_TRUE(lock->stillHeld());
    }
    ASSERT_FALSE(steps.empty());
    for (std::size_t at = 0; at < steps.size(); ++at) {
      for (const bool onTemporaryName : {false, true}) {
        for (const mode_t mode : {mode_t{0600}, mode_t{0666}}) {
          const std::string target = onTemporaryName                   ? steps[at].name
                                     : steps[at].name == "GRMAINT.WLK" ? "GRMAINT.WLK"
                                                                       : "GRMAINT.LCK";
          SCOPED_TRACE(std::to_string(static_cast<int>(before)) + " at " + steps[at].step + " " +
                       target + " " + std::to_string(mode));
          GameDir game;
          prepare(game, before);
          std::size_t seen = 0;
          std::unique_ptr<DirectoryLock> first;
          try {
            first = takeRun(game, [&](std::string_view, const std::string& name) {
              // The step's own name: a temporary one is known to the co-admin
              // only from the directory's listing, at that moment.
              if (seen++ == at) renameOver(game, onTemporaryName ? name : target, mode);
            });
          } catch (const RunFailure& failure) {
            // Refused (a writers' lock open to others): no writer holds the game.
            EXPECT_EQ(failure.file(), "GRMAINT.WLK") << failure.what();
            continue;
          }
          ++tried;
          ASSERT_NE(first, nullptr);
          bool second = false;
          try {
            second = takeRun(game, {}, std::chrono::milliseconds(50)) != nullptr;
          } catch (const RunFailure&) {
          }
          // Two writers at once only where the first can tell its lock was swapped.
          if (second) {
            EXPECT_FALSE(first->stillHeld());
          }
          // And a swap after the taking is always told.
          renameOver(game, "GRMAINT.LCK", 0600);
          EXPECT_FALSE(first->stillHeld());
        }
      }
    }
  }
  EXPECT_GT(tried, 0);
}

TEST(LockStepsTest, TheTableOfLocksNamesTheHolderOfAnExclusiveLockOnTheFile) {
  const std::uint64_t device = makedev(0xfd, 0x01);
  const struct {
    const char* name;
    const char* table;
    std::optional<std::uint32_t> holder;
  } cases[] = {
      {"the holder", "1: FLOCK  ADVISORY  WRITE 4242 fd:01:1234 0 EOF\n", 4242},
      {"among others",
       "1: POSIX  ADVISORY  WRITE 7 fd:01:1234 0 EOF\n"
       "2: FLOCK  ADVISORY  READ  8 fd:01:1234 0 EOF\n"
       "3: FLOCK  ADVISORY  WRITE 9 fd:01:12345 0 EOF\n"
       "4: FLOCK  ADVISORY  WRITE 10 08:01:1234 0 EOF\n"
       "5: FLOCK  ADVISORY  WRITE 11 fd:01:1234 0 EOF",
       11},
      {"a waiter is no holder", "1: -> FLOCK  ADVISORY  WRITE 12 fd:01:1234 0 EOF\n", std::nullopt},
      {"shared only", "1: FLOCK  ADVISORY  READ 13 fd:01:1234 0 EOF\n", std::nullopt},
      {"no number", "1: FLOCK  ADVISORY  WRITE x1 fd:01:1234 0 EOF\n", std::nullopt},
      {"too large", "1: FLOCK  ADVISORY  WRITE 99999999999 fd:01:1234 0 EOF\n", std::nullopt},
      {"cut short", "1: FLOCK  ADVISORY  WRITE", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(posix::exclusiveHolderIn(c.table, device, 1234), c.holder);
  }
}

// A writer at work is seen, with its process id where the system shows
// it, and the look takes nothing that the writer or a run would wait on.
TEST(LockStepsTest, AWriterHoldingTheGameIsSeen) {
  GameDir game;
  const OpenDirectory dir(game.path());
  EXPECT_FALSE(posix::writerHolding(dir.fd()).has_value());  // no writers' lock yet
  {
    const auto lock = takeRun(game);
    const std::optional<LockHolder> holder = posix::writerHolding(dir.fd());
    ASSERT_TRUE(holder.has_value());
    if (::access("/proc/locks", R_OK) == 0) {
      EXPECT_EQ(holder->processId, static_cast<std::uint32_t>(::getpid()));
    }
  }
  EXPECT_FALSE(posix::writerHolding(dir.fd()).has_value());
}

}  // namespace
}  // namespace grmaint
