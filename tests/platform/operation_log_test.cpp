// The logging platform over a real directory: every operation goes into the
// log in order, its judge sees the arguments, and an operation the judge
// refuses is logged but never reaches the directory.
#include "platform/operation_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/real_platform.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

using test::GameDir;

// Writes down each call its hook sees, and refuses the one operation it is
// told to.
class JudgedPlatform final : public LoggingPlatform {
 public:
  // A real platform over the directory stands underneath, so whatever the hook lets through
  // changes real files and the tests can check the directory itself.
  explicit JudgedPlatform(const std::string& directory)
      : LoggingPlatform(makeRealPlatform(directory)) {}

  // Empty until a test sets it, and an empty optional equals no operation, so nothing is refused
  // before that. It may be set between calls, to let an open pass and refuse what follows.
  std::optional<FileOperation> refused;
  std::vector<std::string> seen;

 private:
  // The hook runs before the operation, so throwing here is what keeps the operation from the
  // directory. A renaming of A.TMP to A.TXT gives "rename A.TXT | A.TMP": the name to be taken
  // stands first.
  void beforeOperation(const OperationCall& call) override {
    std::string text = std::string(operationName(call.operation)) + " " + call.fileName;
    if (!call.otherName.empty()) text += " | " + std::string(call.otherName);
    if (call.operation == FileOperation::open) {
      text += call.mode == OpenMode::readOnly ? " (read)" : " (not read only)";
    }
    // Noted before the refusal is thrown, so a refused call is in the list too.
    seen.push_back(text);
    if (refused == call.operation) throw RunFailure(FailureCode::permissionDenied, "refused");
  }
};

// Shortens each record to its operation and first file name. The other name, mode and range are
// left out, so a comparison with the hook's texts must cut those off first.
std::vector<std::string> logText(const LoggingPlatform& platform) {
  std::vector<std::string> lines;
  for (const OperationRecord& record : platform.operations()) {
    lines.push_back(std::string(operationName(record.operation)) + " " + record.fileName);
  }
  return lines;
}

TEST(OperationLogTest, EveryOperationIsLoggedInOrderAndReachesTheDirectory) {
  GameDir game;
  JudgedPlatform platform(game.path());
  {
    // Until the rename, the file is logged under its temporary name; the name it is meant for
    // appears only as the other name of this call.
    std::unique_ptr<File> file = platform.openReplacement("A.TMP", "A.TXT");
    file->writeAt(0, "abc");
    file->flush();
    file->close();
  }
  platform.renameFile("A.TMP", "A.TXT");
  platform.syncFile("A.TXT");
  {
    std::unique_ptr<File> file = platform.openFile("A.TXT", OpenMode::readWrite);
    EXPECT_EQ(file->size(), 3u);
    char bytes[3] = {};
    // Three bytes are asked for from offset 1 of a file of three, so only "bc" can come back.
    EXPECT_EQ(file->readAt(1, bytes, 3), 2u);
    EXPECT_EQ(std::string(bytes, 2), "bc");
    file->truncate(1);
    file->startWriteBack(0, 1);
    file->close();
  }
  EXPECT_EQ(game.read("A.TXT"), "a");
  // One name is left because the rename took A.TMP away. A listing works on no single file, so its
  // line in the log ends with the blank after the operation.
  EXPECT_EQ(platform.listDirectory().size(), 1u);
  { std::unique_ptr<File> file = platform.openFile("A.TXT", OpenMode::readOnly); }
  platform.removeFile("A.TXT");
  EXPECT_FALSE(game.exists("A.TXT"));
  const std::unique_ptr<DirectoryLock> lock = platform.lockGameDirectory({});

  // The block that opens A.TXT read only drops the file without calling close, and no "close" line
  // follows that open: only an explicit close is logged.
  EXPECT_EQ(platform.seen, (std::vector<std::string>{
                               "replace A.TMP | A.TXT",
                               "write A.TMP",
                               "flush A.TMP",
                               "close A.TMP",
                               "rename A.TXT | A.TMP",
                               "sync A.TXT",
                               "open A.TXT (not read only)",
                               "size A.TXT",
                               "read A.TXT",
                               "truncate A.TXT",
                               "write-back A.TXT",
                               "close A.TXT",
                               "list ",
                               "open A.TXT (read)",
                               "remove A.TXT",
                               "lock ",
                           }));
  // The expected log is derived from what the hook saw: "open A.TXT (not read only)" is cut to
  // "open A.TXT" and "rename A.TXT | A.TMP" to "rename A.TXT". A line without either mark stays
  // whole, since substr takes npos as the end.
  std::vector<std::string> expected;
  for (std::string line : platform.seen) {
    line = line.substr(0, line.find(" | "));
    line = line.substr(0, line.find(" ("));
    expected.push_back(line);
  }
  EXPECT_EQ(logText(platform), expected);
}

