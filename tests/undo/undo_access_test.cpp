// The undo gives every file it restores, puts back or leaves as before the
// night its owner, group and permission bits from before the night, and a
// failure to set them is a failure of the undo.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "run/run_sequence.h"
#include "undo/undo_fixtures.h"
#include "undo/undo_journal.h"

namespace grmaint::undoTest {
namespace {

constexpr std::uint32_t owner = 1000;
constexpr std::uint32_t game = 50;

// Each file's owner, group and bits before the night: most 0644 owner:game,
// a few of their own.
std::map<std::string, FileAccess> accessBefore(const GameDir& dir) {
  std::map<std::string, FileAccess> access;
  for (const std::string& name : dir.gameNames())
    access[name] = {.uid = owner, .gid = game, .mode = 0644};
  access["DATE.GRD"] = {.uid = owner, .gid = game, .mode = 0660};
  access["SAILORS.GRD"] = {.uid = 0, .gid = game, .mode = 0640};
  return access;
}

std::string shown(const std::optional<FileAccess>& access) {
  if (!access) return "none";
  char text[40];
  std::snprintf(text, sizeof text, "%04o %u:%u", access->mode, access->uid, access->gid);
  return text;
}

// What follows the night before the undo: nothing, or every file it changed
// given other owners and bits (an operator's chmod, a restore from a backup).
enum class After { nothing, accessChanged };

TEST(UndoAccessTest, EveryFileTheUndoTakesBackGetsItsOwnerGroupAndBits) {
  // A night that may not give a replacement its old group, as after a
  // failed fchown: its files come out 0604 owner:owner.
  const FileAccess lostGroup{.uid = owner, .gid = owner, .mode = 0};
  const FileAccess made{.uid = owner, .gid = game, .mode = 0660};
  for (const Night& night : nights()) {
    for (const After after : {After::nothing, After::accessChanged}) {
      SCOPED_TRACE(std::string(night.name) +
                   (after == After::nothing ? "" : ", owners and bits changed after it"));
      GameDir dir;
      prepare(dir, night);
      const auto before = gameFiles(dir);
      const std::map<std::string, FileAccess> access = accessBefore(dir);
      dir.platform().modelAccess(access, made, lostGroup);
      ASSERT_EQ(runKeepingUndo(dir), exitDone) << dir.platform().console();
      const auto left = gameFiles(dir);
      int differ = 0;
      for (const auto& [name, bytes] : left) {
        const auto found = before.find(name);
        if (found != before.end() && found->second == bytes) continue;
        if (after == After::accessChanged && dir.platform().accessOf(name))
          dir.platform().setFileAccess(name, {.uid = 7, .gid = 7, .mode = 0600});
        const auto old = access.find(name);
        if (old == access.end() || dir.platform().accessOf(name) != old->second) ++differ;
      }
      // The files a night deleted are kept under the undo data's names
      // until the undo moves them back.
      for (const std::string& name : dir.names()) {
        if (after == After::accessChanged && isKeptFileName(name)) {
          dir.platform().setFileAccess(name, {.uid = 7, .gid = 7, .mode = 0600});
          ++differ;
        }
      }
      // The wipe only deletes files, which keep their owners and bits, so
      // that only its row that changes them afterwards differs.
      if (after == After::accessChanged || std::string(night.name) != "wipe night") {
        ASSERT_GT(differ, 0) << "no file's owner or bits differ from before the night";
      }

      const UndoResult done = undo(dir);
      ASSERT_EQ(done.status, 0) << done.err;
      EXPECT_EQ(gameFiles(dir), before);
      for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        if (left.count(name) != 0 && left.at(name) == bytes) continue;
        EXPECT_EQ(shown(dir.platform().accessOf(name)), shown(access.at(name)));
      }
      // What the night made is gone, with nothing given to it.
      for (const auto& [name, bytes] : left) {
        if (before.count(name) == 0) {
          EXPECT_EQ(shown(dir.platform().accessOf(name)), "none") << name;
        }
      }
    }
  }
}

TEST(UndoAccessTest, AnOwnerOrBitsThatCannotBeSetFailTheUndoAndTheNextFinishesIt) {
  struct Case {
    const char* night;
    const char* file;
  };
  // A file rewritten whole, one changed in place, one the rollover deletes.
  const Case cases[] = {
      {"ordinary night", "DATE.GRD"},
      {"ordinary night", "SAILORS.GRD"},
      {"rollover night", "GAB.GRD"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.night) + ", " + each.file);
    const Night* night = nullptr;
    for (const Night& candidate : nights())
      if (std::string(candidate.name) == each.night) night = &candidate;
    ASSERT_NE(night, nullptr);
    GameDir dir;
    prepare(dir, *night);
    const auto before = gameFiles(dir);
    const std::map<std::string, FileAccess> access = accessBefore(dir);
    dir.platform().modelAccess(access, {.uid = owner, .gid = game, .mode = 0660},
                               FileAccess{.uid = owner, .gid = owner, .mode = 0});
    ASSERT_EQ(runKeepingUndo(dir), exitDone) << dir.platform().console();
    // A deleted file is kept under the undo data's name until the undo.
    const std::string standing = dir.exists(each.file) ? each.file : "GRMAINT.UND.1";
    dir.platform().setFileAccess(standing, {.uid = 7, .gid = 7, .mode = 0600});

    dir.platform().addFault(test::FaultRule{test::Operation::access, std::string(each.file),
                                            std::nullopt, false, FailureCode::permissionDenied,
                                            false});
    const UndoResult failed = undo(dir);
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_EQ(failed.err,
              std::string("grmaint: --undo failed part-way: injected access failure on ") +
                  each.file + "; run grmaint --undo again to finish it\n");

    dir.platform().clearFaults();
    const UndoResult finished = undo(dir);
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(gameFiles(dir), before);
    EXPECT_EQ(shown(dir.platform().accessOf(each.file)), shown(access.at(each.file)));
  }
}

// The real system's owners and bits, for a run that may give files any
// owner: the files the night rewrote, changed and deleted come back as they
// were, after an operator gave them other ones.
TEST(UndoAccessTest, TheRealSystemsOwnersAndBitsComeBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file another owner";
  const Night& night = nights()[0];  // the rollover deletes GAB.GRD
  GameDir dir;
  prepare(dir, night);
  const auto before = gameFiles(dir);
  std::map<std::string, struct stat> was;
  for (const auto& [name, bytes] : before) {
    const std::string path = dir.path() + "/" + name;
    ASSERT_EQ(::chown(path.c_str(), 1234, 4321), 0);
    ASSERT_EQ(::chmod(path.c_str(), name == "DATE.GRD" ? 0660 : 0640), 0);
    ASSERT_EQ(::stat(path.c_str(), &was[name]), 0);
  }
  ASSERT_EQ(runKeepingUndo(dir), exitDone) << dir.platform().console();
  for (const auto& [name, bytes] : gameFiles(dir)) {
    const std::string path = dir.path() + "/" + name;
    if (before.count(name) != 0 && before.at(name) == bytes) continue;
    ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  }
  const UndoResult done = undo(dir);
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(gameFiles(dir), before);
  for (const auto& [name, old] : was) {
    SCOPED_TRACE(name);
    struct stat now {};
    ASSERT_EQ(::stat((dir.path() + "/" + name).c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
    EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777);
  }
}

}  // namespace
}  // namespace grmaint::undoTest
