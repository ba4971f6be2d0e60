// The logging platform over a real directory: every operation goes into the
// log in order, its judge sees the arguments, and an operation the judge
// refuses is logged but never reaches the directory.
#include "platform/operation_log.h"

#include <gtest/gtest.h>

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
  explicit JudgedPlatform(const std::string& directory)
      : LoggingPlatform(makeRealPlatform(directory)) {}

  // Empty until a test sets it, and an empty optional equals no operation, so nothing is refused
  // by default. The hook reads it at each call, so it can be set after the platform is made.
  std::optional<FileOperation> refused;
  std::vector<std::string> seen;

 private:
  void beforeOperation(const OperationCall& call) override {
    // Each line starts with the operation and its file name, as logText writes them. The second
    // name and the open mode follow behind " | " and " (", so a test can cut them off again.
    std::string text = std::string(operationName(call.operation)) + " " + call.fileName;
    if (!call.otherName.empty()) text += " | " + std::string(call.otherName);
    if (call.operation == FileOperation::open) {
      text += call.mode == OpenMode::readOnly ? " (read)" : " (not read only)";
    }
    // Noted before the refusal is decided, so a refused call still stands in seen.
    seen.push_back(text);
    if (refused == call.operation) throw RunFailure(FailureCode::permissionDenied, "refused");
  }
};

// Reduces each record to operation and file name. The second name of a rename or replacement and
// the mode of an open are not part of these lines.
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
    // Three bytes are asked for at offset 1 of a file of three, so the read stops at the end and
    // returns 2.
    EXPECT_EQ(file->readAt(1, bytes, 3), 2u);
    EXPECT_EQ(std::string(bytes, 2), "bc");
    file->truncate(1);
    file->startWriteBack(0, 1);
    file->close();
  }
  // "abc" was cut to one byte by truncate(1), and this read goes past the platform, so it adds no
  // line to the log.
  EXPECT_EQ(game.read("A.TXT"), "a");
  EXPECT_EQ(platform.listDirectory().size(), 1u);
  { std::unique_ptr<File> file = platform.openFile("A.TXT", OpenMode::readOnly); }
  platform.removeFile("A.TXT");
  EXPECT_FALSE(game.exists("A.TXT"));
  const std::unique_ptr<DirectoryLock> lock = platform.lockGameDirectory({});

  // A rename gives the new name first and the old one second. "list " and "lock " end in a blank
  // because those calls carry no file name. The file opened read only was destroyed without
  // close(), and no close line stands for it.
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
  std::vector<std::string> expected;
  for (std::string line : platform.seen) {
    // Brings a seen line to the form of logText: "replace A.TMP | A.TXT" becomes "replace A.TMP",
    // and the next cut makes "open A.TXT (read)" into "open A.TXT". Where the mark is missing,
    // find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find(" | "));
    line = line.substr(0, line.find(" ("));
    expected.push_back(line);
  }
  EXPECT_EQ(logText(platform), expected);
}

TEST(OperationLogTest, ARefusedOperationIsLoggedAndLeavesTheDirectoryAsItWas) {
  // The write and truncate cases must open A.TXT first, which is not refused, so their logs hold
  // an open line before the refused one. The exception then destroys the file without a close
  // line, which leaves the refused operation last.
  const struct {
    FileOperation operation;
    std::function<void(Platform&)> call;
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
    // back() on an empty vector is undefined, so an empty log has to end the test here.
    ASSERT_FALSE(platform.operations().empty());
    EXPECT_EQ(logText(platform).back(), each.logged);
    // Neither B.TMP nor B.TXT may appear: a refused replacement, open or rename must stop before
    // it makes a name.
    EXPECT_EQ(game.names(), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(game.read("A.TXT"), "old");
  }
}

// A write-back only hints: refused, it is logged and fails nothing.
TEST(OperationLogTest, ARefusedWriteBackIsLoggedAndFailsNothing) {
  GameDir game;
  game.write("A.TXT", "old");
  JudgedPlatform platform(game.path());
  platform.refused = FileOperation::writeBack;
  std::unique_ptr<File> file = platform.openFile("A.TXT", OpenMode::readWrite);
  file->writeAt(0, "new");
  // The hook throws for this operation as for any other, so the exception has to be absorbed
  // inside startWriteBack. The close that follows is logged and the new bytes stay.
  EXPECT_NO_THROW(file->startWriteBack(0, 3));
  file->close();
  EXPECT_EQ(logText(platform), (std::vector<std::string>{"open A.TXT", "write A.TXT",
                                                         "write-back A.TXT", "close A.TXT"}));
  EXPECT_EQ(game.read("A.TXT"), "new");
}

}  // namespace
}  // namespace grmaint
