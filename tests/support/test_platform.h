// A platform for tests: the files of a real temporary directory, a clock the
// test sets, a scripted random sequence, a captured console, and file
// operations that fail when and where a test says.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/operation_log.h"
#include "platform/random_source.h"

namespace grmaint::test {

// The test log's operations are the platform's own. It counts the opening of
// a replacement as an open of its temporary file, and the lock apart.
using Operation = FileOperation;
using OperationRecord = grmaint::OperationRecord;
using grmaint::operationName;

// A rule that makes file operations fail. Unset members match anything.
struct FaultRule {
  std::optional<Operation> operation;
  std::optional<std::string> fileName;  // the file the operation works on
  std::optional<long> nth;              // the nth counted operation (from 1)
  bool persistent = false;              // with nth: every operation from nth on
  FailureCode code = FailureCode::ioError;
  bool partial = false;  // a failing write puts half its bytes first, as on a full disk
};

// A hold of the game's lock, by the log's positions: the operations from
// `from` up to `to` (to the end while it is held) ran under it.
struct LockHold {
  LockUse use;
  long from;
  std::optional<long> to;
};

class TestPlatform final : public LoggingPlatform {
 public:
  explicit TestPlatform(std::string directory);
  // Over a platform of the caller's.
  explicit TestPlatform(std::unique_ptr<Platform> target);
  ~TestPlatform() override;

  // The clock. By default a fixed date and time; `clock` may compute it at each read.
  void setNow(DateTime when) {
    now_ = when;
    clock_ = nullptr;
  }
  void setDate(int month, int day, int year) { setNow({year, month, day, 12, 0, 0}); }
  void setClock(std::function<DateTime(int readNumber)> clock) { clock_ = std::move(clock); }

  // The monotonic clock: `start` at the first read, `step` later at each
  // read after it; by default always 0.
  void setMonotonic(std::chrono::milliseconds start, std::chrono::milliseconds step) {
    monotonicNext_ = start;
    monotonicStep_ = step;
  }

  // Fractions handed out first; afterwards a fixed-seed generator takes over,
  // so that drawing always ends.
  void scriptRandom(std::vector<double> fractions) {
    script_ = std::move(fractions);
    scriptPosition_ = 0;
  }
  std::size_t randomDraws() const { return draws_; }

  void addFault(FaultRule rule) { faults_.push_back(std::move(rule)); }
  // Stops the process dead at the nth operation, as a kill would; a write
  // stopped this way reaches the file half done.
  void crashAt(long nth) { crashAt_ = nth; }
  void clearFaults() { faults_.clear(); }

  const std::string& console() const { return console_; }
  // What the run wrote for the operator's diagnostics (standard error).
  const std::string& errors() const { return errors_; }
  int clears() const { return clears_; }
  // Writes to the console (print and endLine calls), each one write of the real console.
  int consoleWrites() const { return consoleWrites_; }
  // Console text printed after the last clear of the screen.
  std::string consoleSinceClear() const { return console_.substr(lastClearOffset_); }

  long operationCount() const { return static_cast<long>(operations().size()); }
  int openFiles() const { return openFiles_; }

  // Platform.
  DateTime now() override;
  std::chrono::milliseconds monotonicTime() override {
    const std::chrono::milliseconds value = monotonicNext_;
    monotonicNext_ += monotonicStep_;
    return value;
  }
  void seedRandom() override {}
  double randomFraction() override;
  void clearScreen() override;
  void print(std::string_view text) override {
    ++consoleWrites_;
    console_.append(text);
  }
  void endLine() override {
    ++consoleWrites_;
    console_.push_back('\n');
  }
  void printError(std::string_view text) override { errors_.append(text); }
  std::unique_ptr<File> openReplacement(const std::string& tempName,
                                        const std::string& targetName) override;
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override;
  // Another process holds the lock for longer than any wait: a lock request
  // says it waits and then fails as at the end of its limit.
  void holdLockElsewhere(bool held) { heldElsewhere_ = held; }
  std::chrono::milliseconds lastLockLimit() const { return lastLockLimit_; }
  bool namesIgnoreCase() const override { return ignoreCase_; }
  void setNamesIgnoreCase(bool ignore) { ignoreCase_ = ignore; }
  // The names of users and groups are those the test gives; any other id
  // has none, as one without an entry in the databases.
  void setUserName(std::uint32_t uid, std::string name) { userNames_[uid] = std::move(name); }
  void setGroupName(std::uint32_t gid, std::string name) { groupNames_[gid] = std::move(name); }
  std::optional<std::string> userName(std::uint32_t uid) override { return named(userNames_, uid); }
  std::optional<std::string> groupName(std::uint32_t gid) override {
    return named(groupNames_, gid);
  }
  // The machine's start: its id and the wall clock at it. By default the id
  // is the real machine's and the clock is not told, so that a history line
  // holds no boot mark unless the test gives one.
  void setBoot(std::string id, std::optional<std::uint64_t> clock) {
    bootId_ = std::move(id);
    bootClock_ = clock;
  }
  std::string bootId() override { return bootId_ ? *bootId_ : LoggingPlatform::bootId(); }
  std::optional<std::uint64_t> bootClock() override { return bootClock_; }
  bool locked() const { return locked_; }
  // Another file takes the lock file's name while the lock is held: the
  // lock taken says so when asked whether it is still held.
  void replaceLockFileWhileHeld(bool replaced) { lockReplaced_ = replaced; }
  // A writer that holds the game now, as the system shows it.
  void setWriterHolding(std::optional<LockHolder> writer) { writer_ = writer; }
  std::optional<LockHolder> writerHoldingGame() override { return writer_; }
  // How many times a lock on the directory was taken.
  int locks() const { return locks_; }
  // Each time it was taken, in order.
  const std::deque<LockHold>& lockHolds() const { return holds_; }

