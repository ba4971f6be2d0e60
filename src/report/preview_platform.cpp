#include "report/preview_platform.h"

namespace grmaint {
namespace {

// A file of the copy whose operations go into the platform's log.
class LoggedFile final : public File {
 public:
  LoggedFile(PreviewPlatform& platform, std::unique_ptr<File> file, std::string name)
      : platform_(platform), file_(std::move(file)), name_(std::move(name)) {}

  std::uint64_t size() override {
    platform_.note(CopyOperation::size, name_);
    return file_->size();
  }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    platform_.note(CopyOperation::read, name_);
    return file_->readAt(offset, buffer, count);
  }
  void writeAt(std::uint64_t offset, std::string_view data) override {
    platform_.note(CopyOperation::write, name_);
    file_->writeAt(offset, data);
  }
  void truncate(std::uint64_t length) override {
    platform_.note(CopyOperation::truncate, name_);
    file_->truncate(length);
  }
  void flush() override {
    platform_.note(CopyOperation::flush, name_);
    file_->flush();
  }
  void close() override {
    platform_.note(CopyOperation::close, name_);
    file_->close();
  }

 private:
  PreviewPlatform& platform_;
  std::unique_ptr<File> file_;
  std::string name_;
};

}  // namespace

PreviewPlatform::PreviewPlatform(std::unique_ptr<Platform> files, CalendarDate date,
                                 DateTime timeOfDay)
    : files_(std::move(files)), date_(date), timeOfDay_(timeOfDay) {}

PreviewPlatform::~PreviewPlatform() = default;

DateTime PreviewPlatform::now() {
  return {date_.year,      date_.month,       date_.day,
          timeOfDay_.hour, timeOfDay_.minute, timeOfDay_.second};
}

std::unique_ptr<File> PreviewPlatform::openFile(const std::string& name, OpenMode mode) {
  note(CopyOperation::open, name);
  return std::make_unique<LoggedFile>(*this, files_->openFile(name, mode), name);
}

std::unique_ptr<File> PreviewPlatform::openReplacement(const std::string& tempName,
                                                       const std::string& targetName) {
  note(CopyOperation::replace, tempName);
  return std::make_unique<LoggedFile>(*this, files_->openReplacement(tempName, targetName),
                                      tempName);
}

void PreviewPlatform::renameFile(const std::string& from, const std::string& to) {
  note(CopyOperation::rename, to);
  files_->renameFile(from, to);
}

void PreviewPlatform::removeFile(const std::string& name) {
  note(CopyOperation::remove, name);
  files_->removeFile(name);
}

std::vector<DirectoryEntry> PreviewPlatform::listDirectory() {
  note(CopyOperation::list, "");
  return files_->listDirectory();
}

void PreviewPlatform::syncFile(const std::string& name) { note(CopyOperation::sync, name); }

std::unique_ptr<DirectoryLock> PreviewPlatform::lockGameDirectory(const LockRequest&) {
  note(CopyOperation::lock, "");
  return std::make_unique<DirectoryLock>();
}

}  // namespace grmaint
