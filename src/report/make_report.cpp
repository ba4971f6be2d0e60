#include "report/make_report.h"

#include <algorithm>

#include "data/game_files.h"
#include "data/player_file.h"
#include "data/run_state.h"
#include "report/error_log.h"
#include "report/game_check.h"
#include "report/game_entries.h"
#include "report/game_snapshot.h"
#include "report/game_view.h"
#include "report/last_night.h"
#include "report/tonight_preview.h"
#include "run/run_sequence.h"

namespace grmaint {

Report makeReport(const ReportSystem& system, Platform& source, const std::string& directory,
                  CalendarDate date, DateTime timeOfDay, const std::optional<UserIdentity>& user) {
  // The game is read where it stands, under the lock that a run takes, held
  // shared for the whole report: a run in progress finishes first, and none
  // starts until the report is made (a report takes well under a second
  // even on the largest games, far inside a run's wait for the lock).
  LockRequest request;
  request.use = LockUse::report;
  request.limit = lockWaitLimit;
  request.waiting = [&system] {
    if (system.tell) system.tell("another run is working on the game; waiting for it\n");
  };
  // A writer at work now, which tonight's run would wait for; looked at
  // before the report waits for it itself.
  const std::optional<LockHolder> writer = source.writerHoldingGame();
  std::unique_ptr<DirectoryLock> lock;
  bool unlocked = false;
  try {
    lock = source.lockGameDirectory(request);
  } catch (const RunFailure& failure) {
    // A lock file that is no file of its own (a link, a FIFO, a file with
    // other links) holds no lock: every run fails on it, as the preview
    // foresees, and the game is read without it. One that this user may not
    // open (a reader of a game that others write) is read without it too,
    // and the report says that the game may change under it.
    if (failure.code() == FailureCode::permissionDenied && failure.file() == gameLockFileName)
      unlocked = true;
    else if (failure.code() != FailureCode::notAFile)
      throw;
  }
  std::vector<LeftOutEntry> leftOut;
  const std::vector<DirectoryEntry> entries = gameDirectoryEntries(source, leftOut);
  std::optional<AccessFacts> facts;
  if (system.accessFacts) {
    const UserIdentity who = user                 ? *user
                             : system.currentUser ? system.currentUser()
                                                  : UserIdentity{};
    facts = system.accessFacts(directory, who);
    if (facts) nameOwners(*facts, source);
    // Root, with --as root as without --as, is foreseen as the user its run
    // becomes.
    if (facts) facts->user = runningUser(*facts);
  }
  // The files are read as the run will take them: a file with other links
  // as the user it works as takes it.
  if (facts) {
    std::vector<std::uint32_t> groups = facts->user.groups;
    groups.push_back(facts->user.gid);
    source.judgeLinksAs(facts->user.uid, groups);
  }
  auto ownedView = std::make_unique<GameView>(source, entries);
  const GameView& view = *ownedView;
  leftOut.insert(leftOut.end(), view.leftOut().begin(), view.leftOut().end());
  PreviewPlatform preview(std::move(ownedView), date, timeOfDay);
  // The undo data as grmaint --undo would judge it now.
  const UndoView undo = undoViewOf(source);
  HistoryView history = historyViewOf(source);

  // The game is read as it stands, then the maintenance runs on its view.
  RunState run(preview);
  buildTables(run.tables);
  const GameSnapshot game = readGameSnapshot(run);
  Report report;
  report.date = calendarText(date);
  report.directory = directory;
  report.directoryPath = system.directoryName ? system.directoryName(directory) : directory;
  report.lastRun = game.lastRunDate;
  report.leftOut = std::move(leftOut);
  report.playerFile = game.holds(std::string(playerRecord::fileName));
  const DateTime today = preview.now();
  report.players = playerLines(today, run.tables.monthDays, game);
  report.playersInUse = static_cast<std::size_t>(std::count_if(
      game.players.begin(), game.players.end(), [](const PlayerSlot& slot) { return !slot.free; }));
  report.teams = teamLines(game);
  report.held = heldLines(run.tables.monthDays, date, game);
  report.gab = gabSummary(game);
  report.season = seasonView(today, game);
  report.ships = game.roster;
  report.map = gridMap(game);
  // File times, not the times the log holds (in a time zone it does not
  // name): whether the day was written after the log's last record.
  bool dayMarkerAfterLog = false;
  if (facts) {
    const auto marker = facts->entries.find(std::string(dayMarkerName));
    const auto log = facts->entries.find(std::string(errorLogName));
    if (marker != facts->entries.end() && log != facts->entries.end() &&
        marker->second.modifiedNanoseconds && log->second.modifiedNanoseconds) {
      dayMarkerAfterLog = *marker->second.modifiedNanoseconds > *log->second.modifiedNanoseconds;
    }
  }
  report.pastErrors =
      readErrorLog(source, game.lastRunDate, dayMarkerAfterLog, lastGoodRun(history));
  std::optional<AccessModel> access;
  if (facts) access.emplace(*facts);
  report.undo = undo;
  report.lastNight = lastNightOf(history, undo);
  report.history = std::move(history);
  if (system.freeSpace) {
    const std::uint32_t uid = facts                ? facts->user.uid
                              : system.currentUser ? system.currentUser().uid
                                                   : 0;
    report.freeBytes = system.freeSpace(directory, uid);
  }
  report.boot = bootMarkOf(source);
  report.tonight = previewTonight(preview, game, access ? &*access : nullptr, &view);
  report.findings = checkGame(report, game, facts, access ? &access->asked() : nullptr);
  if (unlocked) {
    Finding unlockedRead;
    unlockedRead.kind = findingKind::readWithoutLock;
    unlockedRead.file = gameLockFileName;
    unlockedRead.message =
        "the report read the game without its lock, which this user may not open: a run may "
        "have changed the game while the report read it";
    report.findings.push_back(std::move(unlockedRead));
  }
  if (writer) {
    Finding held;
    held.kind = findingKind::runAtWork;
    held.file = writersLockFileName;
    held.message = "a run holds the game now" +
                   (writer->processId ? " (process " + std::to_string(*writer->processId) + ")"
                                      : std::string()) +
                   ": a run started meanwhile waits for it (at most 10 minutes)";
    report.findings.push_back(std::move(held));
  }
  // Everything is read: the readers' lock must still be the file the report
  // locked, else a run replaced it and may have changed the game meanwhile.
  if (lock && !lock->stillHeld()) {
    Finding replaced;
    replaced.severity = Severity::failure;
    replaced.kind = findingKind::lockReplaced;
    replaced.file = gameLockFileName;
    replaced.message =
        "the lock file was replaced while the report read the game: a run may have changed the "
        "game while the report read it; make the report again";
    report.findings.push_back(std::move(replaced));
  }
  return report;
}

}  // namespace grmaint
