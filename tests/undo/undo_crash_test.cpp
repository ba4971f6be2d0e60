// Stops a run that keeps undo data dead at every file operation in turn, in a
// child process as a kill would, then takes the run back: each time the game
// is byte for byte as before the run. For one stop point, the undo itself is
// stopped at every operation and run again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "run/run_sequence.h"
#include "undo/undo_fixtures.h"

namespace grmaint::undoTest {
namespace {

int undoStep(GameDir& game) { return undo(game).status; }

TEST(UndoCrashTest, ARunStoppedAtAnyPointIsTakenBackByteForByte) {
  // The long night stops at the write-backs started as the messages are scanned too.
  std::vector<Night> table = nights();
  table.push_back(longExpiryNight());
  for (const Night& night : table) {
    SCOPED_TRACE(night.name);
    GameDir reference;
    prepare(reference, night);
    ASSERT_EQ(runKeepingUndo(reference), exitDone);
    const long points = reference.platform().operationCount();
    long restored = 0;
    for (long point = 1; point <= points; ++point) {
      SCOPED_TRACE("stopped at operation " + std::to_string(point));
      GameDir game;
      prepare(game, night);
      const auto before = gameFiles(game);
      ASSERT_TRUE(stoppedAt(game, point, runKeepingUndo));
      const UndoResult result = undo(game);
      // A refusal is right only where the stop came before any change.
      if (result.status == 0)
        ++restored;
      else
        EXPECT_EQ(result.status, 2) << result.err;
      EXPECT_EQ(gameFiles(game), before) << result.err;
    }
    std::printf("%s: stop points %ld, taken back %ld\n", night.name, points, restored);
    EXPECT_GT(restored, points / 2);
  }
}

TEST(UndoCrashTest, ARunStoppedAtAnyPointThenRunAgainIsTakenBackToBeforeTheDay) {
  for (const Night& night : nights()) {
    SCOPED_TRACE(night.name);
    GameDir reference;
    prepare(reference, night);
    ASSERT_EQ(runKeepingUndo(reference), exitDone);
    const long points = reference.platform().operationCount();
    for (long point = 1; point <= points; ++point) {
      SCOPED_TRACE("stopped at operation " + std::to_string(point));
      GameDir game;
      prepare(game, night);
      const auto before = gameFiles(game);
      ASSERT_TRUE(stoppedAt(game, point, runKeepingUndo));
      // As the failure's next step says: a day recorded is removed first.
      if (game.exists("DATE.GRD") && game.read("DATE.GRD") == "03-01-1991\r\n")
        std::filesystem::remove(game.path() + "/DATE.GRD");
      ASSERT_EQ(runKeepingUndo(game), exitDone) << game.platform().errors();
      const UndoResult result = undo(game);
      EXPECT_EQ(result.status, 0) << result.err << game.platform().errors();
      EXPECT_EQ(gameFiles(game), before) << result.err;
    }
  }
}

// The game as an undo stopped part-way left it: the next night refuses it
// and changes nothing, and a byte changed in any file that the stop left as
// a note or the run's end says makes --undo refuse, naming it.
void checkStoppedUndo(GameDir& game, const RestoreStop& stop, long& flips) {
  const auto left = gameFiles(game);
  const std::string journal = game.read("GRMAINT.UND");
  game.platform().setNow({1991, 3, 2, 4, 5, 6});
  EXPECT_EQ(runKeepingUndo(game), exitFailed);
  EXPECT_EQ(gameFiles(game), left);
  EXPECT_EQ(game.read("GRMAINT.UND"), journal);
  for (const auto& [name, bytes] : left) {
    if (bytes.empty() || stop.noted.count(name) == 0 || stop.changing.count(name) != 0) continue;
    SCOPED_TRACE("a byte of " + name + " changed");
    ++flips;
    const auto middle = static_cast<std::int64_t>(bytes.size() / 2);
    flipByte(game, name, middle);
    const UndoResult refused = undo(game, true);
    EXPECT_EQ(refused.status, 2);
    const std::size_t line = refused.out.find("changed since the undo stopped: ");
    EXPECT_NE(line, std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find(name, line), std::string::npos) << refused.out;
    flipByte(game, name, middle);
  }
  EXPECT_EQ(gameFiles(game), left);
}

TEST(UndoCrashTest, AnUndoStoppedAtAnyPointIsFinishedByTheNext) {
  long stops = 0;
  long flips = 0;
  for (const Night& night : nights()) {
    SCOPED_TRACE(night.name);
    GameDir reference;
    prepare(reference, night);
    const long runPoints = [&] {
      GameDir counting;
      prepare(counting, night);
      runKeepingUndo(counting);
      return counting.platform().operationCount();
    }();
    // The whole run, and a run stopped half-way.
    for (const long runStop : {0L, runPoints / 2}) {
      GameDir counted;
      prepare(counted, night);
      if (runStop > 0) {
        ASSERT_TRUE(stoppedAt(counted, runStop, runKeepingUndo));
      } else {
        runKeepingUndo(counted);
      }
      const long before = counted.platform().operationCount();
      ASSERT_EQ(undo(counted).status, 0);
      const long undoPoints = counted.platform().operationCount() - before;
      for (long point = 1; point <= undoPoints; ++point) {
        SCOPED_TRACE("run stopped at " + std::to_string(runStop) + ", undo stopped at " +
                     std::to_string(point));
        GameDir game;
        prepare(game, night);
        const auto original = gameFiles(game);
        if (runStop > 0) {
          ASSERT_TRUE(stoppedAt(game, runStop, runKeepingUndo));
        } else {
          runKeepingUndo(game);
        }
        const long skip = game.platform().operationCount();
        ASSERT_TRUE(stoppedAt(game, skip + point, undoStep));
        if (const std::optional<RestoreStop> stop = restoreStop(game)) {
          ++stops;
          checkStoppedUndo(game, *stop, flips);
        }
        const UndoResult again = undo(game);
        // Stopped after it noted its end, the undo is done.
        if (again.status != 0) {
          EXPECT_EQ(again.status, 2);
          EXPECT_NE(again.err.find("already taken back"), std::string::npos) << again.err;
        }
        EXPECT_EQ(gameFiles(game), original);
      }
    }
  }
  std::printf("undo stopped part-way %ld times, bytes changed since %ld\n", stops, flips);
  EXPECT_GT(stops, 0);
  EXPECT_GT(flips, stops);
}

}  // namespace
}  // namespace grmaint::undoTest
