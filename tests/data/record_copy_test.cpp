#include "data/record_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "data/run_state.h"
#include "data/team_file.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

using test::GameDir;
using test::Operation;

// Team record r filled with the character `c`.
std::string teamRecord(char c) { return std::string(teamRecord::recordLength, c); }

long count(const test::TestPlatform& platform, Operation operation) {
  long n = 0;
  for (const auto& op : platform.operations()) n += op.operation == operation ? 1 : 0;
  return n;
}

// Writes records 1 to `records.size()` of TEAM.GRD through `copy`, each the
// text given for it, on a fresh opening of the file.
void writeThrough(RunState& run, RecordCopy& copy, const std::string& records) {
  openTeamFile(run);
  copy.load(run.channel, run.teamCount);
  copy.write(
      run.channel, static_cast<RecordNumber>(records.size()),
      [&](RecordNumber r) {
        run.channel.setRecordBytes(teamRecord(records[static_cast<std::size_t>(r - 1)]));
      },
      [](RecordNumber) { return true; });
  run.channel.closeFile();
}

// The copy is read once; later openings take it. A record it holds as made is
// not written: the test changes the file behind the copy's back (same
// length), and what the write leaves alone keeps the test's bytes. Between
// the first and the last record that change, all is written at once.
TEST(RecordCopyTest, WritesOnlyTheSpanOfRecordsThatChange) {
  const struct {
    const char* name;
    std::string made;  // one character per record
    std::string after;
    long writes;
  } cases[] = {
      {"nothing changes", "abcd", "wxyz", 0},
      {"the middle record", "aQcd", "wQyz", 1},
      {"the first and the last", "QbcR", "QbcR", 1},
      {"one more record", "abcdQ", "wxyzQ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.write("TEAM.GRD", teamRecord('a') + teamRecord('b') + teamRecord('c') + teamRecord('d'));
    RunState& run = game.state();
    RecordCopy copy;
    openTeamFile(run);
    copy.load(run.channel, run.teamCount);
    run.channel.closeFile();
    const long readsBefore = count(game.platform(), Operation::read);
    game.write("TEAM.GRD", teamRecord('w') + teamRecord('x') + teamRecord('y') + teamRecord('z'));
    writeThrough(run, copy, c.made);
    EXPECT_EQ(count(game.platform(), Operation::read), readsBefore);
    EXPECT_EQ(count(game.platform(), Operation::write), c.writes);
    std::string after;
    for (const char r : c.after) after += teamRecord(r);
    EXPECT_EQ(game.read("TEAM.GRD"), after);
  }
}

// A file found at another length than the copy knows is read again, and a
// copy that never read the file writes every record.
TEST(RecordCopyTest, ReadsAgainWhatItCannotKnow) {
  GameDir game;
  game.write("TEAM.GRD", teamRecord('a') + teamRecord('b'));
  RunState& run = game.state();
  RecordCopy copy;
  writeThrough(run, copy, "ab");
  EXPECT_EQ(count(game.platform(), Operation::read), 1);
  EXPECT_EQ(count(game.platform(), Operation::write), 0);

  game.write("TEAM.GRD", teamRecord('a') + teamRecord('b') + teamRecord('c'));
  writeThrough(run, copy, "aQc");
  EXPECT_EQ(count(game.platform(), Operation::read), 2);
  EXPECT_EQ(game.read("TEAM.GRD"), teamRecord('a') + teamRecord('Q') + teamRecord('c'));

  RecordCopy fresh;
  openTeamFile(run);
  fresh.write(
      run.channel, 2, [&](RecordNumber) { run.channel.setRecordBytes(teamRecord('a')); },
      [](RecordNumber) { return false; });
  run.channel.closeFile();
  EXPECT_EQ(game.read("TEAM.GRD"), teamRecord('a') + teamRecord('a') + teamRecord('c'));
  EXPECT_EQ(count(game.platform(), Operation::write), 2);
}

}  // namespace
}  // namespace grmaint
