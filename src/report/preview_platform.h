// The platform over one private copy of a game directory: the files of the
// copy, a clock that shows the report's date, the random generator of the
// platform underneath, a console that goes nowhere, and a log of every
// operation so that the report can tell what a run did to the copy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "report/calendar.h"
#include "platform/platform.h"

namespace grmaint {

class AccessModel;

enum class CopyOperation {
  open,
  replace,
  rename,
  remove,
  list,
  lock,
  size,
  read,
  write,
  truncate,
  flush,
  sync,
  close
};

struct CopyOperationRecord {
  CopyOperation operation;
  std::string fileName;  // for rename the new name; empty for list and lock
};

class PreviewPlatform final : public Platform {
 public:
  // `files` reaches the copy; `timeOfDay` gives the hours, minutes and seconds.
  PreviewPlatform(std::unique_ptr<Platform> files, CalendarDate date, DateTime timeOfDay);
  ~PreviewPlatform() override;

  void setDate(CalendarDate date) { date_ = date; }
  CalendarDate date() const { return date_; }
  const std::vector<CopyOperationRecord>& operations() const { return operations_; }
  void note(CopyOperation operation, const std::string& fileName) {
    operations_.push_back({operation, fileName});
  }

  DateTime now() override;
  void seedRandom() override { files_->seedRandom(); }
  double randomFraction() override { return files_->randomFraction(); }
  // While `access` is given, every file operation is first judged by it, so
  // that the copy refuses what the game directory would refuse.
  void guardWith(AccessModel* access) { access_ = access; }
  // The end of what the run showed on the console.
  const std::string& console() const { return console_; }

  void clearScreen() override {}
  void print(std::string_view text) override;
  void endLine() override { print("\n"); }
  void printError(std::string_view) override {}
  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override;
  std::unique_ptr<File> openReplacement(const std::string& tempName,
                                        const std::string& targetName) override;
  void renameFile(const std::string& from, const std::string& to) override;
  void removeFile(const std::string& name) override;
  std::vector<DirectoryEntry> listDirectory() override;
  bool namesIgnoreCase() const override { return files_->namesIgnoreCase(); }
  // A private copy needs no sync and no lock: both are only noted.
  void syncFile(const std::string& name) override;
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override;

 private:
  std::unique_ptr<Platform> files_;
  CalendarDate date_;
  DateTime timeOfDay_;
  std::vector<CopyOperationRecord> operations_;
  AccessModel* access_ = nullptr;
  std::string console_;
};

}  // namespace grmaint
