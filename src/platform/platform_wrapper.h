// Forwarding platforms: a PlatformWrapper passes every call to the platform it
// wraps, a FileWrapper every call to the file it wraps, so that a platform
// built on another one overrides only the calls it changes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace grmaint {

class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> target) : target_(std::move(target)) {}

  std::uint64_t size() override { return target_->size(); }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    return target_->readAt(offset, buffer, count);
  }
  void writeAt(std::uint64_t offset, std::string_view data) override {
    target_->writeAt(offset, data);
  }
  void truncate(std::uint64_t length) override { target_->truncate(length); }
  DataRegion dataFrom(std::uint64_t offset) override { return target_->dataFrom(offset); }
  void flush() override { target_->flush(); }
  void startWriteBack(std::uint64_t offset, std::uint64_t length) override {
    target_->startWriteBack(offset, length);
  }
  void close() override { target_->close(); }

 protected:
  // The wrapped file; empty once released.
  File* target() const { return target_.get(); }
  // Takes the wrapped file away, for a wrapper that closes it on its own terms.
  std::unique_ptr<File> releaseTarget() { return std::move(target_); }

 private:
  std::unique_ptr<File> target_;
};

class PlatformWrapper : public Platform {
 public:
  explicit PlatformWrapper(std::unique_ptr<Platform> target)
      : owned_(std::move(target)), target_(owned_.get()) {}
  // Wraps a platform that the caller owns and keeps alive.
  explicit PlatformWrapper(Platform& target) : target_(&target) {}

  DateTime now() override { return target_->now(); }
  std::chrono::milliseconds monotonicTime() override { return target_->monotonicTime(); }
  void seedRandom() override { target_->seedRandom(); }
  double randomFraction() override { return target_->randomFraction(); }

  void clearScreen() override { target_->clearScreen(); }
  void print(std::string_view text) override { target_->print(text); }
  void endLine() override { target_->endLine(); }
  void printError(std::string_view text) override { target_->printError(text); }

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    return target_->openFile(name, mode);
  }
  std::unique_ptr<File> openReplacement(const std::string& tempName,
                                        const std::string& targetName) override {
    return target_->openReplacement(tempName, targetName);
  }
  // Both renames go through rename(), so that a wrapper that watches or
  // changes renames overrides that one hook and keeps the unsynced rename
  // unsynced.
  void renameFile(const std::string& from, const std::string& to) override {
    rename(from, to, true);
  }
  void renameFileUnsynced(const std::string& from, const std::string& to) override {
    rename(from, to, false);
  }
  void removeFile(const std::string& name) override { target_->removeFile(name); }
  void syncDirectory() override { target_->syncDirectory(); }
  std::vector<DirectoryEntry> listDirectory() override { return target_->listDirectory(); }
  void syncFile(const std::string& name) override { target_->syncFile(name); }
  std::optional<FileAccess> fileAccess(const std::string& name) override {
    return target_->fileAccess(name);
  }
  void setFileAccess(const std::string& name, const FileAccess& access) override {
    target_->setFileAccess(name, access);
  }

  void expectRewrites(const std::string& name) override { target_->expectRewrites(name); }
  void setCountingAside(bool aside) override { target_->setCountingAside(aside); }
  bool namesIgnoreCase() const override { return target_->namesIgnoreCase(); }
  void judgeLinksAs(std::uint32_t uid, const std::vector<std::uint32_t>& groups) override {
    target_->judgeLinksAs(uid, groups);
  }
  std::string bootId() override { return target_->bootId(); }
  std::optional<std::uint64_t> bootClock() override { return target_->bootClock(); }
  std::optional<std::string> userName(std::uint32_t uid) override { return target_->userName(uid); }
  std::optional<std::string> groupName(std::uint32_t gid) override {
    return target_->groupName(gid);
  }

  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override {
    return target_->lockGameDirectory(request);
  }
  std::optional<LockHolder> writerHoldingGame() override { return target_->writerHoldingGame(); }

 protected:
  Platform& target() const { return *target_; }
  // A rename, its directory synced with it when `synced` (renameFile) and
  // left to the next sync otherwise (renameFileUnsynced).
  virtual void rename(const std::string& from, const std::string& to, bool synced) {
    if (synced) {
      target_->renameFile(from, to);
    } else {
      target_->renameFileUnsynced(from, to);
    }
  }

 private:
  std::unique_ptr<Platform> owned_;
  Platform* target_;
};

}  // namespace grmaint
