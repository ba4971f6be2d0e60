/*
 * Puts a test's faults, crashes and file access model between a run and the real files. Each
 * operation is announced through observe(), and beforeOperation() decides there whether it goes
 * on, throws or ends the process. Writes need help from TestFile, because only the file has the
 * bytes to put down half of them. The access model lives in a map beside the files and follows
 * them through open, replace, rename and remove.
 */
#include "support/test_platform.h"

#include <cstdlib>

#include "platform/real_platform.h"

namespace grmaint::test {

// A file of the directory whose operations the platform counts and fails; it
// keeps the count of open files.
class TestPlatform::TestFile final : public LoggingFile {
 public:
  TestFile(TestPlatform& platform, std::unique_ptr<File> real, std::string name)
      : LoggingFile(platform, std::move(real), std::move(name)), platform_(platform) {}
  // close() releases the target, so a file closed before its destruction is not counted off twice.
  ~TestFile() override {
    if (target() != nullptr) platform_.fileClosed();
  }

  // Every byte goes through writeAt, where the faults are.
  std::uint64_t copyFrom(File&, std::uint64_t, std::uint64_t) override { return 0; }

  void writeAt(std::uint64_t offset, std::string_view data) override {
    try {
      platform_.observe({.operation = Operation::write,
                         .fileName = name(),
                         .offset = offset,
                         .length = data.size()});
    } catch (const RunFailure&) {
      // beforeOperation() has just set this rule, and the next operation clears it. Half is
      // rounded down: of 5 bytes 2 are written, of 1 byte none.
      const FaultRule* rule = platform_.failingRule();
      if (rule != nullptr && rule->partial) {
        target()->writeAt(offset, data.substr(0, data.size() / 2));
      }
      throw;
    }
    if (platform_.stopsAtThisWrite()) {
      target()->writeAt(offset, data.substr(0, data.size() / 2));
      stopDead();
    }
    target()->writeAt(offset, data);
  }
  void close() override {
    if (target() == nullptr) return;
    std::unique_ptr<File> real = releaseTarget();
    // Counted off before observe(), which may throw: the target is released by now, so the
    // destructor would not do it.
    platform_.fileClosed();
    // The file is closed even when this fails.
    platform_.observe({Operation::close, name()});
    real->close();
  }

