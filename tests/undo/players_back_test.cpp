// The players that grmaint --undo would bring back, named from the undo data
// of a real night: a removal, a rollover that removes, a wipe, a night of two
// runs and a night that removed no one.
#include "undo/players_back.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/run_state.h"
#include "support/records.h"
#include "undo/undo_fixtures.h"
#include "undo/undo_plan.h"

namespace grmaint::undoTest {
namespace {

namespace fs = std::filesystem;
using test::crlfLines;
using test::playerRec;
using test::records;

// Ann was active on 03-31, Bob and Cy on 02-19, a free record between them.
void threePlayers(GameDir& game, const std::string& config) {
  game.write("DATE.GRD", "03-31-1991\r\n");
  game.write("GRMAINT.CFG", config);
  game.write("SAILORS.GRD",
             records({playerRec("Ann", "03-31-1991"), playerRec("Bob", "02-19-1991"),
                      std::string(68, ' '), playerRec("Cy \"the\" Reef", "02-19-1991")}));
}

TEST(PlayersBackTest, TheUndoNamesThePlayersTheNightRemoved) {
  const struct {
    const char* name;
    std::string config;
    bool everyoneAway;
    bool twoRuns;
    std::vector<NamedNumber> back;
    std::string line;
  } cases[] = {
      {"two removed",
       crlfLines({"NO"}),
       false,
       false,
       {{2, "Bob"}, {4, "Cy \"the\" Reef"}},
       "  players brought back: 2 Bob, 4 Cy \"the\" Reef\n"},
      {"two removed after a rollover",
       crlfLines({"30", "04-01-1991"}),
       false,
       false,
       {{2, "Bob"}, {4, "Cy \"the\" Reef"}},
       "  players brought back: 2 Bob, 4 Cy \"the\" Reef\n"},
      {"a wipe",
       crlfLines({"NO"}),
       true,
       false,
       {{1, "Ann"}, {2, "Bob"}, {4, "Cy \"the\" Reef"}},
       "  players brought back: 1 Ann, 2 Bob, 4 Cy \"the\" Reef\n"},
      {"two runs of the day",
       crlfLines({"NO"}),
       false,
       true,
       {{2, "Bob"}, {4, "Cy \"the\" Reef"}},
       "  players brought back: 2 Bob, 4 Cy \"the\" Reef\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    threePlayers(game, c.config);
    game.platform().setNow({1991, c.everyoneAway ? 5 : 4, 1, 3, 0, 0});
    ASSERT_EQ(runKeepingUndo(game), 0);
    if (c.twoRuns) {
      fs::remove(game.path() + "/DATE.GRD");
      ASSERT_EQ(runKeepingUndo(game), 0);
    }
    const UndoPlan plan = planUndo(game.platform());
    ASSERT_EQ(plan.verdict, UndoPlan::Verdict::ready) << plan.why;
    EXPECT_TRUE(plan.names.playersBack.known);
    EXPECT_EQ(plan.names.playersBack.named, c.back);
    EXPECT_EQ(plan.names.playersBack.total, c.back.size());
    const UndoResult shown = undo(game, true);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find(c.line), std::string::npos) << shown.out;
  }
}

TEST(PlayersBackTest, ANightThatRemovedNoOneBringsNoneBack) {
  GameDir game;
  threePlayers(game, crlfLines({"NO"}));
  // Bob and Cy have been away 29 days.
  game.platform().setNow({1991, 3, 20, 3, 0, 0});
  ASSERT_EQ(runKeepingUndo(game), 0);
  const UndoResult shown = undo(game, true);
  EXPECT_NE(shown.out.find("  players brought back: none\n"), std::string::npos) << shown.out;
}

}  // namespace
}  // namespace grmaint::undoTest
