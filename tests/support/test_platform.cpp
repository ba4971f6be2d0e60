#include "support/test_platform.h"

#include <cstdlib>

#include "platform/real_platform.h"

namespace grmaint::testing {

const char* operationName(Operation operation) {
  switch (operation) {
    case Operation::open: return "open";
    case Operation::size: return "size";
    case Operation::read: return "read";
    case Operation::write: return "write";
    case Operation::truncate: return "truncate";
    case Operation::flush: return "flush";
    case Operation::close: return "close";
    case Operation::rename: return "rename";
    case Operation::remove: return "remove";
    case Operation::list: return "list";
    case Operation::sync: return "sync";
  }
  return "?";
}

namespace {

class TestFile final : public File {
 public:
  TestFile(TestPlatform& platform, std::unique_ptr<File> real, std::string name)
      : platform_(platform), real_(std::move(real)), name_(std::move(name)) {}
  ~TestFile() override {
    if (real_) platform_.fileClosed();
  }

  std::uint64_t size() override {
    if (platform_.operation(Operation::size, name_)) TestPlatform::stopDead();
    return real_->size();
  }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    if (platform_.operation(Operation::read, name_)) TestPlatform::stopDead();
    return real_->readAt(offset, buffer, count);
  }
  void writeAt(std::uint64_t offset, std::string_view data) override {
    bool stop = false;
    try {
      stop = platform_.operation(Operation::write, name_);
    } catch (const RunFailure&) {
      const FaultRule* rule = platform_.failingRule();
      if (rule != nullptr && rule->partial) real_->writeAt(offset, data.substr(0, data.size() / 2));
      throw;
    }
    if (stop) {
      real_->writeAt(offset, data.substr(0, data.size() / 2));
      TestPlatform::stopDead();
    }
    real_->writeAt(offset, data);
  }
  void truncate(std::uint64_t length) override {
    if (platform_.operation(Operation::truncate, name_)) TestPlatform::stopDead();
    real_->truncate(length);
  }
  void flush() override {
    if (platform_.operation(Operation::flush, name_)) TestPlatform::stopDead();
    real_->flush();
  }
  void close() override {
    if (!real_) return;
    std::unique_ptr<File> real = std::move(real_);
    platform_.fileClosed();
    // The file is closed even when this fails.
    if (platform_.operation(Operation::close, name_)) TestPlatform::stopDead();
    real->close();
  }

 private:
  TestPlatform& platform_;
  std::unique_ptr<File> real_;
  std::string name_;
};

}  // namespace

TestPlatform::TestPlatform(std::string directory) : real_(makeRealPlatform(directory)) {}
TestPlatform::~TestPlatform() = default;

DateTime TestPlatform::now() {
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
  lastClearOffset_ = console_.size();
}

void TestPlatform::stopDead() { std::_Exit(137); }

bool TestPlatform::operation(Operation kind, const std::string& fileName) {
  failing_ = nullptr;
  operations_.push_back({kind, fileName});
  const long number = operationCount();
  if (number == crashAt_ && kind == Operation::write) return true;
  if (number == crashAt_) stopDead();
  for (const FaultRule& rule : faults_) {
    if (rule.operation && *rule.operation != kind) continue;
    if (rule.fileName && *rule.fileName != fileName) continue;
    if (rule.nth && (rule.persistent ? number < *rule.nth : number != *rule.nth)) continue;
    failing_ = &rule;
    const std::string reason = std::string("injected ") + operationName(kind) + " failure";
    throw RunFailure(rule.code, reason + " on " + fileName, fileName, reason);
  }
  return false;
}

std::unique_ptr<File> TestPlatform::openFile(const std::string& name, OpenMode mode) {
  operation(Operation::open, name);
  auto file = std::make_unique<TestFile>(*this, real_->openFile(name, mode), name);
  ++openFiles_;
  return file;
}

std::unique_ptr<File> TestPlatform::openReplacement(const std::string& tempName,
                                                    const std::string& targetName) {
  operation(Operation::open, tempName);
  auto file = std::make_unique<TestFile>(*this, real_->openReplacement(tempName, targetName), tempName);
  ++openFiles_;
  return file;
}

void TestPlatform::renameFile(const std::string& from, const std::string& to) {
  operation(Operation::rename, to);
  real_->renameFile(from, to);
}

void TestPlatform::removeFile(const std::string& name) {
  operation(Operation::remove, name);
  real_->removeFile(name);
}

namespace {

class TestLock final : public DirectoryLock {
 public:
  explicit TestLock(bool& locked) : locked_(locked) { locked_ = true; }
  ~TestLock() override { locked_ = false; }

 private:
  bool& locked_;
};

}  // namespace

void TestPlatform::syncFile(const std::string& name) {
  operation(Operation::sync, name);
  real_->syncFile(name);
}

std::unique_ptr<DirectoryLock> TestPlatform::lockGameDirectory(const LockRequest& request) {
  ++locks_;
  lastLockLimit_ = request.limit;
  if (heldElsewhere_) {
    if (request.waiting) request.waiting();
    throw RunFailure(FailureCode::lockHeld, "another run holds the game");
  }
  if (locked_) throw RunFailure(FailureCode::ioError, "directory locked twice");
  return std::make_unique<TestLock>(locked_);
}

std::vector<DirectoryEntry> TestPlatform::listDirectory() {
  operation(Operation::list, "");
  return real_->listDirectory();
}

}  // namespace grmaint::testing
