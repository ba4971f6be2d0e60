// A sync that a signal interrupts is retried, never a failure; and a run
// makes no more syncs than its durability needs. The test binary puts its own
// fsync in front of the system's, so that the platform meets EINTR exactly as
// often as a test says, and the tests count the syncs.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/real_platform.h"
#include "run/run_sequence.h"
#include "support/game_dir.h"

namespace {

// How many of the next fsync calls a signal interrupts; only these tests set it.
int interruptedSyncs = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
// Every fsync call that reached the system.
int syncsMade = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace

extern "C" int fsync(int fd) {  // NOLINT(readability-identifier-naming)
  if (interruptedSyncs > 0) {
    --interruptedSyncs;
    errno = EINTR;
    return -1;
  }
  using Sync = int (*)(int);
  static const auto systemSync = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
  ++syncsMade;
  return systemSync(fd);
}

namespace grmaint {
namespace {

TEST(InterruptedSyncTest, ASyncThatASignalInterruptsIsRetried) {
  test::GameDir game;
  game.write("GREEF.GRD", "");
  const auto platform = makeRealPlatform(game.path());
  {
    const auto file = platform->openFile("GREEF.GRD", OpenMode::readWrite);
    file->writeAt(0, "record");
    interruptedSyncs = 3;
    EXPECT_NO_THROW(file->flush());
    EXPECT_EQ(interruptedSyncs, 0);
  }
  // The sync of a file by name and the directory's sync after a rename.
  interruptedSyncs = 2;
  EXPECT_NO_THROW(platform->syncFile("GREEF.GRD"));
  EXPECT_EQ(interruptedSyncs, 0);
  {
    const auto temporary = platform->openReplacement("DATE.GRD.TMP", "DATE.GRD");
    temporary->writeAt(0, "12-20-2026\r\n");
    temporary->flush();
  }
  interruptedSyncs = 2;
  EXPECT_NO_THROW(platform->renameFile("DATE.GRD.TMP", "DATE.GRD"));
  EXPECT_EQ(interruptedSyncs, 0);
  EXPECT_EQ(game.read("DATE.GRD"), "12-20-2026\r\n");
  EXPECT_EQ(game.read("GREEF.GRD"), "record");
}

// A run on a quiet day writes the day marker and the roster whole, and
// changes no record file: each temporary file is synced before its rename,
// and one directory sync, after the roster's rename, makes both renames
// durable (the marker's before any record file could change).
TEST(InterruptedSyncTest, TheDayMarkerAndTheRosterShareTheirDirectorySync) {
  test::GameDir game;
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("SAILORS.GRD", "");
  const auto platform = makeRealPlatform(game.path());
  syncsMade = 0;
  EXPECT_EQ(runMaintenance(*platform, nullptr), exitDone);
  EXPECT_EQ(syncsMade, 3);
  EXPECT_EQ(game.read("SHIPS.GRD").size() > 0, true);
  EXPECT_EQ(game.read("DATE.GRD").size(), 12u);
}

}  // namespace
}  // namespace grmaint
