#include "run/run_sequence.h"

#include <new>
#include <optional>
#include <string>

#include "data/clock_text.h"
#include "data/run_state.h"
#include "data/ship_roster.h"
#include "data/step_labels.h"
#include "data/step_scope.h"
#include "data/text_file.h"
#include "platform/version.h"
#include "players/player_pass.h"
#include "rollover/announcements.h"
#include "rollover/rollover_schedule.h"
#include "run/config.h"
#include "run/console.h"
#include "run/error_trap.h"
#include "text/lookup_tables.h"
#include "text/text_helpers.h"
#include "undo/history_log.h"
#include "undo/journaling_platform.h"

namespace grmaint {
namespace {

void startUp(RunState& run) {
  StepLabel::enter(run, stepLabel::startUp);
  run.workFields.fill(std::string());
  run.platform.seedRandom();
  run.versionText = versionText;
  run.platform.clearScreen();
}

void showBanner(RunState& run) {
  StepLabel::enter(run, stepLabel::banner);
  const std::pair<int, std::string> lines[] = {
      {38, "::::::::"},
      {13, "(                     ::::::::::::::"},
      {11, "( ( (                 ::::::::::::::::::"},
      {9, "\\ (_(_(_\\_           ::::::::::::::::::::::"},
      {11, "\\_____/          ::::::::::::::::::::::::::"},
      {27, "::::::::::::::::::::::::::::"},
      {26, "::::::::::        ::::::::::::"},
      {25, ":::::::::            :::::::::::"},
      {25, "::::::    Gullwind    ::::::::::"},
      {25, ":::::                :::::::::::"},
      {25, "::::       Reef     :::::::::::"},
      {25, "::::               :::::::::::"},
      {25, "::: Maintenance  :::::::::::"},
      {25, ":::            :::::::::::"},
      {25, "::     " + run.versionText + "  :::::::::::"},
      {25, "::         ::::::::::              |"},
      {34, ":::::::::               | | |"},
      {32, "::::::::                \\ |_|_|_|_"},
      {30, "::::::                      \\_____/"},
      {28, "::::"},
  };
  // One write for the whole banner, an empty line after it.
  run.outLine.clear();
  for (const auto& [blanks, text] : lines) {
    run.outLine.append(static_cast<std::size_t>(blanks), ' ').append(text).push_back('\n');
  }
  showLine(run);
}

// Returns false when the program has already run today.
bool dailyGuard(RunState& run) {
  StepLabel::enter(run, stepLabel::dailyGuard);
  run.lastRunDate.clear();
  try {
    File& file = run.channel.openText(std::string(dayMarkerName), OpenMode::readOnly);
    TextReader reader(file);
    std::optional<std::string> item = reader.readItem();
    if (item) run.lastRunDate = std::move(*item);
    run.channel.closeFile();
  } catch (const RunFailure&) {
    // Missing, empty or unreadable: as if the program had not run today,
    // whatever was read before the failure.
    StepLabel::enter(run, stepLabel::guardFallback);
    run.channel.abandon();
    run.lastRunDate.clear();
  }
  StepLabel::enter(run, stepLabel::dailyGuard);
  if (todayText(run) != run.lastRunDate) return true;
  run.outLine = std::string(16, ' ') + "This program has already run today: " + run.lastRunDate +
                "\n" + std::string(29, ' ') + "Maintenance aborted!";
  showText(run);
  return false;
}

// A run that was stopped dead in a whole-file write can leave its temporary
// file behind; the next run removes it before it writes anything.
void removeStaleReplacements(RunState& run) {
  const auto& names = wholeWrittenFileNames;
  try {
    for (const DirectoryEntry& entry : run.platform.listDirectory()) {
      if (entry.type != EntryType::regularFile && entry.type != EntryType::symbolicLink) continue;
      for (const std::string_view name : names) {
        if (entry.name == replacementName(std::string(name))) run.platform.removeFile(entry.name);
      }
    }
  } catch (const RunFailure&) {
    // Left for a later run; a whole-file write empties it before use anyway.
  }
}

// The day marker must be on the disk before the first change to a record
// file. The roster's whole write follows at once, before any such change, and
// its directory sync makes the marker's rename durable too: one sync for both.
void recordDay(RunState& run) {
  writeTextFileWhole(run, std::string(dayMarkerName), {todayText(run)}, RenameDurable::withTheNext);
}

void showClosing(RunState& run) {
  StepLabel::enter(run, stepLabel::closing);
  run.outLine = std::string(26, ' ') + "Files Updated for " + todayText(run);
  showText(run);
}

}  // namespace

std::string wipeNotice(std::size_t count) {
  return "grmaint: no player is left: deleted " + std::to_string(count) +
         (count == 1 ? " file" : " files") + " (*.GRD); the next run starts a new game\n";
}

std::string nextStep(const std::string& directoryName, bool dayRecorded, bool undoKept) {
  const std::string where = "in " + printable(directoryName) + ": ";
  if (undoKept) {
    // The undo first: after a failure in the middle of a season reset, a
    // run again over the half-written game would reset it once more.
    return where +
           "take this night back with grmaint --undo, fix the cause, start grmaint again; if "
           "the undo refuses (the game changed since), fix the cause, remove DATE.GRD and start "
           "grmaint again";
  }
  return where + "fix it, then " + (dayRecorded ? "remove DATE.GRD and " : "") +
         "start grmaint again";
}

std::string checkLine(const std::string& directoryName, const std::string& checkAs,
                      CommandShell shell) {
  return "grmaint: the cause and its fix: grreport --check " +
         (checkAs.empty() ? std::string() : "--as " + shellWord(checkAs, shell) + " ") +
         shellWord(directoryName, shell) + "\n";
}

namespace {

// How far a run got: past the daily guard, so that the history has a line
// of it; past the recording of the day, so that a run again today must
// remove DATE.GRD first.
struct RunProgress {
  bool pastGuard = false;
  bool dayRecorded = false;
};

int runSequence(RunState& run, JournalingPlatform* undo, RunProgress& progress) {
  Platform& platform = run.platform;
  std::unique_ptr<DirectoryLock> lock;
  try {
    startUp(run);
    showBanner(run);
    StepLabel::enter(run, stepLabel::lookupTables);
    buildTables(run.tables);
  } catch (const std::exception&) {
    // Nothing has been written and the trap is not armed.
    return exitFailed;
  }
  try {
    // Two starts at once must not both pass the guard: the second waits here
    // and then finds today's date.
    StepLabel::enter(run, stepLabel::dailyGuard);
    lock = platform.lockGameDirectory(runLockRequest(platform));
  } catch (const RunFailure& failure) {
    if (failure.code() == FailureCode::lockHeld) {
      platform.print("Another run still holds the game; giving up.\n");
    }
    errorTrap(run, failure, run.currentStep);
    return exitFailed;
  }
  if (!dailyGuard(run)) return exitRefused;
  progress.pastGuard = true;

  // From here on every failure that a step does not handle itself ends the
  // run through the error trap.
  try {
    StepLabel::enter(run, stepLabel::recordDay);
    if (undo != nullptr) undo->begin(todayText(run));
    removeStaleReplacements(run);
    recordDay(run);
    progress.dayRecorded = true;
    makeShipRoster(run);
    const bool wroteDefault = readConfig(run);
    StepLabel::enter(run, stepLabel::recordDay);
    if (!wroteDefault && !isSeasonOff(run.seasonLengthText)) {
      checkRollover(run);
    }
    if (playerPass(run) == PassOutcome::gameWiped) {
      // The console says nothing of it; the operator hears of it here.
      platform.printError(wipeNotice(run.wipedFiles));
      return exitDone;
    }
    StepLabel::enter(run, stepLabel::closing);
    run.channel.syncWrittenFiles();
    showClosing(run);
    return exitDone;
  } catch (const RunFailure& failure) {
    // What the run wrote before the failure is kept, and made durable.
    run.channel.abandon();
    try {
      run.channel.syncWrittenFiles();
    } catch (const RunFailure&) {
      // The failure being reported comes first.
    }
    errorTrap(run, failure, run.currentStep);
  } catch (const std::bad_alloc&) {
    errorTrap(run, RunFailure(FailureCode::ioError, "", "", "out of memory"), run.currentStep);
  } catch (const std::exception& failure) {
    errorTrap(run, RunFailure(FailureCode::ioError, "", "", failure.what()), run.currentStep);
  }
  return exitFailed;
}

// The night's line in the history, and for a night that failed or wiped the
// game, whether --undo can take it back.
void noteInHistory(Platform& platform, const RunSummary& summary, int status, bool undoKept,
                   std::chrono::milliseconds started) {
  if (undoKept && status == exitDone && summary.gameWiped) platform.printError(undoHint);
  HistoryEntry entry;
  if (status == exitFailed) {
    entry.outcome = HistoryEntry::Outcome::failed;
    entry.failureCode = summary.failure ? summary.failure->code : 0;
    entry.failureLabel = summary.failure ? labelNumber(summary.failure->label) : 0;
  }
  entry.counts = countsOf(summary);
  entry.undoKept = undoKept;
  entry.ms = static_cast<std::uint64_t>((platform.monotonicTime() - started).count());
  recordInHistory(platform, entry);
}

}  // namespace

LockRequest runLockRequest(Platform& platform) {
  LockRequest request;
  request.use = LockUse::run;
  request.limit = lockWaitLimit;
  request.waiting = [&platform] {
    platform.print("Another run is working on this game; waiting for it (at most 10 minutes).\n");
  };
  return request;
}

int runMaintenance(Platform& platform, RunSummary* summary, bool keepUndo,
                   const std::string& directoryName, bool undoMeasured, const CheckAdvice& advice) {
  const std::chrono::milliseconds started = platform.monotonicTime();
  std::optional<JournalingPlatform> undo;
  if (keepUndo) undo.emplace(platform, JournalingPlatform::defaultRangeBudget, undoMeasured);
  RunState run(undo ? *undo : platform);
  run.summary.wanted = summary != nullptr;
  RunProgress progress;
  const int status = runSequence(run, undo ? &*undo : nullptr, progress);
  if (undo) {
    if (progress.pastGuard) undo->noteCounts(countNumbers(countsOf(run.summary)));
    undo->finish();
  }
  if (run.summary.failure) {
    // Right under the trap's line, so that the mail and the journal that
    // carry the failure carry what to do about it; the undo data is settled
    // by now, so the line offers the undo only where it can work, and only
    // for a night that changed the game (one that failed before it recorded
    // the day changed nothing to take back).
    const bool undoable = progress.dayRecorded && undo && undo->kept();
    try {
      platform.printError(
          "grmaint: " + nextStep(directoryName, progress.dayRecorded, undoable) + "\n" +
          checkLine(directoryName, advice.runUser ? advice.runUser() : std::string(),
                    advice.shell));
    } catch (const std::exception&) {
      // Out of memory for the line: the failure line stands.
    }
  }
  if (progress.pastGuard)
    noteInHistory(platform, run.summary, status, undo && undo->kept(), started);
  if (summary != nullptr) {
    *summary = std::move(run.summary);
    for (const std::string& name : run.channel.filesWritten())
      noteFile(summary->filesWritten, name);
  }
  return status;
}

}  // namespace grmaint
