// A night kept as undo data is taken back byte for byte, and --undo refuses,
// changing nothing, where taking it back would not give the game as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "data/file_channel.h"
#include "data/gab_file.h"
#include "run/run_sequence.h"
#include "undo/undo_fixtures.h"
#include "undo/undo_journal.h"

namespace grmaint::undoTest {
namespace {

using test::Operation;

TEST(UndoRestoreTest, EveryKindOfNightIsTakenBackByteForByte) {
  for (const Night& night : nights()) {
    SCOPED_TRACE(night.name);
    GameDir game;
    prepare(game, night);
    const auto before = gameFiles(game);
    EXPECT_EQ(runKeepingUndo(game), exitDone) << game.platform().console();
    ASSERT_NE(gameFiles(game), before);
    EXPECT_TRUE(game.exists("GRMAINT.UND"));

    const UndoResult shown = undo(game, true);
    EXPECT_EQ(shown.status, 0) << shown.out;
    EXPECT_NE(shown.out.find("would take back the run of 03-01-1991"), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("changed since the run: none"), std::string::npos) << shown.out;

    const UndoResult done = undo(game);
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(gameFiles(game), before);
    // The logs keep their lines.
    EXPECT_EQ(game.read("GRMAINT.ERR"), "old record\r\n");
    for (const std::string& name : game.names()) EXPECT_FALSE(isKeptFileName(name)) << name;

    const UndoResult again = undo(game);
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("already taken back"), std::string::npos) << again.err;
    EXPECT_EQ(gameFiles(game), before);
  }
}

TEST(UndoRestoreTest, ARunThatFailsAtAnyOperationIsTakenBackByteForByte) {
  for (const Night& night : nights()) {
    SCOPED_TRACE(night.name);
    GameDir reference;
    prepare(reference, night);
    ASSERT_EQ(runKeepingUndo(reference), exitDone);
    const long operations = reference.platform().operationCount();
    int failed = 0;
    for (long nth = 1; nth <= operations; ++nth) {
      SCOPED_TRACE("failing operation " + std::to_string(nth));
      GameDir game;
      prepare(game, night);
      const auto before = gameFiles(game);
      failOperation(game, nth, FailureCode::ioError);
      const int status = runKeepingUndo(game);
      game.platform().clearFaults();
      if (status == exitFailed) ++failed;
      const UndoResult result = undo(game);
      if (result.status == 2) {
        // Only a night that kept no undo data, and says so, may be refused.
        EXPECT_NE(game.platform().errors().find("undo data of this night could not be kept"),
                  std::string::npos)
            << result.err;
        continue;
      }
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(gameFiles(game), before);
    }
    EXPECT_GT(failed, 10);
  }
}

TEST(UndoRestoreTest, AnyChangeAfterTheRunIsRefusedAndNamed) {
  // The files that the night reads whole (the messages, the players) are
  // changed where their reads begin and end: at the edges of the file and of
  // the channel's read-ahead windows, the second of which starts at the
  // last whole record of the first.
  const std::int64_t window = FileChannel::readAheadSize;
  const std::int64_t secondWindow = window / gabRecord::recordLength * gabRecord::recordLength;
  const struct {
    const char* what;
    const Night& night;
    std::function<void(GameDir&)> change;
    const char* named;
  } changes[] = {
      {"one byte of a record file", nights()[0], [](GameDir& g) { flipByte(g, "WHO.GRD", 300); },
       "WHO.GRD"},
      {"a text file written again", nights()[0],
       [](GameDir& game) { game.write("HELLO.TXT", "Hi\r\n"); }, "HELLO.TXT"},
      {"a deleted file made again", nights()[0], [](GameDir& game) { game.write("GAB.GRD", ""); },
       "GAB.GRD"},
      {"a file removed", nights()[0],
       [](GameDir& game) { std::filesystem::remove(game.path() + "/TEAM.GRD"); }, "TEAM.GRD"},
      {"the first byte of the messages", nights()[1], [](GameDir& g) { flipByte(g, "GAB.GRD", 0); },
       "GAB.GRD"},
      {"the last byte of the messages", nights()[1], [](GameDir& g) { flipByte(g, "GAB.GRD", -1); },
       "GAB.GRD"},
      {"one byte of the players", nights()[1], [](GameDir& g) { flipByte(g, "SAILORS.GRD", 100); },
       "SAILORS.GRD"},
      {"the first byte of a long file", longExpiryNight(),
       [](GameDir& g) { flipByte(g, "GAB.GRD", 0); }, "GAB.GRD"},
      {"the byte before the second window", longExpiryNight(),
       [=](GameDir& g) { flipByte(g, "GAB.GRD", secondWindow - 1); }, "GAB.GRD"},
      {"the first byte of the second window", longExpiryNight(),
       [=](GameDir& g) { flipByte(g, "GAB.GRD", secondWindow); }, "GAB.GRD"},
      {"the last byte the first window read", longExpiryNight(),
       [=](GameDir& g) { flipByte(g, "GAB.GRD", window - 1); }, "GAB.GRD"},
      {"a byte of the last window", longExpiryNight(),
       [](GameDir& g) { flipByte(g, "GAB.GRD", -5000); }, "GAB.GRD"},
      {"the last byte of a long file", longExpiryNight(),
       [](GameDir& g) { flipByte(g, "GAB.GRD", -1); }, "GAB.GRD"},
      {"a byte added to a long file", longExpiryNight(),
       [](GameDir& g) { g.write("GAB.GRD", g.read("GAB.GRD") + " "); }, "GAB.GRD"},
  };
  for (const auto& each : changes) {
    SCOPED_TRACE(each.what);
    GameDir game;
    prepare(game, each.night);
    ASSERT_EQ(runKeepingUndo(game), exitDone);
    each.change(game);
    const auto changed = gameFiles(game);
    const UndoResult shown = undo(game, true);
    EXPECT_EQ(shown.status, 2);
    EXPECT_NE(shown.out.find(std::string("changed since the run: ") + each.named),
              std::string::npos)
        << shown.out;
    const UndoResult refused = undo(game);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(each.named), std::string::npos) << refused.err;
    EXPECT_EQ(gameFiles(game), changed);
  }
}

