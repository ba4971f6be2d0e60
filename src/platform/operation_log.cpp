/*
 * Keeps an in-memory log of file operations and answers questions about it. Each operation first
 * passes through observe, which appends a record and then lets beforeOperation judge it; only if
 * that does not throw is the call forwarded to the wrapped platform or file. Files opened here
 * come back wrapped, so their reads and writes land in the same log as the directory operations,
 * in the order they were asked for. Only a read is completed afterwards, with the bytes it
 * returned.
 */
#include "platform/operation_log.h"

#include <algorithm>

namespace grmaint {

const char* operationName(FileOperation operation) {
  switch (operation) {
    case FileOperation::open:
      return "open";
    case FileOperation::replace:
      return "replace";
    case FileOperation::rename:
      return "rename";
    case FileOperation::remove:
      return "remove";
    case FileOperation::list:
      return "list";
    case FileOperation::lock:
      return "lock";
    case FileOperation::sync:
      return "sync";
    case FileOperation::size:
      return "size";
    case FileOperation::read:
      return "read";
    case FileOperation::write:
      return "write";
    case FileOperation::truncate:
      return "truncate";
    case FileOperation::flush:
      return "flush";
    case FileOperation::writeBack:
      return "write-back";
    case FileOperation::close:
      return "close";
    case FileOperation::access:
      return "access";
  }
  return "?";
}

// An empty `fileName` matches every record; the name comparison is exact, case included.
template <typename Each>
void LoggingPlatform::forEach(FileOperation operation, std::string_view fileName, Each each) const {
  for (const OperationRecord& record : operations_) {
    if (record.operation == operation && (fileName.empty() || record.fileName == fileName)) {
      each(record);
    }
  }
}

// Goes by the bytes asked for, not those returned; 0 when no read matches.
std::uint64_t LoggingPlatform::largestRead(std::string_view fileName) const {
  std::uint64_t largest = 0;
  forEach(FileOperation::read, fileName,
          [&](const OperationRecord& read) { largest = std::max(largest, read.length); });
  return largest;
}

std::uint64_t LoggingPlatform::bytesAsked(std::string_view fileName) const {
  std::uint64_t bytes = 0;
  forEach(FileOperation::read, fileName,
          [&](const OperationRecord& read) { bytes += read.length; });
  return bytes;
}

// Differs from bytesAsked on short reads: asking for 4096 bytes with 100 left adds 4096 there and
// 100 here.
std::uint64_t LoggingPlatform::bytesRead(std::string_view fileName) const {
  std::uint64_t bytes = 0;
  forEach(FileOperation::read, fileName,
          [&](const OperationRecord& read) { bytes += read.handedBack; });
  return bytes;
}

std::size_t LoggingPlatform::count(FileOperation operation, std::string_view fileName) const {
  std::size_t found = 0;
  forEach(operation, fileName, [&](const OperationRecord&) { ++found; });
  return found;
}

// Walks the log once for both kinds, since two forEach passes would lose the order between writes
// and write-backs.
std::vector<OperationRecord> LoggingPlatform::spans(std::string_view fileName) const {
  std::vector<OperationRecord> found;
  for (const OperationRecord& record : operations_) {
    const bool span =
        record.operation == FileOperation::write || record.operation == FileOperation::writeBack;
    if (span && (fileName.empty() || record.fileName == fileName)) found.push_back(record);
  }
  return found;
}

void LoggingPlatform::readHandedBack(std::size_t index, std::size_t bytes) {
  // A subclass's record() may have kept nothing for this read, so the index can lie past the end
  // or belong to another operation.
  if (index < operations_.size() && operations_[index].operation == FileOperation::read) {
    operations_[index].handedBack = bytes;
  }
}

std::uint64_t LoggingFile::size() {
  platform_.observe({FileOperation::size, name_});
  return FileWrapper::size();
}

std::size_t LoggingFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
  // Taken before observe, because the new record will land at this index. If the read throws, its
  // handedBack stays 0.
  const std::size_t index = platform_.operations_.size();
  platform_.observe(
      {.operation = FileOperation::read, .fileName = name_, .offset = offset, .length = count});
  const std::size_t got = FileWrapper::readAt(offset, buffer, count);
  platform_.readHandedBack(index, got);
  return got;
}

