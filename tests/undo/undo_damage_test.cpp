// Undo data that cannot be trusted is refused with nothing changed, and undo
// data that cannot be kept never changes the night.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/platform_wrapper.h"
#include "run/run_sequence.h"
#include "undo/undo_fixtures.h"
#include "undo/undo_journal.h"

namespace grmaint::undoTest {
namespace {

namespace fs = std::filesystem;

// Returns a reference into `records`, so an edit through it lands in the vector that
// rewriteJournal encodes again. Throwing when the type is absent makes a case fail instead of
// passing with no damage done.
JournalRecord& firstOf(std::vector<JournalRecord>& records, RecordType type) {
  for (JournalRecord& record : records)
    if (record.type == type) return record;
  throw std::runtime_error("no such record");
}

// Each case gets its own kept rollover night, damages it, then asks for a dry run and a real undo.
// Both must end with status 2, and `says` need only be a part of what the real one reports.
TEST(UndoDamageTest, DamagedUndoDataIsRefusedWithNothingChanged) {
  const struct {
    const char* what;
    void (*damage)(GameDir&);
    const char* says;
  } cases[] = {
      {"cut in the middle of a record",
       [](GameDir& game) {
         // validLength ends at the last whole record of the first half. A journal that just
         // stopped there could pass for a run without its end, which is undone on the same boot,
         // so the added tail makes it damage.
         const std::string bytes = game.read("GRMAINT.UND");
         // The whole records before the middle, then a record whose check fails.
         std::string cut = bytes.substr(
             0, static_cast<std::size_t>(
                    parseJournal(std::string_view(bytes).substr(0, bytes.size() / 2)).validLength));
         cut += std::string(64, 'x');
         game.write("GRMAINT.UND", cut);
       },
       "fails its check"},
      {"bytes at random",
       [](GameDir& game) {
         std::string bytes = game.read("GRMAINT.UND");
         // The places are fixed, 100, 197, 294 and so on, so a failure repeats. XOR with a value
         // other than zero changes each byte it meets, and the bytes before 100 stay as written.
         for (std::size_t i = 100; i < bytes.size(); i += 97) bytes[i] ^= 0x5A;
         game.write("GRMAINT.UND", bytes);
       },
       "damaged"},
      {"no undo data's header",
       [](GameDir& game) { game.write("GRMAINT.UND", std::string(80, 'u')); },
       "does not begin as undo data does"},
      {"a link in the place of a kept file",
       [](GameDir& game) {
         // The link leads to the very bytes the run kept, so their content matches and the link
         // itself is the cause of the refusal.
         fs::rename(game.path() + "/GRMAINT.UND.1", game.path() + "/elsewhere");
         fs::create_symlink("elsewhere", game.path() + "/GRMAINT.UND.1");
       },
       "no file of its own"},
      {"a kept file missing", [](GameDir& game) { fs::remove(game.path() + "/GRMAINT.UND.1"); },
       "is missing"},
      {"a range past its file's end",
       [](GameDir& game) {
         // Encoding the records again gives the edited one a fitting check, so the offset is what
         // gets judged.
         rewriteJournal(game, [](std::vector<JournalRecord>& records) {
           firstOf(records, RecordType::range).offset = 1'000'000;
         });
       },
       "past the length"},
      {"a name outside the directory",
       [](GameDir& game) {
         rewriteJournal(game, [](std::vector<JournalRecord>& records) {
           firstOf(records, RecordType::range).name = "../escape.GRD";
         });
       },
       "no game file of this directory"},
      {"a kept file's name outside the directory",
       [](GameDir& game) {
         rewriteJournal(game, [](std::vector<JournalRecord>& records) {
           // The record's own name stays good; the name it is kept under is what leads out of the
           // directory.
           firstOf(records, RecordType::moved).other = "/etc/passwd";
         });
       },
       "no game file of this directory"},
      {"the journal a link",
       [](GameDir& game) {
         fs::rename(game.path() + "/GRMAINT.UND", game.path() + "/journal");
         fs::create_symlink("journal", game.path() + "/GRMAINT.UND");
       },
       "is no file"},
      {"the journal a directory",
       [](GameDir& game) {
         // create_directory cannot take the place of a regular file, so the journal goes first.
         fs::remove(game.path() + "/GRMAINT.UND");
         fs::create_directory(game.path() + "/GRMAINT.UND");
       },
       "is no file"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    GameDir game;
    prepare(game, nights()[0]);  // a rollover, which keeps GAB.GRD as GRMAINT.UND.1
    ASSERT_EQ(runKeepingUndo(game), exitDone);
    ASSERT_TRUE(game.exists("GRMAINT.UND.1"));
    each.damage(game);
    // Taken after the damage, since the damaged state is what both undos must leave alone.
    std::map<std::string, std::string> files;
    for (const std::string& name : game.names()) {
      // symlink_status does not follow links, so a link or directory in the journal's place is not
      // read, while a renamed target is still compared under its new name.
      if (fs::is_regular_file(fs::symlink_status(game.path() + "/" + name)))
        files[name] = game.read(name);
    }
    const UndoResult shown = undo(game, true);
    EXPECT_EQ(shown.status, 2);
    const UndoResult refused = undo(game);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(each.says), std::string::npos) << refused.err;
    for (const auto& [name, bytes] : files) EXPECT_EQ(game.read(name), bytes) << name;
  }
}

// The same platform on another start of the machine.
class AfterRestart final : public PlatformWrapper {
 public:
  explicit AfterRestart(Platform& target) : PlatformWrapper(target) {}
  // With this one answer replaced, the restart is what sets the refused undo apart from the later
  // one that succeeds.
  std::string bootId() override { return "another boot"; }
};

// One journal serves both halves: the refusal on the other boot must leave it fit for the undo on
// its own boot, which then brings back the files from before the run.
TEST(UndoDamageTest, ARunWithoutItsEndIsUndoneOnItsBootAndRefusedAfterARestart) {
  GameDir game;
  prepare(game, nights()[1]);
  const auto before = gameFiles(game);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  // The end record is cut off, as a stop before the run's end leaves it.
  rewriteJournal(game, [](std::vector<JournalRecord>& records) { records.pop_back(); });
  const auto after = gameFiles(game);
  AfterRestart restarted(game.platform());
  // This overload takes a bare platform and leaves `err` empty, so the message is looked for in
  // the game's platform, which the wrapper passes it to.
  const UndoResult refused = undo(restarted);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(game.platform().errors().find("incomplete: the machine restarted"), std::string::npos)
      << game.platform().errors();
  EXPECT_EQ(gameFiles(game), after);
  // The end record holds the sums of the files as the run left them. Without it the dry run has
  // nothing to compare with and must say so.
  const UndoResult shown = undo(game, true);
  EXPECT_NE(shown.out.find("changed since the run: not known"), std::string::npos) << shown.out;
  EXPECT_EQ(undo(game).status, 0);
  EXPECT_EQ(gameFiles(game), before);
}

// Runs every night twice, once plain and once with the undo data hindered, and asks for the same
// status, console and files. The undo afterwards must refuse whatever partial data was left.
TEST(UndoDamageTest, UndoDataThatCannotBeKeptLeavesTheNightAsItWouldBe) {
  const struct {
    const char* what;
    void (*hinder)(GameDir&);
    bool onlyWhereFilesAreDeleted = false;
  } cases[] = {
      {"a full disk",
       [](GameDir& game) {
         game.platform().addFault(test::FaultRule{std::nullopt, std::string("GRMAINT.UND"),
                                                  std::nullopt, false, FailureCode::diskFull,
                                                  true});
       }},
      {"a full disk after the first writes",
       [](GameDir& game) {
         // The count of 3 lets the first writes through, so the failure meets undo data already
         // begun.
         game.platform().addFault(test::FaultRule{test::Operation::write,
                                                  std::string("GRMAINT.UND"), 3, true,
                                                  FailureCode::diskFull, true});
       }},
      {"GRMAINT.UND a directory",
       [](GameDir& game) {
         fs::create_directory(game.path() + "/GRMAINT.UND");
         // A file inside keeps the directory from being removed as an empty one would be, and its
         // text shows later that nobody touched it.
         game.write("GRMAINT.UND/inside", "left alone\n");
       }},
      {"a kept file's name taken by a directory",
       [](GameDir& game) { fs::create_directory(game.path() + "/GRMAINT.UND.1"); }, true},
  };
  for (const Night& night : nights()) {
    for (const auto& each : cases) {
      // Comparing the name pointers is enough, because both come from the one static vector of
      // nights().
      if (each.onlyWhereFilesAreDeleted && night.name == nights()[1].name) continue;
      SCOPED_TRACE(std::string(night.name) + ", " + each.what);
      GameDir plain;
      prepare(plain, night);
      const int plainStatus = plain.run();
      GameDir game;
      prepare(game, night);
      each.hinder(game);
      EXPECT_EQ(runKeepingUndo(game), plainStatus);
      EXPECT_EQ(game.platform().console(), plain.platform().console());
      auto files = gameFiles(game);
      auto expected = gameFiles(plain);
      files.erase("SHIPS.GRD");  // random
      expected.erase("SHIPS.GRD");
      EXPECT_EQ(files, expected);
      EXPECT_NE(game.platform().errors().find("the undo data of this night could not be kept"),
                std::string::npos)
          << game.platform().errors();
      if (game.exists("GRMAINT.UND/inside")) {
        EXPECT_EQ(game.read("GRMAINT.UND/inside"), "left alone\n");
      }
      // With the faults gone, the refusal must come from the state of the undo data and not from a
      // failing disk.
      game.platform().clearFaults();
      const auto left = gameFiles(game);
      EXPECT_EQ(undo(game).status, 2);
      EXPECT_EQ(gameFiles(game), left);
    }
  }
}

TEST(UndoDamageTest, AJournalLinkIsReplacedNeverWrittenThrough) {
  GameDir game;
  prepare(game, nights()[1]);
  game.write("target", "someone else's\n");
  fs::create_symlink("target", game.path() + "/GRMAINT.UND");
  const auto before = gameFiles(game);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  EXPECT_EQ(game.read("target"), "someone else's\n");
  // symlink_status looks at the name itself, so this holds only once the link is gone and a real
  // file stands there.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(game.path() + "/GRMAINT.UND")));
  EXPECT_EQ(undo(game).status, 0);
  EXPECT_EQ(gameFiles(game), before);
}

}  // namespace
}  // namespace grmaint::undoTest
