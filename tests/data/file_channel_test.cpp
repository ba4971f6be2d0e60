/*
 * Exercises the record channel of the run state on real files in a test directory. A test opens a
 * file, reads a record into the channel's buffer, looks at or changes its fields, writes the
 * buffer back under a record number and compares the file's bytes. Writes are gathered and reach
 * the file at a flush, at the close or before a write under another label, so failures can come
 * later than the write that caused them. Injected faults and the run's current step show which
 * step such a failure is charged to.
 */
#include "data/file_channel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/gab_file.h"
#include "data/run_state.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "data/work_fields.h"
#include "support/expected.h"
#include "support/game_dir.h"
#include "support/records.h"

namespace grmaint {
namespace {

using namespace std::string_literals;
using test::FaultRule;
using test::GameDir;
using test::nul;
using test::Operation;

// The label a caller holds while it uses the channel.
// The label of the caller: one that no step under test sets.
constexpr Label callerLabel = stepLabel::recordDay;

using test::failureOf;

// Counts attempts in the platform's log: a write that an injected fault made fail counts as well.
long writesMade(const test::TestPlatform& platform) {
  long count = 0;
  for (const auto& op : platform.operations()) count += op.operation == Operation::write ? 1 : 0;
  return count;
}

// `count` state records, record n filled with the character 'a' + n - 1.
std::string stateRecords(std::size_t count) {
  std::string bytes;
  for (std::size_t n = 0; n < count; ++n) bytes += std::string(84, static_cast<char>('a' + n));
  return bytes;
}

TEST(RecordCountTest, RoundsTheLengthToTheNearestRecord) {
  // The lengths lie on both sides of half a record. With 84 bytes the half is 42, so 294 bytes (3
  // records and 42) give 3 and 295 give 4. With 82 it is 41, so 205 give 2 and 206 give 3. A
  // record of 233 has no exact half, and 116 against 117 bytes decides.
  const struct {
    const char* file;
    void (*open)(RunState&);
    RecordNumber RunState::*count;
    std::size_t bytes;
    RecordNumber expected;
  } cases[] = {
      {"GREEF.GRD", openStateFile, &RunState::stateCount, 0, 0},
      {"GREEF.GRD", openStateFile, &RunState::stateCount, 41, 0},
      {"GREEF.GRD", openStateFile, &RunState::stateCount, 43, 1},
      {"GREEF.GRD", openStateFile, &RunState::stateCount, 84, 1},
      {"GREEF.GRD", openStateFile, &RunState::stateCount, 252, 3},
      {"GREEF.GRD", openStateFile, &RunState::stateCount, 293, 3},
      // A remainder of exactly half a record does not count.
      {"GREEF.GRD", openStateFile, &RunState::stateCount, 294, 3},
      {"GREEF.GRD", openStateFile, &RunState::stateCount, 295, 4},
      {"GREEF.GRD", openStateFile, &RunState::stateCount, 300, 4},
      {"TEAM.GRD", openTeamFile, &RunState::teamCount, 300, 4},
      {"WHO.GRD", openWhoFile, &RunState::whoCount, 205, 2},
      {"WHO.GRD", openWhoFile, &RunState::whoCount, 206, 3},
      {"GAB.GRD", openGabFile, &RunState::gabCount, 116, 0},
      {"GAB.GRD", openGabFile, &RunState::gabCount, 117, 1},
      {"GAB.GRD", openGabFile, &RunState::gabCount, 699, 3},
  };
  for (const auto& c : cases) {
    GameDir game;
    RunState& run = game.state();
    game.write(c.file, std::string(c.bytes, 'x'));
    // No opening gives this count, so an expected 0 cannot be a leftover.
    run.*c.count = -1;
    c.open(run);
    run.channel.closeFile();
    EXPECT_EQ(run.*c.count, c.expected) << c.file << " of " << c.bytes << " bytes";
    // Rounding concerns the count only: opening and closing neither cut nor fill up a partial
    // record.
    EXPECT_EQ(game.read(c.file), std::string(c.bytes, 'x')) << c.file;
  }
}

// One record read, changed and written back, on a file of any length: bytes
// past the end read as NUL; a write past the end grows the file to end with
// its record, NUL records between; the record count is the file's at the
// open; a write reaches the file at the flush; a second close does nothing.
TEST(FileChannelTest, RecordsAnywhereInOrPastTheFile) {
  constexpr std::size_t length = stateRecord::recordLength;
  std::string flushed = stateRecords(2);
  // Record 2 begins one record length in, and field 11 lies 52 bytes into it.
  flushed.replace(length + 52, 2, "07");  // field 11 of record 2
  // Each case reads one record, then may set fields and write the buffer under a number of its
  // own. The count is the rounded one: 48 bytes of a fourth record make it 4, while 4 bytes of a
  // second leave it 1. Without a write the file must end as it began, or empty if it was missing.
  const struct Case {
    const char* name;
    std::optional<std::string> before;  // none: no GREEF.GRD
    RecordNumber count;
    RecordNumber read;
    std::vector<std::pair<std::size_t, std::string>> fieldsRead;
    std::vector<std::pair<std::size_t, std::string>> fieldsSet;
    std::optional<RecordNumber> write;
    std::string after;
  } cases[] = {
      {"a missing file is created empty", std::nullopt, 0, 1, {{3, nul(9)}}, {}, {}, ""},
      {"a record inside the file",
       stateRecords(3),
       3,
       2,
       {{7, std::string(10, 'b')}},
       {},
       {},
       stateRecords(3)},
      {"one record past the end",
       stateRecords(3),
       3,
       4,
       {{1, nul(4)}, {7, nul(10)}, {20, nul(1)}},
       {},
       {},
       stateRecords(3)},
      {"far past the end", stateRecords(3), 3, 1000000, {{14, nul(10)}}, {}, {}, stateRecords(3)},
      // 3 records and 48 bytes of a fourth: fields 1 to 7 (offsets 0 to 39),
      // then field 8 at 40, and field 9 (41 to 50) holds 7 bytes before the end.
      {"a record cut short",
       stateRecords(3) + std::string(48, 'd'),
       4,
       4,
       {{8, "d"}, {9, "ddddddd" + nul(3)}, {10, nul(1)}},
       {},
       {},
       stateRecords(3) + std::string(48, 'd')},
      {"a write one past the end adds one record",
       stateRecords(3),
       3,
       4,
       {},
       {{1, "0910"}},
       4,
       stateRecords(3) + "0910" + nul(length - 4)},
      {"a write further past the end leaves NUL records between",
       stateRecords(1),
       1,
       1,
       {},
       {},
       3,
       stateRecords(1) + nul(length) + stateRecords(1)},
      {"a write over a record cut short completes it",
       stateRecords(1) + "0102",
       1,
       2,
       {},
       {{2, "Z"}},
       2,
       stateRecords(1) + "0102Z" + nul(length - 5)},
      {"a write inside the file", stateRecords(2), 2, 2, {}, {{11, "07"}}, 2, flushed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    RunState& run = game.state();
    if (c.before) game.write("GREEF.GRD", *c.before);
    openStateFile(run);
    EXPECT_EQ(run.stateCount, c.count);
    run.channel.readRecord(c.read);
    for (const auto& [k, text] : c.fieldsRead) EXPECT_EQ(run.channel.fieldText(k), text) << k;
    for (const auto& [k, text] : c.fieldsSet) run.channel.setField(k, text);
    if (c.write) {
      // The number need not be that of the record read. In the case that reads 1 and writes 3, the
      // buffer's copy of record 1 lands at byte 168, and the 84 bytes before it become NUL.
      run.channel.writeRecord(*c.write);
      EXPECT_EQ(run.stateCount, c.count);  // the count is not updated by writes
      run.channel.flushWrites();
      // Looked at before the close, so it is the flush alone that brought the bytes to the file.
      EXPECT_EQ(game.read("GREEF.GRD"), c.after);
    }
    run.channel.closeFile();
    run.channel.closeFile();
    EXPECT_FALSE(run.channel.isOpen());
    EXPECT_EQ(game.names(), std::vector<std::string>{"GREEF.GRD"});
    EXPECT_EQ(game.read("GREEF.GRD"), c.after);
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

// Writes under one label gather; a write under another label, or a flush
// that fails, sends the gathered span first, and its failure carries the
// label of the step that made the writes. Bytes outside the span keep their
// old content.
TEST(FileChannelTest, FailedGatheredWriteIsReportedWithTheLabelThatMadeIt) {
  GameDir game;
  RunState& run = game.state();
  game.write("GREEF.GRD", stateRecords(4));
  // Only writes fail, so the opening and the reads below pass.
  game.platform().addFault(
      FaultRule{Operation::write, "GREEF.GRD", {}, false, FailureCode::diskFull});
  openStateFile(run);
  run.channel.readRecord(1);
  run.currentStep = stepLabel::stateRecord;
  for (const RecordNumber n : {RecordNumber{2}, RecordNumber{3}}) {
    run.channel.readRecord(n);
    run.channel.setField(1, "0101");
    run.channel.writeRecord(n);
  }
  // Both records are still held in memory, so the fault has not been met yet.
  EXPECT_EQ(writesMade(game.platform()), 0);
  run.currentStep = stepLabel::whoRecord;
  // A read does not send the held writes, even under a new label: the failure would otherwise come
  // here, outside the check.
  run.channel.readRecord(1);
  run.channel.setField(1, "0202");
  // The change of label makes this call send records 2 and 3 first, and their failure comes out of
  // it.
  const auto failure = failureOf([&] { run.channel.writeRecord(1); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), FailureCode::diskFull);
  // Set back from the label of the failing call to that of the step whose writes were lost.
  EXPECT_EQ(run.currentStep, stepLabel::stateRecord);
  // Records 2 and 3 lie next to each other and went out as a single write.
  EXPECT_EQ(writesMade(game.platform()), 1);
  run.channel.abandon();
  EXPECT_EQ(game.read("GREEF.GRD"), stateRecords(4));
}

TEST(SetFieldTest, StoresTextLeftJustifiedInItsWidth) {
  // Short text is filled up with blanks on the right and long text is cut on the right; a leading
  // blank stays. The text "\0x" is a NUL byte and the letter x, not a hexadecimal escape, and
  // shows that a NUL neither ends the text nor is replaced.
  const struct {
    std::string text;
    std::string field;  // state field 1, four characters
  } cases[] = {
      {"0", "0   "},  {"", "    "},       {"123456", "1234"},  {"0910", "0910"},
      {" 7", " 7  "}, {"\0x"s, "\0x  "s}, {"\xff", "\xff   "},
  };
  for (const auto& c : cases) {
    GameDir game;
    RunState& run = game.state();
    game.write("GREEF.GRD", stateRecords(1));
    openStateFile(run);
    // The field is set in a record just read, so the write carries the 80 other bytes along as
    // they were.
    run.channel.readRecord(1);
    run.channel.setField(1, c.text);
    EXPECT_EQ(run.channel.fieldText(1), c.field) << '"' << c.text << '"';
    run.channel.writeRecord(1);
    run.channel.closeFile();
    // Only the four bytes of field 1 change.
    EXPECT_EQ(game.read("GREEF.GRD"), c.field + std::string(80, 'a')) << '"' << c.text << '"';
  }
}

TEST(FileChannelTest, OneFileAtATime) {
  GameDir game;
  RunState& run = game.state();
  openTeamFile(run);
  // The channel still holds the team file, so this opening must be refused.
  const auto failure = failureOf([&] { openStateFile(run); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), FailureCode::ioError);
  EXPECT_EQ(run.currentStep, stepLabel::openState);
  // The refusal comes before the disk is touched, as a missing file would otherwise have been
  // created.
  EXPECT_FALSE(game.exists("GREEF.GRD"));
  run.channel.readRecord(1);
  // The width tells the layouts apart: field 1 has 24 characters in the team file and 4 in the
  // state file.
  EXPECT_EQ(run.channel.fieldText(1), std::string(24, '\0'));  // TEAM.GRD is still open
  run.channel.closeFile();
}

TEST(FileChannelTest, SlotsOutsideTheOpenLayoutAreOutOfRange) {
  GameDir game;
  RunState& run = game.state();
  openWhoFile(run);
  run.channel.readRecord(1);
  // Fields count from 1, so 0 is outside. The who file has 11 of them: 12 is the first past its
  // layout, though the state file has such a field, and 21 is past the longest layout.
  for (std::size_t k : {std::size_t{0}, std::size_t{12}, std::size_t{21}}) {
    const auto failure = failureOf([&] { run.channel.setField(k, "x"); });
    ASSERT_TRUE(failure) << k;
    EXPECT_EQ(failure->code(), FailureCode::outOfRange) << k;
  }
  run.channel.writeRecord(1);
  run.channel.closeFile();
  // The refused texts left no trace in the buffer: the record written is the NUL bytes read from
  // the empty file.
  EXPECT_EQ(game.read("WHO.GRD"), std::string(82, '\0'));
  // With the file closed there is no layout, so even field 1 is out of range.
  const auto closed = failureOf([&] { run.channel.fieldText(1); });
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->code(), FailureCode::outOfRange);
}

TEST(FileChannelTest, RecordNumberBelowOneIsOutOfRange) {
  GameDir game;
  RunState& run = game.state();
  game.write("GREEF.GRD", stateRecords(1));
  openStateFile(run);
  // Records count from 1, so either number would put the record before the start of the file.
  // Reading and writing must both refuse it and leave the file alone.
  for (RecordNumber n : {RecordNumber{0}, RecordNumber{-1}}) {
    const auto read = failureOf([&] { run.channel.readRecord(n); });
    ASSERT_TRUE(read) << n;
    EXPECT_EQ(read->code(), FailureCode::outOfRange);
    const auto write = failureOf([&] { run.channel.writeRecord(n); });
    ASSERT_TRUE(write) << n;
    EXPECT_EQ(write->code(), FailureCode::outOfRange);
  }
  run.channel.closeFile();
  EXPECT_EQ(game.read("GREEF.GRD"), stateRecords(1));
}

TEST(FileChannelTest, FailedWriteIsReportedAndLeavesTheRecord) {
  GameDir game;
  RunState& run = game.state();
  game.write("GREEF.GRD", stateRecords(2));
  game.platform().addFault(
      FaultRule{Operation::write, "GREEF.GRD", {}, false, FailureCode::diskFull});
  run.currentStep = callerLabel;
  openStateFile(run);
  run.channel.readRecord(2);
  run.channel.setField(1, "0101");
  // Passes although the disk is full, because the record is only held so far.
  run.channel.writeRecord(2);
  run.currentStep = stepLabel::closing;
  const auto failure = failureOf([&] { run.channel.closeFile(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), FailureCode::diskFull);
  // The close runs under a label of its own, yet the failure is charged to the step that wrote the
  // record.
  EXPECT_EQ(run.currentStep, callerLabel);
  run.channel.abandon();
  // Giving the channel up after the failure leaves the old record in place.
  EXPECT_EQ(game.read("GREEF.GRD"), stateRecords(2));
}

TEST(FileChannelTest, WriteTornByAFullDiskCutsTheFileBackToItsRecords) {
  // A write that grows the file is undone by cutting it back to its old records, whether it began
  // at the end or left a gap. A write in place has nothing to cut, so what got through stays: the
  // new record differs from the old in its first four bytes only, and those are what shows.
  const struct {
    const char* name;
    std::size_t records;  // before the write
    RecordNumber written;
    std::string after;
  } cases[] = {
      {"one past the end", 2, 3, stateRecords(2)},
      {"far past the end", 1, 4, stateRecords(1)},
      {"in place", 2, 2, stateRecords(1) + "0101" + std::string(40, 'b') + std::string(40, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    RunState& run = game.state();
    game.write("GREEF.GRD", stateRecords(c.records));
    FaultRule rule{Operation::write, "GREEF.GRD", {}, false, FailureCode::diskFull};
    // Part of the bytes reach the file before the failure, unlike the plain fault of the tests
    // above.
    rule.partial = true;
    game.platform().addFault(rule);
    openStateFile(run);
    run.channel.readRecord(2);
    run.channel.setField(1, "0101");
    // The write and the flush stand in one check, as it does not matter here which of them reports
    // the failure.
    EXPECT_TRUE(failureOf([&] {
      run.channel.writeRecord(c.written);
      run.channel.flushWrites();
    }));
    // The close must pass after the failure and must not bring the torn bytes back.
    run.channel.closeFile();
    EXPECT_EQ(game.read("GREEF.GRD"), c.after);
  }
}

TEST(WorkFieldsTest, UnpackAndPackCarryARecordAcrossOpenings) {
  GameDir game;
  RunState& run = game.state();
  // The 20 fields of a state record, any bytes in them.
  const std::string fields[] = {"0305", "1",          "123456789", "ABCD",       "-12345678",
                                "042",  "04-01-1991", "1",         "          ", "\xff",
                                "07",   "\0"s,        "xxxxxxxxx", "03-31-1991", "99",
                                "Q",    "    ",       "\0"s,       "Z",          "9"};
  // Each text has exactly its field's width, so joining them gives a valid record without any
  // filling; the check on 84 guards this.
  std::string original;
  for (const std::string& field : fields) original += field;
  ASSERT_EQ(original.size(), 84u);
  game.write("GREEF.GRD", original + stateRecords(1));
  run.currentStep = callerLabel;
  openStateFile(run);
  run.channel.readRecord(1);
  unpackRecord(run);
  run.channel.closeFile();
  EXPECT_EQ(run.currentStep, callerLabel);
  // Compared after the close, so the work fields are copies that outlive the channel's buffer.
  // They count from 1, the array here from 0.
  for (std::size_t k = 1; k <= fieldCount; ++k) EXPECT_EQ(run.workFields[k], fields[k - 1]) << k;

  // Record 2 is read into the buffer of a new opening, then overwritten.
  openStateFile(run);
  run.channel.readRecord(2);
  run.workFields[20] = "#";
  run.workFields[1] = "091099";  // cut at the width
  // Packing sets the 20 fields, which together cover the record, so none of the letters read from
  // record 2 are left.
  packRecord(run);
  run.channel.writeRecord(2);
  run.channel.closeFile();
  EXPECT_EQ(run.currentStep, callerLabel);
  // Bytes 4 to 82 of the first record are fields 2 to 19 unchanged. With the 4 bytes before and
  // the 1 after them that makes 84 again.
  const std::string packed = "0910" + original.substr(4, 79) + "#";
  EXPECT_EQ(game.read("GREEF.GRD"), original + packed);
  EXPECT_EQ(game.read("GREEF.GRD")[2 * 84 - 1], '#');
}

TEST(WorkFieldsTest, ShortWorkFieldsAreBlankFilled) {
  GameDir game;
  RunState& run = game.state();
  game.write("GREEF.GRD", stateRecords(1));
  // Empty work fields must blank the record's old letters, not leave them standing.
  for (std::size_t k = 1; k <= fieldCount; ++k) run.workFields[k] = "";
  run.workFields[3] = "12";
  openStateFile(run);
  run.channel.readRecord(1);
  packRecord(run);
  run.channel.writeRecord(1);
  run.channel.closeFile();
  // Fields 1 and 2 take 5 blanks, then come the two digits of field 3, and its 7 remaining bytes
  // with fields 4 to 20 make the 77 blanks.
  EXPECT_EQ(game.read("GREEF.GRD"), std::string(5, ' ') + "12" + std::string(77, ' '));
}

TEST(WorkFieldsTest, UnpackOnlyFitsTheStateRecord) {
  GameDir game;
  RunState& run = game.state();
  run.currentStep = callerLabel;
  openWhoFile(run);
  run.channel.readRecord(1);
  // The who record has 11 fields, fewer than the 20 that unpacking asks for, so it fails as out of
  // range and leaves its own label as the current step.
  const auto failure = failureOf([&] { unpackRecord(run); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), FailureCode::outOfRange);
  EXPECT_EQ(run.currentStep, stepLabel::unpackRecord);
}

// A file of several hundred megabytes, sparse on the disk: its count and its
// last records are reached at their offsets, nothing is read whole.
TEST(FileChannelTest, HugeFileIsReachedAtItsRecordOffsets) {
  GameDir game;
  RunState& run = game.state();
  const std::string path = game.path() + "/GREEF.GRD";
  // With 84 bytes each, 420,000,000 bytes come before the last record.
  const std::uint64_t records = 5000000;
  {
    std::ofstream out(path, std::ios::binary);
    out << "first";
  }
  // The 43 bytes past the whole records are just over half of one, so they count as a record.
  // Growing the file this way fills it with NUL bytes.
  std::filesystem::resize_file(path, records * 84 + 43);
  {
    // Opened for reading as well, since opening for output alone would empty the file.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(records * 84));
    out << "last";
  }
  openStateFile(run);
  EXPECT_EQ(run.stateCount, static_cast<RecordNumber>(records + 1));
  run.channel.readRecord(run.stateCount);
  EXPECT_EQ(run.channel.fieldText(1), "last");
  // Field 14 begins 64 bytes into the record, past the 43 that the file holds, so it reads as NUL.
  EXPECT_EQ(run.channel.fieldText(14), std::string(10, '\0'));
  run.channel.setField(20, "E");
  run.channel.writeRecord(run.stateCount);
  // The last record is still held as a write while the buffer takes another one; the close must
  // write the former.
  run.channel.readRecord(1);
  // Field 1 is four characters wide, so the fifth letter belongs to field 2.
  EXPECT_EQ(run.channel.fieldText(1), "firs");
  run.channel.closeFile();
  // Writing the last record fills it up from 43 to 84 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), (records + 1) * 84);
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(records * 84));
  std::string tail(84, '?');
  in.read(tail.data(), 84);
  // Field 20 is the record's last byte, so 79 NUL bytes lie between the four letters and the E.
  EXPECT_EQ(tail, "last" + std::string(79, '\0') + "E");
}

}  // namespace
}  // namespace grmaint
