// Records are read ahead in blocks; what a read returns must always equal the
// file's bytes, whatever was written through the channel since.
#include <gtest/gtest.h>

#include <string>

#include "data/gab_file.h"
#include "data/run_state.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

using test::GameDir;
using test::Operation;

std::string gabRecordText(std::size_t n) {
  std::string text = std::to_string(n);
  text.resize(gabRecord::recordLength, static_cast<char>('a' + n % 26));
  return text;
}

long countOf(const test::TestPlatform& platform, Operation operation) {
  long count = 0;
  for (const auto& op : platform.operations()) count += op.operation == operation ? 1 : 0;
  return count;
}

TEST(ReadAheadTest, ReadsAfterWritesSeeTheFilesBytes) {
  GameDir game;
  constexpr std::size_t records =
      1000;  // 233 000 bytes: several blocks, records across their edges
  std::string content;
  for (std::size_t n = 1; n <= records; ++n) content += gabRecordText(n);
  game.write("GAB.GRD", content);
  RunState& run = game.state();
  openGabFile(run);
  ASSERT_EQ(run.gabCount, static_cast<RecordNumber>(records));
  for (RecordNumber n = 1; n <= static_cast<RecordNumber>(records); ++n) {
    run.channel.readRecord(n);
    ASSERT_EQ(run.channel.fieldText(1), gabRecordText(static_cast<std::size_t>(n)).substr(0, 2))
        << n;
    if (n % 3 == 0) {
      run.channel.setField(1, "  ");
      run.channel.writeRecord(n);
      content.replace(static_cast<std::size_t>(n - 1) * gabRecord::recordLength, 2, "  ");
    }
  }
  // Earlier records, now held in no block or in a patched one, read as written.
  for (RecordNumber n : {RecordNumber{3}, RecordNumber{4}, RecordNumber{999}}) {
    run.channel.readRecord(n);
    EXPECT_EQ(run.channel.fieldText(1), content.substr(static_cast<std::size_t>(n - 1) * 233, 2));
  }
  // A record written past the end reads back, and the one after it as NUL bytes.
  run.channel.setField(1, "ZZ");
  run.channel.writeRecord(1002);
  run.channel.readRecord(1002);
  EXPECT_EQ(run.channel.fieldText(1), "ZZ");
  run.channel.readRecord(1001);
  EXPECT_EQ(run.channel.fieldText(1), std::string(2, '\0'));
  run.channel.readRecord(1003);
  EXPECT_EQ(run.channel.fieldText(8), std::string(10, '\0'));
  run.channel.closeFile();
  EXPECT_EQ(game.read("GAB.GRD").substr(0, content.size()), content);
  // One read a block, not one a record, and the writes to a block gathered
  // into one.
  EXPECT_LT(countOf(game.platform(), Operation::read), 20);
  EXPECT_LT(countOf(game.platform(), Operation::write), 20);
}

// The length known from the open bounds what is asked of the file: a block
// ends at the file's end, and a record wholly past it reads as NUL bytes
// without a read.
TEST(ReadAheadTest, NothingIsReadPastTheKnownEnd) {
  GameDir game;
  game.write("GAB.GRD", gabRecordText(1));
  RunState& run = game.state();
  openGabFile(run);
  run.channel.readRecord(1);
  EXPECT_EQ(countOf(game.platform(), Operation::read), 1);
  run.channel.readRecord(400);  // beyond the block the first read held
  EXPECT_EQ(run.channel.fieldText(8), std::string(10, '\0'));
  EXPECT_EQ(countOf(game.platform(), Operation::read), 1);
  run.channel.closeFile();
}

TEST(ReadAheadTest, ReopeningReadsTheFileAnew) {
  GameDir game;
  game.write("GAB.GRD", gabRecordText(1) + gabRecordText(2));
  RunState& run = game.state();
  openGabFile(run);
  run.channel.readRecord(1);
  run.channel.closeFile();
  game.write("GAB.GRD", gabRecordText(7) + gabRecordText(8));
  openGabFile(run);
  run.channel.readRecord(2);
  EXPECT_EQ(run.channel.fieldText(1), "8i");
  run.channel.closeFile();
}

}  // namespace
}  // namespace grmaint