TEST(UndoRestoreTest, ReadingTheGameChangesNothingThatUndoSees) {
  GameDir game;
  prepare(game, nights()[1]);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  const std::vector<OperationRecord> before = game.platform().operations();
  EXPECT_EQ(undo(game, true).status, 0);
  for (std::size_t i = before.size(); i < game.platform().operations().size(); ++i) {
    const Operation op = game.platform().operations()[i].operation;
    EXPECT_TRUE(op == Operation::open || op == Operation::read || op == Operation::size ||
                op == Operation::close || op == Operation::lock)
        << operationName(op) << " " << game.platform().operations()[i].fileName;
  }
  EXPECT_EQ(undo(game).status, 0);
}

TEST(UndoRestoreTest, KeepingTheNightAddsNoReadOfWrittenBytesAndNoSyncOfAGameFile) {
  // Beside the usual nights, messages over a few read-ahead windows, every
  // third one due: the old bytes of each write come from the window the run
  // read, and so does the end record's checksum of the messages.
  std::vector<Night> table = nights();
  table.push_back(longExpiryNight());
  struct Cost {
    long readsOfMessages = 0;
    long writesOfMessages = 0;
    std::map<std::string, int> syncsOfGameFiles;
  };
  const auto costFrom = [](GameDir& game, std::size_t from) {
    Cost cost;
    const std::vector<OperationRecord>& ops = game.platform().operations();
    for (std::size_t i = from; i < ops.size(); ++i) {
      if (ops[i].operation == Operation::read && ops[i].fileName == "GAB.GRD")
        ++cost.readsOfMessages;
      if (ops[i].operation == Operation::write && ops[i].fileName == "GAB.GRD")
        ++cost.writesOfMessages;
      if (ops[i].operation == Operation::sync && ops[i].fileName.rfind("GRMAINT.", 0) != 0)
        ++cost.syncsOfGameFiles[ops[i].fileName];
    }
    return cost;
  };
  for (const Night& night : table) {
    SCOPED_TRACE(night.name);
    GameDir plain;
    prepare(plain, night);
    ASSERT_EQ(runMaintenance(plain.platform(), nullptr, false), exitDone);
    GameDir game;
    prepare(game, night);
    const auto before = gameFiles(game);
    ASSERT_EQ(runKeepingUndo(game), exitDone);
    const Cost withoutUndo = costFrom(plain, 0);
    const Cost withUndo = costFrom(game, 0);
    // The messages the night deletes unread are read once, a record
    // channel's window at a time, for the checksum of the file kept.
    const long blocks =
        static_cast<long>(before.at("GAB.GRD").size() / FileChannel::readAheadSize) + 1;
    const long keptReads = game.exists("GRMAINT.UND.1") ? blocks : 0;
    EXPECT_EQ(withUndo.readsOfMessages, withoutUndo.readsOfMessages + keptReads);
    EXPECT_EQ(withUndo.syncsOfGameFiles, withoutUndo.syncsOfGameFiles);
    const std::size_t afterRun = game.platform().operations().size();
    // The undo reads the messages once, in blocks of 1 MiB, for its checksum.
    EXPECT_EQ(undo(game).status, 0);
    EXPECT_EQ(gameFiles(game), before);
    // ... and then at most the span of each write that puts ranges back
    // with the bytes between them.
    const Cost undoing = costFrom(game, afterRun);
    EXPECT_LE(undoing.readsOfMessages, blocks + undoing.writesOfMessages);
  }
}

