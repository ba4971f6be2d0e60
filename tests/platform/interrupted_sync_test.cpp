// A sync that a signal interrupts is retried, never a failure. The test
// binary puts its own fsync in front of the system's, so that the platform
// meets EINTR exactly as often as a test says.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/real_platform.h"
#include "support/game_dir.h"

namespace {

// How many of the next fsync calls a signal interrupts; only these tests set it.
int interruptedSyncs = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace

extern "C" int fsync(int fd) {  // NOLINT(readability-identifier-naming)
  if (interruptedSyncs > 0) {
    --interruptedSyncs;
    errno = EINTR;
    return -1;
  }
  using Sync = int (*)(int);
  static const auto systemSync = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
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

}  // namespace
}  // namespace grmaint
