/*
 * Takes an undo from the game's lock to an exit status. A plan is made under the lock, then either
 * shown as text, for a dry run, or carried out; a finished undo ends with a history entry and a
 * summary. The plan's verdict steers this: with anything but ready, no undo is begun. A failure is
 * judged by whether a change had been reported before it, which decides between refusing with
 * status 2 and asking for a second run with status 1.
 */
#include "run/undo_program.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "data/game_files.h"
#include "text/text_helpers.h"
#include "undo/history_log.h"
#include "undo/undo_plan.h"
#include "undo/undo_restore.h"

namespace grmaint {
namespace {

using Verdict = UndoPlan::Verdict;

// "1 Ann, 3 Cy", "none", or why they are not known.
std::string namesText(const NamedRecords& back) {
  if (!back.known) return "not known (the undo data or SAILORS.GRD cannot be read)";
  if (back.total == 0) return "none";
  std::string text;
  for (const NamedNumber& player : back.named) {
    if (!text.empty()) text += ", ";
    text += std::to_string(player.number) + " " + printable(player.name);
  }
  // The list of names can be shorter than the total: with 5 players in total and 3 named, the text
  // ends in " and 2 more".
  if (back.total > back.named.size())
    text += " and " + std::to_string(back.total - back.named.size()) + " more";
  return text;
}

// What --undo --dry-run shows.
std::string undoPlanText(const UndoPlan& plan) {
  std::string text;
  if (plan.verdict != Verdict::ready) {
    text = "grmaint --undo would refuse: " + plan.why + "\n";
  } else {
    text = "grmaint --undo would take back the run of " + plan.date +
           (plan.resuming ? " (finishing an undo that stopped part-way)" : "") + ":\n";
  }
  // A plan refused because of changes still lists its files, so that the operator sees what stands
  // in the way. For other refusals the reason is all that is shown.
  if (plan.verdict == Verdict::ready || plan.verdict == Verdict::changed) {
    text += "  restore   " + listedNames(plan.restored) + "\n";
    text += "  remove    " + listedNames(plan.removed) + "\n";
    text += "  put back  " + listedNames(plan.putBack) + "\n";
    if (plan.resuming)
      text += "  changed since the undo stopped: " + listedNames(plan.changed) + "\n";
    else
      text += "  changed since the run: " +
              (plan.checked ? listedNames(plan.changed)
                            : std::string("not known (the run did not end)")) +
              "\n";
    if (!plan.changedBetweenRuns.empty())
      text += "  changed between the day's runs: " + listedNames(plan.changedBetweenRuns) + "\n";
    text += "  players brought back: " + namesText(plan.names.playersBack) + "\n";
  }
  return text;
}

}  // namespace

int undoProgram(Platform& platform, bool dryRun, const LockRequest& lock,
                const std::function<bool(std::string_view)>& show) {
  const std::chrono::milliseconds started = platform.monotonicTime();
  // Declared outside the try blocks so that the lock outlives the planning and is held through the
  // undo and its history entry. It stays null in a dry run that was denied the lock file.
  std::unique_ptr<DirectoryLock> held;
  UndoPlan plan;
  try {
    try {
      held = platform.lockGameDirectory(lock);
    } catch (const RunFailure& failure) {
      // A reader who may not open the lock file looks without the lock: it
      // changes nothing.
      if (!dryRun || failure.code() != FailureCode::permissionDenied ||
          failure.file() != gameLockFileName)
        throw;
    }
    // A failure here is caught together with one from taking the lock: both come before any
    // change, so both end in status 2.
    plan = planUndo(platform);
  } catch (const RunFailure& failure) {
    platform.printError("grmaint: cannot read the undo data: " + printable(failure.what()) +
                        "; nothing was changed\n");
    return 2;
  }
  if (dryRun) {
    if (!show(undoPlanText(plan))) return 1;
    return plan.verdict == Verdict::ready ? 0 : 2;
  }
  if (plan.verdict != Verdict::ready) {
    platform.printError("grmaint: --undo refused: " + plan.why + "; nothing was changed\n");
    return 2;
  }
  // Set through the pointer while the undo works. It has to live outside the try block, because
  // the handler reads it to tell a refusal from an undo left half done.
  bool changed = false;
  try {
    carryOutUndo(platform, plan, &changed);
  } catch (const RunFailure& failure) {
    if (!changed) {
      platform.printError("grmaint: --undo refused: " + printable(failure.what()) +
                          "; nothing was changed\n");
      return 2;
    }
    platform.printError("grmaint: --undo failed part-way: " + printable(failure.what()) +
                        "; run grmaint --undo again to finish it\n");
    return 1;
  }
  HistoryEntry entry;
  entry.outcome = HistoryEntry::Outcome::undone;
  entry.counts = plan.takenBack;
  // Another file renamed over a lock's name meanwhile: the undo stands, the
  // operator hears of it.
  entry.lockSwapped = held && !held->stillHeld();
  if (entry.lockSwapped)
    platform.printError(
        "grmaint: GRMAINT.WLK or GRMAINT.LCK was replaced by another file while --undo held "
        "it: another run may have worked on the game at the same time\n");
  // Measured on the monotonic clock, so that setting the system clock meanwhile does not distort
  // the duration.
  entry.ms = static_cast<std::uint64_t>((platform.monotonicTime() - started).count());
  recordInHistory(platform, entry);
  // The result of show is not looked at: the undo is already done, so the status stays 0 even if
  // the summary cannot be shown.
  show("Took back the run of " + plan.date + ": restored " + listedNames(plan.restored) +
       "; removed " + listedNames(plan.removed) + "; put back " + listedNames(plan.putBack) +
       ".\nThe next run does that night again unless its cause (the clock, GRMAINT.CFG) is "
       "fixed first; grreport --check tells what tonight's run would do.\n");
  return 0;
}

}  // namespace grmaint
