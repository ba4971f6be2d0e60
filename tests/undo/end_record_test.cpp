#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/player_file.h"
#include "platform/operation_log.h"
#include "run/run_sequence.h"
#include "support/records.h"
#include "undo/journal_reader.h"
#include "undo/undo_files.h"
#include "undo/undo_fixtures.h"
#include "undo/undo_journal.h"

namespace grmaint::undoTest {
namespace {

using Operation = FileOperation;

std::vector<Night> allNights() {
  std::vector<Night> table = nights();
  table.push_back(longExpiryNight());
  return table;
}

// The files the end record opens: those opened in the reads that come last
// before the end record is written.
std::vector<std::string> endRecordOpens(GameDir& game) {
  const std::vector<OperationRecord>& ops = game.platform().operations();
  std::size_t to = ops.size();
  for (std::size_t i = 0; i < ops.size(); ++i)
    if (ops[i].operation == Operation::flush && ops[i].fileName == std::string(undoJournalName))
      to = i;
  while (to > 0 && ops[to - 1].fileName == std::string(undoJournalName)) --to;  // the end record
  std::size_t from = to;
  while (
      from > 0 && ops[from - 1].fileName != std::string(undoJournalName) &&
      (ops[from - 1].operation == Operation::open || ops[from - 1].operation == Operation::size ||
       ops[from - 1].operation == Operation::read || ops[from - 1].operation == Operation::close))
    --from;
  std::vector<std::string> names;
  for (std::size_t i = from; i < to; ++i)
    if (ops[i].operation == Operation::open) names.push_back(ops[i].fileName);
  return names;
}

TEST(EndRecordTest, EachChecksumIsTheFileAsTheRunLeftIt) {
  // However a checksum is come by (the run's reads, its writes, its
  // replacements, or a read at the end), it is the one a read of the file
  // gives, for every file the end record names.
  for (const Night& night : allNights()) {
    SCOPED_TRACE(night.name);
    GameDir game;
    prepare(game, night);
    ASSERT_EQ(runKeepingUndo(game), exitDone);
    const std::optional<DayJournal> journal =
        readDayJournal(game.platform(), std::string(undoJournalName));
    ASSERT_TRUE(journal && journal->runEnd);
    ASSERT_FALSE(journal->runEnd->empty());
    for (const FileSum& sum : *journal->runEnd) {
      SCOPED_TRACE(sum.name);
      EXPECT_EQ(sum, sumOf(game.platform(), sum.name));
    }
  }
}

TEST(EndRecordTest, NoFileIsReadAgainThatTheRunReadWholeOrWroteWhole) {
  // The record files the last pass reads whole after their last change, the
  // text files the run replaced or read, and the files it removed, are
  // summed without opening them; what is left is what the run read only in
  // part (the last pass reads WHO.GRD from its first record with a date
  // due) or not at all (HELLO.TXT on a night without a rollover).
  const struct {
    Night night;
    std::vector<std::string> opened;
  } cases[] = {
      {nights()[0], {}},
      {nights()[1], {"WHO.GRD", "HELLO.TXT"}},
      {nights()[2], {"HELLO.TXT"}},
      {longExpiryNight(), {"WHO.GRD", "HELLO.TXT"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.night.name);
    GameDir game;
    prepare(game, each.night);
    ASSERT_EQ(runKeepingUndo(game), exitDone);
    EXPECT_EQ(endRecordOpens(game), each.opened);
  }
}

TEST(EndRecordTest, TheRunSyncsTheRecordFilesItChangedAndNoOther) {
  // A record file read but not written (the player file and GREEF.GRD of a
  // night that removes nobody) needs no sync for the end record: its bytes
  // on the disk are the ones summed. One that was written is synced after
  // its last write, once.
  Night quiet = nights()[1];
  quiet.name = "quiet night";
  quiet.files = {{"DATE.GRD", "02-28-1991\r\n"},
                 {"GRMAINT.CFG", "90\r\n06-01-1991\r\n"},
                 {"SAILORS.GRD", test::record(playerRecord::widths, {"Ann", "a", "02-28-1991"})},
                 {"GREEF.GRD", test::sloopStateRec("1113", "0", "", "0")}};
  std::vector<Night> table = allNights();
  table.push_back(quiet);
  for (const Night& night : table) {
    SCOPED_TRACE(night.name);
    GameDir game;
    prepare(game, night);
    ASSERT_EQ(runKeepingUndo(game), exitDone);
    std::map<std::string, bool> changed;  // since its last sync
    std::vector<std::string> needless;
    for (const OperationRecord& op : game.platform().operations()) {
      if (!op.fileName.ends_with(".GRD")) continue;
      if (op.operation == Operation::write || op.operation == Operation::truncate)
        changed[op.fileName] = true;
      if (op.operation == Operation::remove) changed.erase(op.fileName);
      if (op.operation != Operation::sync) continue;
      if (!changed[op.fileName]) needless.push_back(op.fileName);
      changed[op.fileName] = false;
    }
    EXPECT_EQ(needless, std::vector<std::string>{});
    // The wipe moves its files away under the undo data's names.
    for (const auto& [name, unsynced] : changed)
      EXPECT_FALSE(unsynced && game.exists(name)) << name;
  }
}

}  // namespace
}  // namespace grmaint::undoTest
