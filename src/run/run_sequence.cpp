#include "run/run_sequence.h"

#include <new>
#include <optional>
#include <string>

#include "data/clock_text.h"
#include "data/game_files.h"
#include "data/night_account.h"
#include "data/run_state.h"
#include "data/ship_roster.h"
#include "data/step_labels.h"
#include "data/step_scope.h"
#include "data/text_file.h"
#include "platform/platform_wrapper.h"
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
#include "undo/journal_reader.h"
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

std::string dangerousNextStep(const std::string& directoryName) {
  return "in " + printable(directoryName) +
         ": review with grreport; run grmaint by hand to do this night, or fix the clock";
}

std::string reasonTokens(const NightForesight& foresight) {
  std::string tokens;
  for (const NightForesight::Warning& reason : foresight.reasons)
    tokens += (tokens.empty() ? "" : ",") + reason.kind;
  return tokens;
}

std::string nextStep(const std::string& directoryName, bool dayRecorded, bool undoKept,
                     const std::string& fix) {
  const std::string where = "in " + printable(directoryName) + ": ";
  if (undoKept) {
    // The undo first: after a failure in the middle of a season reset, a
    // run again over the half-written game would reset it once more.
    return where +
           "take this night back with grmaint --undo, fix the cause, start grmaint again; if "
           "the undo refuses (the game changed since), fix the cause, remove DATE.GRD and start "
           "grmaint again";
  }
  return where + (fix.empty() ? "fix it" : printable(fix)) + ", then " +
         (dayRecorded ? "remove DATE.GRD and " : "") + "start grmaint again";
}

std::string checkLine(const std::string& directoryName, const std::string& checkAs,
                      CommandShell shell) {
  return "grmaint: the cause and its fix: grreport --check " +
         (checkAs.empty() ? std::string() : "--as " + shellWord(checkAs, shell) + " ") +
         shellWord(directoryName, shell) + "\n";
}

std::string undoStoppedStep(const std::string& directoryName) {
  return "in " + printable(directoryName) +
         ": an undo stopped part-way; fix the bad night's cause, then grmaint --undo finishes it";
}

namespace {

// How far a run got: past the daily guard, so that the history has a line
// of it; past the recording of the day, so that a run again today must
// remove DATE.GRD first.
struct RunProgress {
  bool pastGuard = false;
  bool dayRecorded = false;
  bool undoStopped = false;  // refused: an undo stopped part-way
  // Held to the run's end, its history line included.
  std::unique_ptr<DirectoryLock> lock;
};

// A night refused as dangerous: the console as for the daily guard's
// refusal, each reason and the next step for the operator. Nothing is
// written; DATE.GRD stays, so that the next start meets the same night.
void refuseDangerousNight(RunState& run, const NightForesight& foresight,
                          const std::string& directoryName) {
  run.outLine = std::string(16, ' ') +
                "Tonight's run is refused as dangerous: " + reasonTokens(foresight) + "\n" +
                std::string(29, ' ') + "Maintenance aborted!";
  showText(run);
  std::string lines;
  for (const NightForesight::Warning& reason : foresight.reasons)
    lines += "grmaint: refused (" + reason.kind + "): " + reason.message + "\n";
  run.platform.printError(lines + "grmaint: " + dangerousNextStep(directoryName) + "\n");
}

// The game directory as the run's preview reads it: under the lock the run
// already holds, and by the run's own rule on files with other links.
class UnderTheRunsLock final : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& /*request*/) override {
    return std::make_unique<DirectoryLock>();
  }
  void judgeLinksAs(std::uint32_t /*uid*/, const std::vector<std::uint32_t>& /*groups*/) override {}
};

// Tonight's preview, or nothing, with a line that says so, when it cannot
// be made: a night not foreseen is no reason to refuse it. Without the
// option, where the watch can tell the night's warnings from the night's own
// account and the file system has room to spare, no preview is made: only
// the clock's warnings are told now, and the others once the night is done.
std::optional<NightForesight> foreseeNight(RunState& run, const NightWatch& watch,
                                           std::optional<NightForesight>& accounted) {
  Platform& platform = run.platform;
  try {
    UnderTheRunsLock directory(platform);
    if (!watch.refuse && watch.account.whole() && watch.account.roomToSpare(directory)) {
      accounted.emplace().warnings = watch.account.clock(directory, run.lastRunDate);
      return std::nullopt;
    }
    return watch.foresee(directory);
  } catch (const std::exception& failure) {
    try {
      platform.printError(std::string("grmaint: cannot foresee tonight's run (") + failure.what() +
                          "); it goes ahead unforeseen\n");
    } catch (const std::exception&) {
      // Out of memory for the line.
    }
  }
  return std::nullopt;
}

