// The platform over one private copy of a game directory: the files of the
// copy, a clock that shows the report's date, the random generator of the
// platform underneath, a console that goes nowhere, and a log of every
// operation so that the report can tell what a run did to the copy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "report/calendar.h"
#include "platform/operation_log.h"

namespace grmaint {

class AccessModel;

class PreviewPlatform final : public LoggingPlatform {
 public:
  // `files` reaches the copy; `timeOfDay` gives the hours, minutes and seconds.
  PreviewPlatform(std::unique_ptr<Platform> files, CalendarDate date, DateTime timeOfDay);
  ~PreviewPlatform() override;

  void setDate(CalendarDate date) { date_ = date; }
  CalendarDate date() const { return date_; }
  void note(FileOperation operation, const std::string& fileName) { record(operation, fileName); }

  DateTime now() override;
  // While `access` is given, every operation on the directory is first judged
  // by it, so that the copy refuses what the game directory would refuse.
  void guardWith(AccessModel* access) { access_ = access; }
  // The end of what the run showed on the console.
  const std::string& console() const { return console_; }

  void clearScreen() override {}
  void print(std::string_view text) override;
  void endLine() override { print("\n"); }
  void printError(std::string_view) override {}
  // A private copy needs no sync and no lock: both are only logged.
  void syncFile(const std::string& name) override;
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override;

 private:
  void beforeOperation(const OperationCall& call) override;

  CalendarDate date_;
  DateTime timeOfDay_;
  AccessModel* access_ = nullptr;
  std::string console_;
};

}  // namespace grmaint