TEST(OperationLogTest, ARefusedOperationIsLoggedAndLeavesTheDirectoryAsItWas) {
  const struct {
    FileOperation operation;
    std::function<void(Platform&)> call;
    // The last line the log must hold. For write and truncate the open before them succeeds and is
    // logged first, so the whole log is not compared.
    std::string logged;
  } cases[] = {
      {FileOperation::replace, [](Platform& p) { p.openReplacement("B.TMP", "A.TXT"); },
       "replace B.TMP"},
      {FileOperation::open, [](Platform& p) { p.openFile("B.TXT", OpenMode::readWrite); },
       "open B.TXT"},
      {FileOperation::rename, [](Platform& p) { p.renameFile("A.TXT", "B.TXT"); }, "rename B.TXT"},
      {FileOperation::remove, [](Platform& p) { p.removeFile("A.TXT"); }, "remove A.TXT"},
      {FileOperation::write,
       [](Platform& p) { p.openFile("A.TXT", OpenMode::readWrite)->writeAt(0, "new"); },
       "write A.TXT"},
      {FileOperation::truncate,
       [](Platform& p) { p.openFile("A.TXT", OpenMode::readWrite)->truncate(0); },
       "truncate A.TXT"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.logged);
    GameDir game;
    game.write("A.TXT", "old");
    JudgedPlatform platform(game.path());
    platform.refused = each.operation;
    try {
      each.call(platform);
      ADD_FAILURE() << "not refused";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::permissionDenied);
    }
    // Stops the test before back() is called on an empty log, which would be undefined.
    ASSERT_FALSE(platform.operations().empty());
    EXPECT_EQ(logText(platform).back(), each.logged);
    // A B.TMP or B.TXT created in spite of the refusal would show up as a second name.
    EXPECT_EQ(game.names(), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(game.read("A.TXT"), "old");
  }
}

// A write-back only hints: refused, it is logged and fails nothing.
TEST(OperationLogTest, ARefusedWriteBackIsLoggedAndFailsNothing) {
  GameDir game;
  game.write("A.TXT", "old");
  JudgedPlatform platform(game.path());
  // Only the write-back is refused, so the open, the write and the close around it still reach the
  // file.
  platform.refused = FileOperation::writeBack;
  std::unique_ptr<File> file = platform.openFile("A.TXT", OpenMode::readWrite);
  file->writeAt(0, "new");
  // The hook throws here as for any refused operation, but startWriteBack must not let the failure
  // out to its caller.
  EXPECT_NO_THROW(file->startWriteBack(0, 3));
  file->close();
  EXPECT_EQ(logText(platform), (std::vector<std::string>{"open A.TXT", "write A.TXT",
                                                         "write-back A.TXT", "close A.TXT"}));
  EXPECT_EQ(game.read("A.TXT"), "new");
}

