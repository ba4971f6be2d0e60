// Tonight's run, seen in advance: the maintenance itself runs on the view of
// the game (the game's files, with the run's changes kept in memory), and the
// game before the run, with the changes, tells what it did.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/run_summary.h"
#include "platform/operation_log.h"
#include "report/calendar.h"
#include "report/game_snapshot.h"
#include "report/game_view.h"
#include "report/report_model.h"

namespace grmaint {

class AccessModel;

// The platform of the preview over the files of a game directory (a view of
// it, or a directory of its own): a clock that shows the report's date, the
// random generator of the platform underneath, a console that goes nowhere,
// and the names of the files written so that the report can tell what a run
// did.
class PreviewPlatform final : public LoggingPlatform {
 public:
  // `files` reaches the game's files; `timeOfDay` gives the hours, minutes
  // and seconds.
  PreviewPlatform(std::unique_ptr<Platform> files, CalendarDate date, DateTime timeOfDay);
  ~PreviewPlatform() override;

  DateTime now() override;
  // While `access` is given, every operation on the directory is first judged
  // by it, so that the preview refuses what the game directory would refuse.
  void guardWith(AccessModel* access) { access_ = access; }

  void clearScreen() override {}
  void print(std::string_view) override {}
  void endLine() override {}
  void printError(std::string_view) override {}
  // The preview needs no sync and no lock: both are only logged.
  void syncFile(const std::string& name) override;
  // What is read aside from the run's work is judged as the run's reads
  // are, but what it is refused ended no run: its denials are forgotten.
  void setCountingAside(bool aside) override;
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override;

  // The names of the files operated on since the last call. Of the log this
  // is all the platform keeps: a run that removes 100,000 players makes
  // millions of operations.
  struct TouchedNames {
    std::set<std::string> written;  // written or renamed to
    std::set<std::string> whole;    // replaced or renamed to: written whole
    std::set<std::string> named;    // named by any operation
  };
  TouchedNames takeTouchedNames() { return std::exchange(touched_, {}); }

 private:
  void record(FileOperation operation, const std::string& fileName) override;
  void beforeOperation(const OperationCall& call) override;

  CalendarDate date_;
  DateTime timeOfDay_;
  AccessModel* access_ = nullptr;
  std::size_t deniedBeforeAside_ = 0;
  TouchedNames touched_;
};

// Runs the maintenance on the files that `preview` reaches, which `before`
// was read from just before, and compares. With `access`, the run may do
// only what the game directory would let it. With `view`, the view under
// `preview`, the game after the run is read only where the run changed it.
TonightView previewTonight(PreviewPlatform& preview, const GameSnapshot& before,
                           AccessModel* access, const GameView* view = nullptr);

// What a run did, from the game before it (a whole snapshot) and after it (a
// snapshot of marks), the names of the files it wrote and its own summary.
TonightView compareRun(const GameSnapshot& before, const GameSnapshot& after,
                       const std::set<std::string>& writtenNames, int exitStatus,
                       const RunSummary& summary);

}  // namespace grmaint