 private:
  TestPlatform& platform_;
};

TestPlatform::TestPlatform(std::string directory) : LoggingPlatform(makeRealPlatform(directory)) {}
TestPlatform::TestPlatform(std::unique_ptr<Platform> target) : LoggingPlatform(std::move(target)) {}
TestPlatform::~TestPlatform() = default;

DateTime TestPlatform::now() {
  // The count goes up first, so a computed clock sees 1 at its first read.
  ++clockReads_;
  return clock_ ? clock_(clockReads_) : now_;
}

double TestPlatform::randomFraction() {
  ++draws_;
  if (scriptPosition_ < script_.size()) return script_[scriptPosition_++];
  return fallback_.fraction();
}

void TestPlatform::clearScreen() {
  ++clears_;
  // The earlier text stays in console_; only the place of the clear is noted.
  lastClearOffset_ = console_.size();
}

// Ends the process without running destructors or flushing streams, so no clean-up tidies the
// directory. 137 is 128 plus SIGKILL's 9.
void TestPlatform::stopDead() { std::_Exit(137); }

void TestPlatform::beforeOperation(const OperationCall& call) {
  failing_ = nullptr;
  stopAtWrite_ = false;
  const long number = operationCount();
  // A crash goes before the fault rules. For a write it only sets the flag and returns, so that
  // writeAt() can put half the data first.
  if (number == crashAt_ && call.operation == Operation::write) {
    stopAtWrite_ = true;
    return;
  }
  if (number == crashAt_) stopDead();
  // The first rule that matches wins, in the order added. With nth 3 a rule fails operation 3
  // alone, or 3 and all later ones when persistent; a rule with nothing set fails every operation.
  for (const FaultRule& rule : faults_) {
    if (rule.operation && *rule.operation != call.operation) continue;
    if (rule.fileName && *rule.fileName != call.fileName) continue;
    if (rule.nth && (rule.persistent ? number < *rule.nth : number != *rule.nth)) continue;
    failing_ = &rule;
    const std::string operation = operationName(call.operation);
    const std::string reason = "injected " + operation + " failure";
    throw RunFailure(rule.code, reason + " on " + call.fileName, operation, call.fileName, reason);
  }
}

std::unique_ptr<File> TestPlatform::logFile(std::unique_ptr<File> file, const std::string& name) {
  auto logged = std::make_unique<TestFile>(*this, std::move(file), name);
  ++openFiles_;
  return logged;
}

std::unique_ptr<File> TestPlatform::openReplacement(const std::string& tempName,
                                                    const std::string& targetName) {
  observe({.operation = Operation::open, .fileName = tempName, .mode = OpenMode::readWrite});
  std::unique_ptr<File> file = logFile(target().openReplacement(tempName, targetName), tempName);
  if (modelled_) {
    // The old file's access is looked up under the target's name but the new entry goes under the
    // temporary one; rename() moves it over later.
    const std::optional<FileAccess> old = accessOf(targetName);
    FileAccess given = made_;
    if (old && lostGroup_)
      given = {.uid = lostGroup_->uid, .gid = lostGroup_->gid, .mode = old->mode & 0606};
    else if (old)
      given = {.uid = old->uid, .gid = old->gid, .mode = old->mode & 0666};
    access_[tempName] = given;
  }
  return file;
}

std::unique_ptr<File> TestPlatform::openFile(const std::string& name, OpenMode mode) {
  const bool known = access_.count(name) != 0;
  std::unique_ptr<File> file = LoggingPlatform::openFile(name, mode);
  // Reached only when the open succeeded. A file without an entry, opened for more than reading,
  // counts as made by the run.
  if (modelled_ && !known && mode != OpenMode::readOnly) access_[name] = made_;
  return file;
}

void TestPlatform::removeFile(const std::string& name) {
  LoggingPlatform::removeFile(name);
  // Comes after the removal, so that one that throws leaves the entry in place.
  access_.erase(name);
}

void TestPlatform::rename(const std::string& from, const std::string& to, bool synced) {
  LoggingPlatform::rename(from, to, synced);
  if (!modelled_) return;
  const std::optional<FileAccess> moved = accessOf(from);
  access_.erase(from);
  // A source without an entry also clears the target's, which described the file just replaced.
  if (moved)
    access_[to] = *moved;
  else
    access_.erase(to);
}

std::optional<FileAccess> TestPlatform::fileAccess(const std::string& name) {
  return modelled_ ? accessOf(name) : LoggingPlatform::fileAccess(name);
}

void TestPlatform::setFileAccess(const std::string& name, const FileAccess& access) {
  if (!modelled_) return LoggingPlatform::setFileAccess(name, access);
  // Announced like any other operation, so fault rules and crashes reach changes of access in the
  // model too.
  observe({Operation::access, name});
  if (access_.count(name) == 0)
    throw RunFailure(FailureCode::notFound, name + " is not there", "chown", name, "not there");
  // Only read and write bits are kept: 0775 becomes 0664.
  access_[name] = {.uid = access.uid, .gid = access.gid, .mode = access.mode & 0666};
}

namespace {

// Refers to members of the platform, so it must be destroyed before the platform is. Its life is
// the hold: the constructor sets the locked flag, and the destructor clears it and notes where the
// hold ended.
class TestLock final : public DirectoryLock {
 public:
  TestLock(const TestPlatform& platform, LockHold& hold, bool& locked, const bool& replaced)
      : platform_(platform), hold_(hold), locked_(locked), replaced_(replaced) {
    locked_ = true;
  }
  ~TestLock() override {
    locked_ = false;
    hold_.to = platform_.operationCount();
  }
  bool stillHeld() override { return !replaced_; }

 private:
  const TestPlatform& platform_;
  LockHold& hold_;
  bool& locked_;
  const bool& replaced_;
};

}  // namespace

std::unique_ptr<DirectoryLock> TestPlatform::lockGameDirectory(const LockRequest& request) {
  // Requests that fail below are counted too, and their limit is kept for the test to look at.
  ++locks_;
  lastLockLimit_ = request.limit;
  if (heldElsewhere_) {
    if (request.waiting) request.waiting();
    throw RunFailure(FailureCode::lockHeld, "another run holds the game");
  }
  // A second request while the first lock lives fails at once instead of waiting for a lock that
  // this same run holds.
  if (locked_) throw RunFailure(FailureCode::ioError, "directory locked twice");
  // The hold starts at the number of operations so far: taken after 4 and released after 9, it
  // covers the 5th to the 9th.
  holds_.push_back({request.use, operationCount(), std::nullopt});
  return std::make_unique<TestLock>(*this, holds_.back(), locked_, lockReplaced_);
}

}  // namespace grmaint::test
