// One log of file operations, for the platforms that watch what a run does:
// a LoggingPlatform records every operation on the directory and on the files
// it opened, in order, with the range each one works on, and lets a subclass
// judge each one before it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_wrapper.h"

namespace grmaint {

enum class FileOperation {
  open,
  replace,
  rename,
  remove,
  list,
  lock,
  sync,
  size,
  read,
  write,
  truncate,
  flush,
  writeBack,
  close,
  access  // a file given its owner, group and bits
};

// The operation's name as failures and test traces show it: "open", "write".
const char* operationName(FileOperation operation);

struct OperationRecord {
  FileOperation operation;
  std::string fileName;  // for rename the new name; empty for list and lock
  // Where a read, write or write-back begins, and the bytes it asks for,
  // puts or covers; a truncation's new length is its offset.
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t handedBack = 0;        // the bytes a read handed back
  OpenMode mode = OpenMode::readOnly;  // of an open
};

// An operation about to run: what the log records of it, and the arguments
// that a judge of it needs beyond the file's name.
struct OperationCall {
  FileOperation operation;
  const std::string& fileName;         // as the log records it
  std::string_view otherName = {};     // a replacement's target, a rename's old name
  OpenMode mode = OpenMode::readOnly;  // of an open
  std::uint64_t offset = 0;            // as the record has them
  std::uint64_t length = 0;
};

class LoggingPlatform;

// A file whose operations go into its platform's log under the name it was
// opened with.
class LoggingFile : public FileWrapper {
 public:
  LoggingFile(LoggingPlatform& platform, std::unique_ptr<File> target, std::string name)
      : FileWrapper(std::move(target)), platform_(platform), name_(std::move(name)) {}

  std::uint64_t size() override;
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override;
  void writeAt(std::uint64_t offset, std::string_view data) override;
  void truncate(std::uint64_t length) override;
  void flush() override;
  // Never fails, as the seam says: a failure that the judge of the operation
  // injects leaves the write-back unstarted, as a system without it would.
  void startWriteBack(std::uint64_t offset, std::uint64_t length) override;
  void close() override;
  // Logged as a write.
  std::uint64_t copyFrom(File& source, std::uint64_t offset, std::uint64_t count) override;

 protected:
  const std::string& name() const { return name_; }

 private:
  LoggingPlatform& platform_;
  std::string name_;
};

class LoggingPlatform : public PlatformWrapper {
 public:
  explicit LoggingPlatform(std::unique_ptr<Platform> target) : PlatformWrapper(std::move(target)) {}
  // Over a platform that the caller owns and keeps alive; over another
  // logging platform it keeps a log of its own.
  explicit LoggingPlatform(Platform& target) : PlatformWrapper(target) {}
  explicit LoggingPlatform(LoggingPlatform& target)
      : LoggingPlatform(static_cast<Platform&>(target)) {}

  // Every operation so far, the ones that failed included.
  const std::vector<OperationRecord>& operations() const { return operations_; }

  // What the log says of the files; an empty name asks of every file.
  // The most bytes one read asked for.
  std::uint64_t largestRead(std::string_view fileName = {}) const;
  // The bytes the reads asked for, and those they handed back.
  std::uint64_t bytesAsked(std::string_view fileName = {}) const;
  std::uint64_t bytesRead(std::string_view fileName = {}) const;
  // How many times the operation was asked for.
  std::size_t count(FileOperation operation, std::string_view fileName = {}) const;
  // The writes and write-backs, in order, each with its range.
  std::vector<OperationRecord> spans(std::string_view fileName = {}) const;

  // Records the operation and hands it to beforeOperation; what that throws,
  // this throws, and the caller does not run the operation.
  void observe(const OperationCall& call);
  // Records an operation without judging it; a subclass that needs less
  // than the whole log may keep less, and then keeps no ranges.
  virtual void record(FileOperation operation, const std::string& fileName) {
    operations_.push_back({operation, fileName});
  }

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override;
  std::unique_ptr<File> openReplacement(const std::string& tempName,
                                        const std::string& targetName) override;
  void removeFile(const std::string& name) override;
  // Logged as a sync of ".".
  void syncDirectory() override;
  std::vector<DirectoryEntry> listDirectory() override;
  void syncFile(const std::string& name) override;
  void setFileAccess(const std::string& name, const FileAccess& access) override;
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override;

 protected:
  // Both renames, logged alike.
  void rename(const std::string& from, const std::string& to, bool synced) override;
  // Called for each operation once it is in the log and before it runs: a
  // subclass may count it, refuse it by throwing RunFailure, or end there.
  virtual void beforeOperation(const OperationCall&) {}
  // Wraps a file just opened under `name` so that its operations are logged;
  // a subclass may return its own LoggingFile.
  virtual std::unique_ptr<File> logFile(std::unique_ptr<File> file, const std::string& name);

 private:
  friend class LoggingFile;

  // The read that the record at `index` asked for handed back `bytes`.
  void readHandedBack(std::size_t index, std::size_t bytes);
  template <typename Each>
  void forEach(FileOperation operation, std::string_view fileName, Each each) const;

  std::vector<OperationRecord> operations_;
};

}  // namespace grmaint