// Each record carries the range its operation works on; the queries answer
// from the records, of one file or of all.
TEST(OperationLogTest, RecordsCarryTheirRangesAndTheQueriesAnswerFromThem) {
  GameDir game;
  game.write("A.TXT", "0123456789");
  game.write("B.TXT", "abc");
  JudgedPlatform platform(game.path());
  {
    std::unique_ptr<File> a = platform.openFile("A.TXT", OpenMode::readWrite);
    char bytes[16] = {};
    EXPECT_EQ(a->readAt(2, bytes, 4), 4u);
    EXPECT_EQ(a->readAt(8, bytes, 16), 2u);  // asks past the end
    a->writeAt(3, "xy");
    a->startWriteBack(3, 2);
    // The write at 3 makes "012xy56789". This one starts two bytes past the end and grows the file
    // to 13 bytes, and the truncation to 7 then leaves "012xy56".
    a->writeAt(12, "z");
    a->truncate(7);
    a->close();
    std::unique_ptr<File> b = platform.openFile("B.TXT", OpenMode::readOnly);
    EXPECT_EQ(b->readAt(0, bytes, 3), 3u);
    b->close();
  }
  struct Row {
    std::string text;
    std::uint64_t offset;
    std::uint64_t length;
    // The bytes a read really returned, beside the length it asked for; 0 for the other
    // operations.
    std::uint64_t handedBack;
    OpenMode mode;
  };
  std::vector<Row> rows;
  for (const OperationRecord& record : platform.operations()) {
    rows.push_back({std::string(operationName(record.operation)) + " " + record.fileName,
                    record.offset, record.length, record.handedBack, record.mode});
  }
  // A truncation records its new size as the offset, here 7, with length 0. The mode tells
  // something for opens only: the other rows show readOnly even for writes.
  const std::vector<Row> expected = {
      {"open A.TXT", 0, 0, 0, OpenMode::readWrite},
      {"read A.TXT", 2, 4, 4, OpenMode::readOnly},
      {"read A.TXT", 8, 16, 2, OpenMode::readOnly},
      {"write A.TXT", 3, 2, 0, OpenMode::readOnly},
      {"write-back A.TXT", 3, 2, 0, OpenMode::readOnly},
      {"write A.TXT", 12, 1, 0, OpenMode::readOnly},
      {"truncate A.TXT", 7, 0, 0, OpenMode::readOnly},
      {"close A.TXT", 0, 0, 0, OpenMode::readOnly},
      {"open B.TXT", 0, 0, 0, OpenMode::readOnly},
      {"read B.TXT", 0, 3, 3, OpenMode::readOnly},
      {"close B.TXT", 0, 0, 0, OpenMode::readOnly},
  };
  // Must end the test on a mismatch, because the loop below indexes both lists by the size of one.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(rows[i].text, expected[i].text);
    EXPECT_EQ(rows[i].offset, expected[i].offset);
    EXPECT_EQ(rows[i].length, expected[i].length);
    EXPECT_EQ(rows[i].handedBack, expected[i].handedBack);
    EXPECT_EQ(rows[i].mode, expected[i].mode);
  }
  EXPECT_EQ(game.read("A.TXT"), "012xy56");

  // The first row adds up both files: 4 + 16 + 3 = 23 bytes asked for, 4 + 2 + 3 = 9 handed back.
  // C.TXT was never touched and gives zeros, not a failure.
  const struct {
    std::string name;
    // Goes by the bytes asked for: the read of 16 counts as 16 although it returned 2.
    std::uint64_t largestRead;
    std::uint64_t bytesAsked;
    std::uint64_t bytesRead;
    std::size_t reads;
    std::size_t closes;
    std::size_t spans;
  } queries[] = {
      {"", 16, 23, 9, 3, 2, 3},
      {"A.TXT", 16, 20, 6, 2, 1, 3},
      {"B.TXT", 3, 3, 3, 1, 1, 0},
      {"C.TXT", 0, 0, 0, 0, 0, 0},
  };
  for (const auto& each : queries) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(platform.largestRead(each.name), each.largestRead);
    EXPECT_EQ(platform.bytesAsked(each.name), each.bytesAsked);
    EXPECT_EQ(platform.bytesRead(each.name), each.bytesRead);
    EXPECT_EQ(platform.count(FileOperation::read, each.name), each.reads);
    EXPECT_EQ(platform.count(FileOperation::close, each.name), each.closes);
    EXPECT_EQ(platform.spans(each.name).size(), each.spans);
  }
  // The spans in order: the writes and the write-back between them.
  std::vector<std::string> spans;
  for (const OperationRecord& span : platform.spans()) {
    spans.push_back(std::string(operationName(span.operation)) + " " + std::to_string(span.offset) +
                    "+" + std::to_string(span.length));
  }
  EXPECT_EQ(spans, (std::vector<std::string>{"write 3+2", "write-back 3+2", "write 12+1"}));
}

