// The count of the players in use that the history's players=B->A gives,
// over player files of a fresh directory, and its settling at a night's end.
#include "data/night_account.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "data/run_summary.h"
#include "support/game_dir.h"
#include "support/records.h"

namespace grmaint {
namespace {

using test::GameDir;
using test::playerRec;
using test::repeat;

// Records are 68 bytes long, so these three can be joined in any order and each still starts where
// a record must.
const std::string ann = playerRec("Ann", "04-09-1991");
const std::string blank(68, ' ');
const std::string nul(68, '\0');

TEST(PlayersInUseTest, CountsTheRecordsWhoseNameIsNeitherBlankNorNul) {
  // An empty `file` means that none is made, which counts as 0 and not as unknown. A name counts
  // as unused only when it is all blanks or all NULs, so one blank followed by NULs is in use. A
  // short last record counts from 35 of its 68 bytes on; with 34, exactly half, it is left out.
  const struct {
    const char* name;
    std::optional<std::string> file;
    std::uint64_t inUse;
  } cases[] = {
      {"no player file", {}, 0},
      {"an empty file", "", 0},
      {"in use, blank and NUL", ann + blank + nul + ann, 2},
      {"a name of one blank and the rest NUL", std::string(" ") + std::string(67, '\0'), 1},
      {"a name of blanks with a date", playerRec("", "04-09-1991"), 0},
      {"a last record of more than half its bytes", ann + ann.substr(0, 35), 2},
      {"a last record of half its bytes", ann + ann.substr(0, 34), 1},
      {"more records than one read holds", repeat(ann, 2500) + blank, 2500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    if (c.file) game.write("SAILORS.GRD", *c.file);
    EXPECT_EQ(playersInUse(game.platform()), c.inUse);
    // The count must close the file again, also when it ends at a short record.
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

TEST(PlayersInUseTest, AFileThatCannotBeReadIsNotKnown) {
  GameDir directory;
  // A directory under the player file's name exists but cannot be read as a file, unlike a missing
  // file, which counts as 0.
  std::filesystem::create_directory(directory.path() + "/SAILORS.GRD");
  EXPECT_EQ(playersInUse(directory.platform()), countNotKnown);

  GameDir failing;
  failing.write("SAILORS.GRD", ann + ann);
  // Here the file is there with two records, and it is the read that fails. The result must be
  // unknown, not a count of what was read so far.
  failing.platform().addFault({.operation = test::Operation::read,
                               .fileName = "SAILORS.GRD",
                               .nth = {},
                               .persistent = false,
                               .code = FailureCode::ioError,
                               .partial = false});
  EXPECT_EQ(playersInUse(failing.platform()), countNotKnown);
  EXPECT_EQ(countText(countNotKnown), "?");
  EXPECT_EQ(countText(12), "12");
}

// A pass that saw every record counted the players at the guard; a night
// that stopped before counts the file at its end, the players it removed
// added back for the guard's count.
TEST(SettlePlayerCountsTest, FromThePassOrFromTheFileAtTheEnd) {
  // When the pass saw every record, the end is found less removed: 5 - 2 = 3, although the file
  // holds one record, which shows that it is not consulted. Otherwise the file gives the end and
  // the removed are added back: two in use and one removed make 3 before, whatever `found` says.
  // An unknown count stays unknown, with nothing added to it.
  const struct {
    const char* name;
    bool everySeen;
    std::uint64_t found;
    std::size_t removed;
    std::optional<std::string> file;
    std::uint64_t before, after;
  } cases[] = {
      {"the pass saw every record", true, 5, 2, ann, 5, 3},
      {"the pass saw every record of a wiped game", true, 2, 2, {}, 2, 0},
      {"a night that failed before the pass", false, 0, 0, repeat(ann, 5), 5, 5},
      {"a night that failed in a removal", false, 1, 1, ann + blank + ann, 3, 2},
      {"a player file that cannot be read", false, 0, 1, std::nullopt, countNotKnown,
       countNotKnown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    if (c.file) {
      game.write("SAILORS.GRD", *c.file);
    } else if (!c.everySeen) {
      // Only the row with an unreadable file comes here. The wiped game also has no file, but its
      // count comes from the pass.
      std::filesystem::create_directory(game.path() + "/SAILORS.GRD");
    }
    RunSummary summary;
    summary.everyPlayerSeen = c.everySeen;
    summary.playersFound = c.found;
    // Only the number of entries matters to the count, so each is the same arbitrary value.
    summary.playersRemoved.assign(c.removed, 1);
    settlePlayerCounts(summary, game.platform());
    EXPECT_EQ(summary.playersAtGuard, c.before);
    EXPECT_EQ(summary.playersAtEnd, c.after);
  }
}

}  // namespace
}  // namespace grmaint
