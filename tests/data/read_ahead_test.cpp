// Records are read ahead in blocks; what a read returns must always equal the
// file's bytes, whatever was written through the channel since.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/file_channel.h"
#include "data/gab_file.h"
#include "data/run_state.h"
#include "platform/operation_log.h"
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

// A sparse file: records of data among holes many blocks long. The holes
// read as NUL bytes without a read of them; the walk from one record with
// data to the next passes over them and misses no record with data; what is
// written into a hole is found there afterwards. The same bytes written
// whole are all data, record by record.
TEST(ReadAheadTest, TheHolesOfASparseFileReadAsNulBytesAndArePassedOver) {
  constexpr RecordNumber records = 36000;  // 8.4 MB
  const RecordNumber withData[] = {1, 5000, 5001, 20000, records};
  GameDir::Pieces pieces;
  for (const RecordNumber n : withData) {
    pieces.emplace_back(static_cast<std::size_t>(n - 1) * gabRecord::recordLength,
                        gabRecordText(static_cast<std::size_t>(n)));
  }
  const std::string dense =
      test::nulBetween(static_cast<std::uint64_t>(records) * gabRecord::recordLength, pieces);
  for (const bool sparse : {true, false}) {
    SCOPED_TRACE(sparse ? "sparse" : "written whole");
    GameDir game;
    if (!game.writeNulBetween("GAB.GRD", dense.size(), pieces, sparse))
      GTEST_SKIP() << "the file system keeps no holes";
    RunState& run = game.state();
    openGabFile(run);
    ASSERT_EQ(run.gabCount, records);
    std::vector<RecordNumber> visited;
    for (RecordNumber n = run.channel.nextRecordWithData(1); n <= records;
         n = run.channel.nextRecordWithData(n + 1)) {
      visited.push_back(n);
    }
    for (const RecordNumber n : withData) {
      EXPECT_TRUE(std::find(visited.begin(), visited.end(), n) != visited.end()) << n;
    }
    // A block of the file system holds a few records; nothing more is visited.
    if (sparse) {
      EXPECT_LT(visited.size(), 1000u);
    } else {
      EXPECT_EQ(visited.size(), static_cast<std::size_t>(records));
    }
    const long readsBefore = countOf(game.platform(), Operation::read);
    for (RecordNumber n = 1; n <= records; ++n) {
      run.channel.readRecord(n);
      const std::string got = run.channel.fieldText(1) + run.channel.fieldText(8);
      const std::size_t offset = static_cast<std::size_t>(n - 1) * gabRecord::recordLength;
      ASSERT_EQ(got, dense.substr(offset, 2) + dense.substr(offset + 223, 10)) << n;
    }
    const long reads = countOf(game.platform(), Operation::read) - readsBefore;
    EXPECT_LE(reads, sparse ? 8 : 200);
    if (sparse) {
      // Written into a hole known as one, then found there: by the walk,
      // and read back.
      EXPECT_GT(run.channel.nextRecordWithData(9000), 10000);
      run.channel.setField(1, "ZZ");
      run.channel.writeRecord(10000);
      run.channel.flushWrites();
      EXPECT_LE(run.channel.nextRecordWithData(9000), 10000);
      run.channel.readRecord(9999);
      run.channel.readRecord(10000);
      EXPECT_EQ(run.channel.fieldText(1), "ZZ");
    }
    run.channel.closeFile();
  }
}

// Counts the questions asked of the files opened through it about where
// their holes lie, which the operation log does not record.
class ProbePlatform final : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  long probes = 0;

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    return std::make_unique<ProbeFile>(PlatformWrapper::openFile(name, mode), probes);
  }

 private:
  class ProbeFile final : public FileWrapper {
   public:
    ProbeFile(std::unique_ptr<File> target, long& probes)
        : FileWrapper(std::move(target)), probes_(probes) {}
    DataRegion dataFrom(std::uint64_t offset) override {
      ++probes_;
      return FileWrapper::dataFrom(offset);
    }

   private:
    long& probes_;
  };
};