// A read that is refused hands nothing back; a log over another log keeps
// its own, and the one underneath still sees everything.
TEST(OperationLogTest, ARefusedReadHandsBackNothingAndALogOverALogKeepsItsOwn) {
  GameDir game;
  game.write("A.TXT", "0123456789");
  // Declared before the log that works on it, so that it is destroyed after it.
  JudgedPlatform under(game.path());
  LoggingPlatform over(under);
  std::unique_ptr<File> file = over.openFile("A.TXT", OpenMode::readOnly);
  char bytes[8] = {};
  EXPECT_EQ(file->readAt(0, bytes, 8), 8u);
  // Set once the file is open and read. The refusal comes from the lower log and passes through
  // the upper one to the caller.
  under.refused = FileOperation::read;
  EXPECT_THROW(file->readAt(4, bytes, 6), RunFailure);
  // Both logs must agree: 8 + 6 = 14 bytes asked for, 8 handed back, and 8 the largest read, as
  // the refused one asked for 6. The casts give the list's two pointers one type, without which it
  // would not compile.
  for (const LoggingPlatform* platform :
       {static_cast<const LoggingPlatform*>(&under), static_cast<const LoggingPlatform*>(&over)}) {
    EXPECT_EQ(platform->count(FileOperation::read), 2u);
    EXPECT_EQ(platform->bytesAsked(), 14u);
    EXPECT_EQ(platform->bytesRead(), 8u);
    EXPECT_EQ(platform->largestRead(), 8u);
    // One open and two reads, the refused read included as the last.
    ASSERT_EQ(platform->operations().size(), 3u);
    EXPECT_EQ(platform->operations().back().offset, 4u);
    EXPECT_EQ(platform->operations().back().handedBack, 0u);
  }
}

// A platform that keeps less than the whole log keeps no records, and its
// reads still hand back their bytes.
class ForgettingPlatform final : public LoggingPlatform {
 public:
  using LoggingPlatform::LoggingPlatform;
  std::size_t seen = 0;

 private:
  // Counts in place of storing, so the base class has no record in which to note what a read
  // handed back.
  void record(FileOperation, const std::string&) override { ++seen; }
};

TEST(OperationLogTest, APlatformThatKeepsNoLogStillReads) {
  GameDir game;
  game.write("A.TXT", "0123456789");
  ForgettingPlatform platform(makeRealPlatform(game.path()));
  std::unique_ptr<File> file = platform.openFile("A.TXT", OpenMode::readOnly);
  char bytes[4] = {};
  EXPECT_EQ(file->readAt(6, bytes, 4), 4u);
  EXPECT_EQ(std::string(bytes, 4), "6789");
  file->close();
  // The open, the read and the close each came to the hook once.
  EXPECT_EQ(platform.seen, 3u);
  EXPECT_TRUE(platform.operations().empty());
  // The queries answer from the records, so without any the sum is 0 although four bytes were
  // read.
  EXPECT_EQ(platform.bytesRead(), 0u);
}

}  // namespace
}  // namespace grmaint