  // From here on the files' owners, groups and bits are the test's, kept
  // beside the real files: `files` as they stand now, `made` for a file a
  // run makes; a replacement takes the old file's owner, group and read and
  // write bits, as the real platform gives them, or with `lostGroup`, as a
  // run that may not give it the old group leaves it: the runner's owner
  // and group, no group bits.
  void modelAccess(std::map<std::string, FileAccess> files, FileAccess made,
                   std::optional<FileAccess> lostGroup = std::nullopt) {
    modelled_ = true;
    access_ = std::move(files);
    made_ = made;
    lostGroup_ = lostGroup;
  }
  // A file's owner, group and bits as the model has them.
  std::optional<FileAccess> accessOf(const std::string& name) const {
    const auto found = access_.find(name);
    return found == access_.end() ? std::nullopt : std::optional<FileAccess>(found->second);
  }
  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override;
  void removeFile(const std::string& name) override;
  std::optional<FileAccess> fileAccess(const std::string& name) override;
  void setFileAccess(const std::string& name, const FileAccess& access) override;

 private:
  class TestFile;

  // Counts the operation, then throws when a rule says it fails, or stops
  // the process dead when it is the one to crash at. A write to crash at is
  // left to the file, which puts half of it first: stopsAtThisWrite() says so.
  void beforeOperation(const OperationCall& call) override;
  void rename(const std::string& from, const std::string& to, bool synced) override;
  std::unique_ptr<File> logFile(std::unique_ptr<File> file, const std::string& name) override;
  bool stopsAtThisWrite() const { return stopAtWrite_; }
  // The rule that fails this write half done, if one does.
  const FaultRule* failingRule() const { return failing_; }
  [[noreturn]] static void stopDead();
  void fileClosed() { --openFiles_; }

  DateTime now_{1991, 4, 10, 12, 0, 0};
  std::function<DateTime(int)> clock_;
  int clockReads_ = 0;
  std::chrono::milliseconds monotonicNext_{0};
  std::chrono::milliseconds monotonicStep_{0};
  std::vector<double> script_;
  std::size_t scriptPosition_ = 0;
  std::size_t draws_ = 0;
  RandomSource fallback_;
  std::vector<FaultRule> faults_;
  const FaultRule* failing_ = nullptr;
  bool stopAtWrite_ = false;
  std::string console_;
  std::string errors_;
  std::size_t lastClearOffset_ = 0;
  int clears_ = 0;
  int consoleWrites_ = 0;
  int openFiles_ = 0;
  bool locked_ = false;
  bool lockReplaced_ = false;
  std::optional<LockHolder> writer_;
  bool heldElsewhere_ = false;
  std::chrono::milliseconds lastLockLimit_{0};
  int locks_ = 0;
  std::deque<LockHold> holds_;  // a deque: each lock taken keeps its hold's place
  long crashAt_ = 0;
  bool ignoreCase_ = false;
  std::optional<std::string> bootId_;
  std::optional<std::uint64_t> bootClock_;
  std::map<std::uint32_t, std::string> userNames_;
  std::map<std::uint32_t, std::string> groupNames_;
  bool modelled_ = false;
  std::map<std::string, FileAccess> access_;
  FileAccess made_;
  std::optional<FileAccess> lostGroup_;

  static std::optional<std::string> named(const std::map<std::uint32_t, std::string>& names,
                                          std::uint32_t id) {
    const auto found = names.find(id);
    return found == names.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
};

}  // namespace grmaint::test
