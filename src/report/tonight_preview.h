// Tonight's run, seen in advance: the maintenance itself runs on the preview
// copy, and the copy before and after the run tells what it did.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/run_summary.h"
#include "platform/operation_log.h"
#include "report/calendar.h"
#include "report/game_snapshot.h"
#include "report/report_model.h"

namespace grmaint {

class AccessModel;

// The platform over one private copy of a game directory: the files of the
// copy, a clock that shows the report's date, the random generator of the
// platform underneath, a console that goes nowhere, and a log of every
// operation so that the report can tell what a run did to the copy.
class PreviewPlatform final : public LoggingPlatform {
 public:
  // `files` reaches the copy; `timeOfDay` gives the hours, minutes and seconds.
  PreviewPlatform(std::unique_ptr<Platform> files, CalendarDate date, DateTime timeOfDay);
  ~PreviewPlatform() override;

  DateTime now() override;
  // While `access` is given, every operation on the directory is first judged
  // by it, so that the copy refuses what the game directory would refuse.
  void guardWith(AccessModel* access) { access_ = access; }

  void clearScreen() override {}
  void print(std::string_view) override {}
  void endLine() override {}
  void printError(std::string_view) override {}
  // A private copy needs no sync and no lock: both are only logged.
  void syncFile(const std::string& name) override;
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override;

 private:
  void beforeOperation(const OperationCall& call) override;

  CalendarDate date_;
  DateTime timeOfDay_;
  AccessModel* access_ = nullptr;
};

// Runs the maintenance on the copy that `preview` reaches, whose files
// `before` was read from just before, and compares. With `access`,
// the run may do only what the game directory would let it.
TonightView previewTonight(PreviewPlatform& preview, const GameSnapshot& before,
                           AccessModel* access);

// What a run did, from the copy before and after it, the operations that it
// made (in order) and its own summary.
TonightView compareRun(const GameSnapshot& before, const GameSnapshot& after,
                       const std::vector<OperationRecord>& operations, int exitStatus,
                       const RunSummary& summary);

}  // namespace grmaint