int runSequence(RunState& run, JournalingPlatform* undo, RunProgress& progress,
                const NightWatch* watch, std::optional<NightForesight>& foresight,
                std::optional<NightForesight>& accounted, const std::string& directoryName) {
  Platform& platform = run.platform;
  std::unique_ptr<DirectoryLock>& lock = progress.lock;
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
    // A game half taken back is no game to run a night on: only --undo,
    // which the operator starts once the bad night's cause is fixed,
    // finishes it.
    if (undoStoppedPartWay(platform)) {
      progress.undoStopped = true;
      throw RunFailure(FailureCode::undoStopped,
                       "an undo stopped part-way: the game is between last night and the night "
                       "before",
                       "", std::string(undoJournalName), "an undo stopped part-way");
    }
  } catch (const RunFailure& failure) {
    if (failure.code() == FailureCode::lockHeld) {
      platform.print("Another run still holds the game; giving up.\n");
    }
    errorTrap(run, failure, run.currentStep);
    return exitFailed;
  }
  if (!dailyGuard(run)) return exitRefused;
  progress.pastGuard = true;
  if (watch != nullptr) foresight = foreseeNight(run, *watch, accounted);
  if (foresight && watch->refuse && !foresight->reasons.empty()) {
    try {
      refuseDangerousNight(run, *foresight, directoryName);
    } catch (const std::exception&) {
      // The refusal stands without its words.
    }
    return exitDangerous;
  }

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
                   bool lockSwapped, std::chrono::milliseconds started,
                   const NightForesight* foresight) {
  const bool warned = foresight != nullptr && !foresight->warnings.empty();
  if (undoKept && status == exitDone && (summary.gameWiped || warned))
    platform.printError(undoHint);
  HistoryEntry entry;
  entry.counts = countsOf(summary);
  if (status == exitFailed) {
    entry.outcome = HistoryEntry::Outcome::failed;
    entry.failureCode = summary.failure ? summary.failure->code : 0;
    entry.failureLabel = summary.failure ? labelNumber(summary.failure->label) : 0;
  } else if (status == exitDangerous && foresight != nullptr) {
    entry.outcome = HistoryEntry::Outcome::refused;
    entry.refusedReasons = reasonTokens(*foresight);
    entry.counts.playersBefore = foresight->playersInUse;
    entry.counts.playersAfter = foresight->playersInUse;
  }
  entry.undoKept = undoKept;
  entry.lockSwapped = lockSwapped;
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
                   const std::string& directoryName, bool undoMeasured, const CheckAdvice& advice,
                   const NightWatch* watch) {
  const std::chrono::milliseconds started = platform.monotonicTime();
  std::optional<JournalingPlatform> undo;
  if (keepUndo) undo.emplace(platform, JournalingPlatform::defaultRangeBudget, undoMeasured);
  RunState run(undo ? *undo : platform);
  run.summary.wanted = summary != nullptr;
  RunProgress progress;
  std::optional<NightForesight> foreseen;
  std::optional<NightForesight> accounted;
  const int status = runSequence(run, undo ? &*undo : nullptr, progress, watch, foreseen, accounted,
                                 directoryName);
  // Under the undo data's platform: the count is no part of the night.
  if (progress.pastGuard) settlePlayerCounts(run.summary, platform);
  if (accounted) {
    // In the preview's order: the removals' warnings before the clock's.
    try {
      NightAccountWatch::Warnings warnings = watch->account.removals(run.summary);
      warnings.insert(warnings.end(), accounted->warnings.begin(), accounted->warnings.end());
      accounted->warnings = std::move(warnings);
    } catch (const std::exception&) {
      // Out of memory for the lines: the clock's warnings stand.
    }
    foreseen = std::move(accounted);
  }
  const NightForesight* foresight = foreseen ? &*foreseen : nullptr;
  // Another file renamed over a lock's name while the run held it: another
  // writer may have worked on the game beside this one. The night's
  // outcome stands; the operator hears of it.
  const bool swapped = progress.lock && !progress.lock->stillHeld();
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
      platform.printError("grmaint: " +
                          (progress.undoStopped ? undoStoppedStep(directoryName)
                                                : nextStep(directoryName, progress.dayRecorded,
                                                           undoable, run.summary.failure->fix)) +
                          "\n" +
                          checkLine(directoryName,
                                    advice.runUser ? advice.runUser() : std::string(),
                                    advice.shell));
    } catch (const std::exception&) {
      // Out of memory for the line: the failure line stands.
    }
  }
  if (swapped) platform.printError(lockSwapNotice);
  if (foresight != nullptr && progress.pastGuard && status != exitDangerous) {
    // After the night's work (and a failure's lines), what was foreseen of
    // it: cron mails it and the journal keeps it, whatever the night's status.
    try {
      std::string lines;
      for (const NightForesight::Warning& warning : foresight->warnings)
        lines += "grmaint: warning (" + warning.kind + "): " + warning.message + "\n";
      if (!lines.empty()) platform.printError(lines);
    } catch (const std::exception&) {
      // Out of memory for the lines: the night is done as it is.
    }
  }
  if (progress.pastGuard || progress.undoStopped)
    noteInHistory(platform, run.summary, status, undo && undo->kept(), swapped, started, foresight);
  if (summary != nullptr) {
    *summary = std::move(run.summary);
    for (const std::string& name : run.channel.filesWritten())
      noteFile(summary->filesWritten, name);
  }
  return status;
}

}  // namespace grmaint
