#include "data/player_file.h"
#include "report/directory_copy.h"
#include "report/error_log.h"
#include "report/game_check.h"
#include "report/preview_platform.h"
#include "report/report_program.h"
#include "report/report_sections.h"
#include "report/tonight_preview.h"
#include "run/run_sequence.h"
#include "data/run_state.h"

namespace grmaint {
namespace {

// A private directory for the length of one report.
class PrivateDirectory {
 public:
  explicit PrivateDirectory(const ReportSystem& system)
      : system_(system), path_(system.makePrivateDirectory()) {}
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  ~PrivateDirectory() {
    try {
      system_.removePrivateDirectory(path_);
    } catch (const std::exception&) {
      // Left in the temporary area; the report itself is not affected.
    }
  }
  const std::string& path() const { return path_; }

 private:
  const ReportSystem& system_;
  std::string path_;
};

}  // namespace

Report makeReport(const ReportSystem& system, Platform& source, const std::string& directory,
                  CalendarDate date, DateTime timeOfDay,
                  const std::optional<UserIdentity>& user) {
  // A maintenance run in progress finishes before the copy is taken. The
  // listing comes first: a private directory made in the temporary area is
  // never among the game's files, even when the game lives there.
  LockRequest request;
  request.use = LockUse::report;
  request.limit = lockWaitLimit;
  request.waiting = [&system] {
    if (system.tell) system.tell("grreport: another run is working on the game; waiting for it\n");
  };
  std::unique_ptr<DirectoryLock> lock = source.lockGameDirectory(request);
  const std::vector<DirectoryEntry> entries = source.listDirectory();
  const PrivateDirectory beforeCopy(system);
  const PrivateDirectory previewCopy(system);
  PreviewPlatform before(system.platformFor(beforeCopy.path()), date, timeOfDay);
  PreviewPlatform preview(system.platformFor(previewCopy.path()), date, timeOfDay);
  const CopyOutcome copied = copyGameFiles(source, entries, {&before, &preview});
  std::optional<AccessFacts> facts;
  if (system.accessFacts) {
    const UserIdentity who = user ? *user : system.currentUser ? system.currentUser() : UserIdentity{};
    facts = system.accessFacts(directory, who);
  }
  lock.reset();

  RunState run(before);
  buildTables(run.tables);
  const GameSnapshot game = readGameSnapshot(run);
  Report report;
  report.date = calendarText(date);
  report.directory = directory;
  report.lastRun = game.lastRunDate;
  report.leftOut = copied.leftOut;
  report.hasPlayerFile = game.holds(std::string(playerRecord::fileName));
  report.players = playerLines(run, game);
  report.teams = teamLines(game);
  report.held = heldLines(run, date, game);
  report.gab = gabSummary(run, game);
  report.season = seasonView(run, game);
  report.roster = game.roster;
  report.map = gridMap(game);
  report.errorLog = readErrorLog(source, game.lastRunDate);
  std::optional<AccessModel> access;
  if (facts) access.emplace(*facts);
  report.tonight = previewTonight(preview, game, access ? &*access : nullptr);
  report.findings = checkGame(report, game, facts);
  return report;
}

}  // namespace grmaint
