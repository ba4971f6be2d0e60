// The program itself keeps undo data when it runs, and `grmaint --undo`
// takes the run back through the real platform.
#include <gtest/gtest.h>

#include "support/program_run.h"
#include "undo/undo_fixtures.h"

namespace grmaint::undoTest {
namespace {

using test::runProgram;

TEST(UndoProgramTest, TheProgramsRunIsTakenBackByItsUndo) {
  GameDir game;
  prepare(game, nights()[1]);  // by today's clock every player is long gone
  const auto before = gameFiles(game);
  const test::ProgramRun run = runProgram(GRMAINT_PROGRAM, {}, game.path());
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NE(gameFiles(game), before);

  const test::ProgramRun shown = runProgram(GRMAINT_PROGRAM, {"-n", "--undo"}, game.path());
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("would take back the run of"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("put back  "), std::string::npos) << shown.out;

  const test::ProgramRun undone = runProgram(GRMAINT_PROGRAM, {"--undo"}, game.path());
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(undone.err, "");
  EXPECT_NE(undone.out.find("The next run does that night again"), std::string::npos);
  EXPECT_EQ(gameFiles(game), before);

  const test::ProgramRun again = runProgram(GRMAINT_PROGRAM, {"--undo"}, game.path());
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("already taken back"), std::string::npos) << again.err;
  EXPECT_EQ(gameFiles(game), before);
}

}  // namespace
}  // namespace grmaint::undoTest
