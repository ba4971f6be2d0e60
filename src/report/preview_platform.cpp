#include "report/preview_platform.h"

#include "report/access_model.h"

namespace grmaint {

PreviewPlatform::PreviewPlatform(std::unique_ptr<Platform> files, CalendarDate date,
                                 DateTime timeOfDay)
    : LoggingPlatform(std::move(files)), date_(date), timeOfDay_(timeOfDay) {}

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

void PreviewPlatform::beforeOperation(const OperationCall& call) {
  if (access_ == nullptr) return;
  switch (call.operation) {
    case FileOperation::open: access_->open(call.fileName, call.mode); break;
    case FileOperation::replace:
      access_->replace(call.fileName, std::string(call.otherName));
      break;
    case FileOperation::rename:
      access_->rename(std::string(call.otherName), call.fileName);
      break;
    case FileOperation::remove: access_->remove(call.fileName); break;
    case FileOperation::list: access_->list(); break;
    case FileOperation::lock: access_->lock(); break;
    // What may be done with an open file was judged when it was opened; a
    // sync asks nothing of the directory.
    case FileOperation::sync:
    case FileOperation::size:
    case FileOperation::read:
    case FileOperation::write:
    case FileOperation::truncate:
    case FileOperation::flush:
    case FileOperation::close: break;
  }
}

void PreviewPlatform::syncFile(const std::string& name) { observe({FileOperation::sync, name}); }

std::unique_ptr<DirectoryLock> PreviewPlatform::lockGameDirectory(const LockRequest&) {
  observe({FileOperation::lock, {}});
  return std::make_unique<DirectoryLock>();
}

}  // namespace grmaint
