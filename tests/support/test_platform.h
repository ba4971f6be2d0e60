// A platform for tests: the files of a real temporary directory, a clock the
// test sets, a scripted random sequence, a captured console, and file
// operations that fail when and where a test says.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/random_source.h"

namespace grmaint::testing {

enum class Operation { open, size, read, write, truncate, flush, close, rename, remove, list, sync };

const char* operationName(Operation operation);

// A rule that makes file operations fail. Unset members match anything.
struct FaultRule {
  std::optional<Operation> operation;
  std::optional<std::string> fileName;  // the file the operation works on
  std::optional<long> nth;              // the nth counted operation (from 1)
  bool persistent = false;              // with nth: every operation from nth on
  FailureCode code = FailureCode::ioError;
  bool partial = false;                 // a failing write puts half its bytes first, as on a full disk
};

struct OperationRecord {
  Operation operation;
  std::string fileName;
};

class TestPlatform final : public Platform {
 public:
  explicit TestPlatform(std::string directory);
  ~TestPlatform() override;

  // The clock. By default a fixed date and time; `clock` may compute it at each read.
  void setNow(DateTime when) {
    now_ = when;
    clock_ = nullptr;
  }
  void setDate(int month, int day, int year) { setNow({year, month, day, 12, 0, 0}); }
  void setClock(std::function<DateTime(int readNumber)> clock) { clock_ = std::move(clock); }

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
  // Console text printed after the last clear of the screen.
  std::string consoleSinceClear() const { return console_.substr(lastClearOffset_); }

  const std::vector<OperationRecord>& operations() const { return operations_; }
  long operationCount() const { return static_cast<long>(operations_.size()); }
  int openFiles() const { return openFiles_; }

  // Platform.
  DateTime now() override;
  void seedRandom() override {}
  double randomFraction() override;
  void clearScreen() override;
  void print(std::string_view text) override { console_.append(text); }
  void endLine() override { console_.push_back('\n'); }
  void printError(std::string_view text) override { errors_.append(text); }
  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override;
  std::unique_ptr<File> openReplacement(const std::string& tempName,
                                        const std::string& targetName) override;
  void renameFile(const std::string& from, const std::string& to) override;
  void removeFile(const std::string& name) override;
  std::vector<DirectoryEntry> listDirectory() override;
  void syncFile(const std::string& name) override;
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override;
  // Another process holds the lock for longer than any wait: a lock request
  // says it waits and then fails as at the end of its limit.
  void holdLockElsewhere(bool held) { heldElsewhere_ = held; }
  std::chrono::milliseconds lastLockLimit() const { return lastLockLimit_; }
  bool namesIgnoreCase() const override { return ignoreCase_; }
  void setNamesIgnoreCase(bool ignore) { ignoreCase_ = ignore; }
  bool locked() const { return locked_; }
  // How many times a lock on the directory was taken.
  int locks() const { return locks_; }

  // Counts an operation and throws when a rule says it fails. Returns true
  // when the process is to stop dead at this operation.
  bool operation(Operation operation, const std::string& fileName);
  // The rule that fails this write half done, if one does.
  const FaultRule* failingRule() const { return failing_; }
  [[noreturn]] static void stopDead();
  void fileClosed() { --openFiles_; }

 private:
  std::unique_ptr<Platform> real_;
  DateTime now_{1991, 4, 10, 12, 0, 0};
  std::function<DateTime(int)> clock_;
  int clockReads_ = 0;
  std::vector<double> script_;
  std::size_t scriptPosition_ = 0;
  std::size_t draws_ = 0;
  RandomSource fallback_;
  std::vector<FaultRule> faults_;
  const FaultRule* failing_ = nullptr;
  std::vector<OperationRecord> operations_;
  std::string console_;
  std::string errors_;
  std::size_t lastClearOffset_ = 0;
  int clears_ = 0;
  int openFiles_ = 0;
  bool locked_ = false;
  bool heldElsewhere_ = false;
  std::chrono::milliseconds lastLockLimit_{0};
  int locks_ = 0;
  long crashAt_ = 0;
  bool ignoreCase_ = false;
};

}  // namespace grmaint::testing
