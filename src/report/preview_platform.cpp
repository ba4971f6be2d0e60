#include "report/preview_platform.h"

#include "report/access_model.h"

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

void PreviewPlatform::print(std::string_view text) {
  // The error trap's lines are the last a run shows; the end is enough.
  constexpr std::size_t kept = 4096;
  console_.append(text);
  if (console_.size() > 2 * kept) console_.erase(0, console_.size() - kept);
}

std::unique_ptr<File> PreviewPlatform::openFile(const std::string& name, OpenMode mode) {
  note(CopyOperation::open, name);
  if (access_ != nullptr) access_->open(name, mode);
  return std::make_unique<LoggedFile>(*this, files_->openFile(name, mode), name);
}

std::unique_ptr<File> PreviewPlatform::openReplacement(const std::string& tempName,
                                                       const std::string& targetName) {
  note(CopyOperation::replace, tempName);
  if (access_ != nullptr) access_->replace(tempName, targetName);
  return std::make_unique<LoggedFile>(*this, files_->openReplacement(tempName, targetName),
                                      tempName);
}

void PreviewPlatform::renameFile(const std::string& from, const std::string& to) {
  note(CopyOperation::rename, to);
  if (access_ != nullptr) access_->rename(from, to);
  files_->renameFile(from, to);
}

void PreviewPlatform::removeFile(const std::string& name) {
  note(CopyOperation::remove, name);
  if (access_ != nullptr) access_->remove(name);
  files_->removeFile(name);
}

std::vector<DirectoryEntry> PreviewPlatform::listDirectory() {
  note(CopyOperation::list, "");
  if (access_ != nullptr) access_->list();
  return files_->listDirectory();
}

void PreviewPlatform::syncFile(const std::string& name) { note(CopyOperation::sync, name); }

std::unique_ptr<DirectoryLock> PreviewPlatform::lockGameDirectory(const LockRequest&) {
  note(CopyOperation::lock, "");
  if (access_ != nullptr) access_->lock();
  return std::make_unique<DirectoryLock>();
}

}  // namespace grmaint