TEST(UndoRestoreTest, TheDaysSecondRunAddsToItsUndoData) {
  GameDir game;
  prepare(game, nights()[1]);
  const auto before = gameFiles(game);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  // The game is played, and the operator runs the day again.
  game.write("OTHER.GRD", "played\r\n");
  std::filesystem::remove(game.path() + "/DATE.GRD");
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  EXPECT_EQ(game.platform().errors(), "");
  const UndoResult shown = undo(game, true);
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("changed between the day's runs: DATE.GRD\n"), std::string::npos)
      << shown.out;
  EXPECT_EQ(undo(game).status, 0);
  auto expected = before;
  expected["OTHER.GRD"] = "played\r\n";
  // Back to before the day's first run, but for what was played in between,
  // which the day's first run did not change.
  EXPECT_EQ(gameFiles(game), expected);
}

TEST(UndoRestoreTest, TheNextNightDiscardsTheUndoData) {
  GameDir game;
  prepare(game, nights()[0]);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  EXPECT_TRUE(game.exists("GRMAINT.UND.1"));  // GAB.GRD, deleted at the rollover
  game.platform().setNow({1991, 3, 2, 4, 5, 6});
  const auto before = gameFiles(game);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  for (const std::string& name : game.names()) {
    if (isKeptFileName(name)) {
      EXPECT_NE(game.read(name), nights()[0].files.at("GAB.GRD"));
    }
  }
  EXPECT_EQ(undo(game).status, 0);
  EXPECT_EQ(gameFiles(game), before);
}

TEST(UndoRestoreTest, NothingToUndoIsRefused) {
  GameDir game;
  prepare(game, nights()[1]);
  const UndoResult result = undo(game);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("no undo data"), std::string::npos) << result.err;
  // A run without undo data (a preview's) leaves none either.
  ASSERT_EQ(game.run(), exitDone);
  EXPECT_FALSE(game.exists("GRMAINT.UND"));
  EXPECT_EQ(undo(game).status, 2);
}

}  // namespace
}  // namespace grmaint::undoTest
