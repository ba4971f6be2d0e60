// An undo stopped part-way leaves the game between the night and the one
// before: no night runs on it, and only --undo finishes it, over the game as
// the stop left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "run/run_sequence.h"
#include "text/text_helpers.h"
#include "undo/undo_fixtures.h"

namespace grmaint::undoTest {
namespace {

constexpr DateTime nextNight{1991, 3, 2, 4, 5, 6};

std::string lastLine(const std::string& text) {
  const std::size_t end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

// The ordinary night, its undo stopped by a failed move back.
void stopUndoByAFailedRename(GameDir& game) {
  prepare(game, nights()[1]);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  game.platform().addFault(
      {test::Operation::rename, std::nullopt, {}, false, FailureCode::ioError});
  const UndoResult stopped = undo(game);
  ASSERT_EQ(stopped.status, 1) << stopped.err;
  ASSERT_NE(stopped.err.find("--undo failed part-way"), std::string::npos) << stopped.err;
  game.platform().clearFaults();
}

TEST(UndoStoppedTest, TheNextNightEndsAsWhenTheLockIsNotFree) {
  GameDir game;
  stopUndoByAFailedRename(game);
  const auto stopped = gameFiles(game);
  const std::string journal = game.read("GRMAINT.UND");
  const std::string log = game.read("GRMAINT.ERR");
  const std::size_t errorsBefore = game.platform().errors().size();
  const std::size_t consoleBefore = game.platform().console().size();
  game.platform().setNow(nextNight);
  EXPECT_EQ(runKeepingUndo(game), exitFailed);
  EXPECT_EQ(gameFiles(game), stopped);
  EXPECT_EQ(game.read("GRMAINT.UND"), journal);
  EXPECT_EQ(game.read("GRMAINT.ERR"),
            log + std::string(51, '*') + "\r\n03-02-1991, 04:05:06: Error 8 in line 4 \r\n");
  EXPECT_EQ(game.platform().errors().substr(errorsBefore),
            "grmaint: error 8 (an undo stopped part-way) at step 4 (lock and daily guard): "
            "GRMAINT.UND: an undo stopped part-way\n"
            "grmaint: in " +
                game.path() +
                ": an undo stopped part-way; fix the bad night's cause, then grmaint --undo "
                "finishes it\n"
                "grmaint: the cause and its fix: grreport --check " +
                shellWord(game.path()) + "\n");
  EXPECT_NE(game.platform().console().substr(consoleBefore).find("Error 8 in line number 4"),
            std::string::npos);
  EXPECT_NE(lastLine(game.read("GRMAINT.LOG")).find(" failed:8@4 "), std::string::npos)
      << game.read("GRMAINT.LOG");
  // A run again the same day is refused the same way.
  EXPECT_EQ(runKeepingUndo(game), exitFailed);
  EXPECT_EQ(gameFiles(game), stopped);
}

TEST(UndoStoppedTest, OnlyTheUndoFinishesItAndOnlyOverTheGameTheStopLeft) {
  GameDir game;
  prepare(game, nights()[1]);
  const auto original = gameFiles(game);
  stopUndoByAFailedRename(game);
  const auto stopped = gameFiles(game);

  const UndoResult shown = undo(game, true);
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("(finishing an undo that stopped part-way)"), std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find("  changed since the undo stopped: none\n"), std::string::npos)
      << shown.out;
  EXPECT_EQ(shown.out.find("not known"), std::string::npos) << shown.out;

  // One byte of a file the undo wrote back already, as play would change it.
  flipByte(game, "GREEF.GRD", 10);
  const auto changed = gameFiles(game);
  const UndoResult dry = undo(game, true);
  EXPECT_EQ(dry.status, 2);
  EXPECT_NE(dry.out.find("changed since the undo stopped: GREEF.GRD"), std::string::npos)
      << dry.out;
  const UndoResult refused = undo(game);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "grmaint: --undo refused: changed since the undo stopped: GREEF.GRD; nothing was "
            "changed\n");
  EXPECT_EQ(gameFiles(game), changed);