void LoggingFile::writeAt(std::uint64_t offset, std::string_view data) {
  platform_.observe({.operation = FileOperation::write,
                     .fileName = name_,
                     .offset = offset,
                     .length = data.size()});
  FileWrapper::writeAt(offset, data);
}

// Logs the whole `count` even when less is copied. With 100 asked and 60 copied, a caller that
// writes the remaining 40 through writeAt brings the logged lengths to 140.
std::uint64_t LoggingFile::copyFrom(File& source, std::uint64_t offset, std::uint64_t count) {
  platform_.observe(
      {.operation = FileOperation::write, .fileName = name_, .offset = offset, .length = count});
  return target()->copyFrom(source, offset, count);
}

void LoggingFile::truncate(std::uint64_t length) {
  platform_.observe({.operation = FileOperation::truncate, .fileName = name_, .offset = length});
  FileWrapper::truncate(length);
}

void LoggingFile::flush() {
  platform_.observe({FileOperation::flush, name_});
  FileWrapper::flush();
}

void LoggingFile::startWriteBack(std::uint64_t offset, std::uint64_t length) {
  // Only the judgement is inside the try; the record it refused stays in the log.
  try {
    platform_.observe({.operation = FileOperation::writeBack,
                       .fileName = name_,
                       .offset = offset,
                       .length = length});
  } catch (const RunFailure&) {
    return;
  }
  FileWrapper::startWriteBack(offset, length);
}

void LoggingFile::close() {
  platform_.observe({FileOperation::close, name_});
  FileWrapper::close();
}

void LoggingPlatform::observe(const OperationCall& call) {
  const std::size_t kept = operations_.size();
  record(call.operation, call.fileName);
  // An overridden record() may append nothing, and back() would then be an earlier record, or none
  // at all in an empty log.
  if (operations_.size() > kept) {
    OperationRecord& record = operations_.back();
    record.offset = call.offset;
    record.length = call.length;
    record.mode = call.mode;
  }
  // Comes last, so an operation refused here is already counted with its range.
  beforeOperation(call);
}

// The returned file keeps a reference to this platform, which must outlive it.
std::unique_ptr<File> LoggingPlatform::logFile(std::unique_ptr<File> file,
                                               const std::string& name) {
  return std::make_unique<LoggingFile>(*this, std::move(file), name);
}

std::unique_ptr<File> LoggingPlatform::openFile(const std::string& name, OpenMode mode) {
  observe({.operation = FileOperation::open, .fileName = name, .mode = mode});
  return logFile(PlatformWrapper::openFile(name, mode), name);
}

// Later operations on the file are logged under `tempName`, even after it is renamed over its
// target.
std::unique_ptr<File> LoggingPlatform::openReplacement(const std::string& tempName,
                                                       const std::string& targetName) {
  observe({FileOperation::replace, tempName, targetName});
  return logFile(PlatformWrapper::openReplacement(tempName, targetName), tempName);
}

void LoggingPlatform::rename(const std::string& from, const std::string& to, bool synced) {
  // The old name reaches beforeOperation alone; the record keeps just the new one, and `synced` is
  // in neither.
  observe({FileOperation::rename, to, from});
  PlatformWrapper::rename(from, to, synced);
}

void LoggingPlatform::syncDirectory() {
  // The name "." lets count(sync, ".") tell directory syncs from those of files.
  observe({FileOperation::sync, "."});
  PlatformWrapper::syncDirectory();
}

void LoggingPlatform::removeFile(const std::string& name) {
  observe({FileOperation::remove, name});
  PlatformWrapper::removeFile(name);
}

std::vector<DirectoryEntry> LoggingPlatform::listDirectory() {
  observe({FileOperation::list, {}});
  return PlatformWrapper::listDirectory();
}

void LoggingPlatform::syncFile(const std::string& name) {
  observe({FileOperation::sync, name});
  PlatformWrapper::syncFile(name);
}

void LoggingPlatform::setFileAccess(const std::string& name, const FileAccess& access) {
  observe({FileOperation::access, name});
  PlatformWrapper::setFileAccess(name, access);
}

std::unique_ptr<DirectoryLock> LoggingPlatform::lockGameDirectory(const LockRequest& request) {
  // Logged before the wait for the lock begins, so a request that times out is in the log too.
  observe({FileOperation::lock, {}});
  return PlatformWrapper::lockGameDirectory(request);
}

}  // namespace grmaint