// A file that one read of the window takes whole is read whole, its holes
// as NUL bytes, with no question about where they lie; a longer one is
// asked, so that its holes are passed over.
TEST(ReadAheadTest, AFileThatFitsTheWindowIsReadWithoutAskingForItsHoles) {
  constexpr auto window = static_cast<std::uint64_t>(FileChannel::readAheadSize);
  const struct {
    const char* name;
    std::uint64_t length;
    bool probed;
  } cases[] = {
      {"a few blocks", 64 * 1024, false},
      {"one window less a byte", window - 1, false},
      {"one window", window, false},
      {"one window and a record", window + gabRecord::recordLength, true},
      {"eight windows", 8 * window, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // Data in the first record and in the last whole one.
    const std::uint64_t last = each.length / gabRecord::recordLength - 1;
    const GameDir::Pieces pieces = {{0, gabRecordText(1)},
                                    {last * gabRecord::recordLength, std::string(10, 'z')}};
    const std::string dense = test::nulBetween(each.length, pieces);
    GameDir game;
    if (!game.writeNulBetween("GAB.GRD", each.length, pieces, true))
      GTEST_SKIP() << "the file system keeps no holes";
    ProbePlatform platform(game.platform());
    Label step = stepLabel::messages;
    FileChannel channel(platform, step);
    const RecordNumber records =
        channel.openRecordFile({gabRecord::fileName, gabRecord::recordLength, gabRecord::widths});
    std::string got;
    for (RecordNumber n = channel.nextRecordWithData(1); n <= records;
         n = channel.nextRecordWithData(n + 1)) {
      got.resize(static_cast<std::size_t>(n - 1) * gabRecord::recordLength, '\0');
      channel.readRecord(n);
      got += channel.recordBytes();
    }
    channel.closeFile();
    const std::size_t read = std::min<std::size_t>(
        static_cast<std::size_t>(records) * gabRecord::recordLength, dense.size());
    got.resize(read, '\0');
    EXPECT_TRUE(got == dense.substr(0, read));
    EXPECT_EQ(platform.probes > 0, each.probed) << platform.probes;
  }
}

// The write-back of what the channel writes is started as the scan goes on,
// over every byte written, once the writes since the last start reach the
// batch; writes fewer than that start none. What the file holds is what was
// written, whether or not a write-back was started.
TEST(ReadAheadTest, WritesAreWrittenBackInBatchesAsTheScanGoesOn) {
  const RecordNumber records = 16000;  // 3.7 MB: a few windows
  const struct {
    const char* name;
    RecordNumber every;  // each every-th record is written
    bool startsWriteBack;
  } cases[] = {
      {"every tenth record", 10, true},
      {"every record", 1, true},
      {"a record in thousands", 4000, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    std::string content;
    for (RecordNumber n = 1; n <= records; ++n)
      content += gabRecordText(static_cast<std::size_t>(n));
    game.write("GAB.GRD", content);
    LoggingPlatform platform(game.platform());
    Label step = stepLabel::messages;
    FileChannel channel(platform, step);
    ASSERT_EQ(
        channel.openRecordFile({gabRecord::fileName, gabRecord::recordLength, gabRecord::widths}),
        records);
    for (RecordNumber n = 1; n <= records; ++n) {
      channel.readRecord(n);
      if (n % each.every != 0) continue;
      channel.setField(1, "  ");
      channel.writeRecord(n);
      content.replace(static_cast<std::size_t>(n - 1) * gabRecord::recordLength, 2, "  ");
    }
    channel.closeFile();
    EXPECT_EQ(game.read("GAB.GRD"), content);

    std::uint64_t pending = 0;  // bytes written since the last start
    std::uint64_t coveredFrom = 0;
    std::uint64_t coveredTo = 0;  // the range the writes since the last start lie in
    long started = 0;
    for (const OperationRecord& span : platform.spans()) {
      if (span.operation == FileOperation::write) {
        coveredFrom = pending == 0 ? span.offset : std::min(coveredFrom, span.offset);
        coveredTo = std::max(pending == 0 ? 0 : coveredTo, span.offset + span.length);
        pending += span.length;
        continue;
      }
      ++started;
      EXPECT_GE(pending, FileChannel::writeBackBatch);
      EXPECT_EQ(span.offset, coveredFrom);
      EXPECT_EQ(span.offset + span.length, coveredTo);
      pending = 0;
    }
    EXPECT_LT(pending, FileChannel::writeBackBatch);
    if (each.startsWriteBack) {
      EXPECT_GE(started, 2);
    } else {
      EXPECT_EQ(started, 0);
    }
  }
}

}  // namespace
}  // namespace grmaint