  flipByte(game, "GREEF.GRD", 10);
  EXPECT_EQ(gameFiles(game), stopped);
  const UndoResult finished = undo(game);
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(gameFiles(game), original);
  EXPECT_NE(lastLine(game.read("GRMAINT.LOG")).find(" undone "), std::string::npos)
      << game.read("GRMAINT.LOG");
  game.platform().setNow(nextNight);
  EXPECT_EQ(runKeepingUndo(game), exitDone);
}

TEST(UndoStoppedTest, AKeptFileMissingWhileItsNameIsAbsentIsDamage) {
  GameDir game;
  prepare(game, nights()[0]);  // the rollover night deletes GAB.GRD, kept as GRMAINT.UND.1
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  ASSERT_TRUE(game.exists("GRMAINT.UND.1"));
  // Stopped at the first move back.
  game.platform().addFault(
      {test::Operation::rename, std::nullopt, {}, false, FailureCode::ioError});
  const UndoResult stopped = undo(game);
  game.platform().clearFaults();
  ASSERT_TRUE(restoreStop(game).has_value()) << stopped.err;
  ASSERT_FALSE(game.exists("GAB.GRD"));
  std::filesystem::remove(game.path() + "/GRMAINT.UND.1");
  const auto before = gameFiles(game);
  const UndoResult refused = undo(game);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "grmaint: --undo refused: GRMAINT.UND is damaged: the kept GAB.GRD (GRMAINT.UND.1) "
            "is missing; nothing was changed\n");
  EXPECT_EQ(gameFiles(game), before);
}

// A file the night made and deleted again (the messages of a game that had
// none) leaves nothing in the undo data and nothing for the undo to do.
TEST(UndoStoppedTest, AFileTheNightMadeAndDeletedIsNotKept) {
  GameDir game;
  Night night = nights()[1];
  night.files.erase("GAB.GRD");
  prepare(game, night);
  const auto before = gameFiles(game);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  EXPECT_FALSE(game.exists("GAB.GRD"));
  EXPECT_FALSE(game.exists("GRMAINT.UND.1"));
  const UndoResult shown = undo(game, true);
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out.find("GAB.GRD"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("  put back  none\n"), std::string::npos) << shown.out;
  const UndoResult done = undo(game);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(gameFiles(game), before);
}

// A night stopped dead in a whole write leaves its temporary file; the
// undo of that night takes it away too.
TEST(UndoStoppedTest, TheUndoRemovesTheTemporaryFilesOfAStoppedNight) {
  GameDir reference;
  prepare(reference, nights()[0]);
  ASSERT_EQ(runKeepingUndo(reference), exitDone);
  const auto& operations = reference.platform().operations();
  long checked = 0;
  for (std::size_t k = 0; k < operations.size(); ++k) {
    // A rename is logged under its new name.
    const std::string& name = operations[k].fileName;
    const std::string temp = name + ".TMP";
    if (operations[k].operation != test::Operation::rename ||
        (name != "DATE.GRD" && name != "SHIPS.GRD" && name != "GRMAINT.CFG" && name != "HELLO.TXT"))
      continue;
    SCOPED_TRACE(temp);
    GameDir game;
    prepare(game, nights()[0]);
    const auto before = gameFiles(game);
    // Stopped at the rename of the temporary file over the one it replaces.
    ASSERT_TRUE(stoppedAt(game, static_cast<long>(k + 1), runKeepingUndo));
    ASSERT_TRUE(game.exists(temp));
    const UndoResult done = undo(game);
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(gameFiles(game), before);
    EXPECT_FALSE(game.exists(temp));
    ++checked;
  }
  EXPECT_GE(checked, 3);
}

// An undo that changed nothing ends with 2 whatever stopped it; 1 only once
// it changed a game file.
TEST(UndoStoppedTest, AnUndoThatChangedNothingIsRefusedWithTwo) {
  const struct {
    const char* name;
    std::function<void(GameDir&)> stop;
    int status;
  } cases[] = {
      {"the lock not free", [](GameDir& g) { g.platform().holdLockElsewhere(true); }, 2},
      {"the undo data not to be opened",
       [](GameDir& g) {
         g.platform().addFault({test::Operation::open,
                                std::string("GRMAINT.UND"),
                                {},
                                false,
                                FailureCode::permissionDenied});
       },
       2},
      {"a game file not to be written back",
       [](GameDir& g) {
         g.platform().addFault(
             {test::Operation::write, std::string("GAB.GRD"), {}, false, FailureCode::ioError});
       },
       1},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    prepare(game, nights()[1]);
    ASSERT_EQ(runKeepingUndo(game), exitDone);
    const auto after = gameFiles(game);
    each.stop(game);
    const UndoResult stopped = undo(game);
    EXPECT_EQ(stopped.status, each.status) << stopped.err;
    if (each.status == 2) {
      EXPECT_EQ(gameFiles(game), after);
      EXPECT_FALSE(restoreStop(game).has_value());
    }
  }
}

}  // namespace
}  // namespace grmaint::undoTest
