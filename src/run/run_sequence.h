// The program's entry and run sequence.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_helpers.h"

namespace grmaint {

class Platform;
struct LockRequest;
struct RunSummary;

// Exit statuses of a run.
enum ExitStatus : int {
  exitDone = 0,       // closing message shown, or the empty game wiped
  exitFailed = 1,     // ended through the error trap
  exitRefused = 2,    // the daily guard found that the program already ran today
  exitNotAGame = 3,   // the directory holds none of the game's files; nothing was done
  exitDangerous = 6,  // refused as dangerous (--refuse-dangerous); only the history written
  exitUsage = 64,     // bad command line; nothing was done
};

inline constexpr std::string_view refuseDangerousOption = "--refuse-dangerous";

// What the preview of tonight foresees of a night, made before its run: the
// night's warnings, and among them the reasons that refuse it as dangerous.
struct NightForesight {
  struct Warning {
    std::string kind;  // the finding's kind, a stable token
    std::string message;
  };
  std::vector<Warning> warnings;
  std::vector<Warning> reasons;
  std::uint64_t playersInUse = 0;  // what a refused night's history line counts
};

// How a run looks ahead at its night: `foresee` makes tonight's preview of
// the game directory it is handed (under the run's lock, which it must not
// take again) and throws what stops it; with `refuse` (--refuse-dangerous) a
// night with a reason is refused.
// Without `refuse`, the night's warnings are told from its own account
// instead, where `account` is whole: `clock` before the night's work, from
// the day of the last run as the daily guard read it ("" when none), the
// history and the machine's start; `removals` after it, from the run's
// summary; and the preview is made only where `roomToSpare` cannot tell that
// no night of the game could be short of room.
struct NightAccountWatch {
  using Warnings = std::vector<NightForesight::Warning>;
  std::function<Warnings(Platform& directory, const std::string& lastRun)> clock;
  std::function<Warnings(const RunSummary& summary)> removals;
  std::function<bool(Platform& directory)> roomToSpare;
  bool whole() const { return clock && removals && roomToSpare; }
};
struct NightWatch {
  std::function<NightForesight(Platform& directory)> foresee;
  bool refuse = false;
  NightAccountWatch account;
};

// How long a run waits for another process that holds the game's lock. A run
// takes well under a second even on the largest games, so a holder that is
// still there after ten minutes is stuck or hostile; ten minutes also leaves
// the run, and its failure record, well inside the night it was meant for,
// and inside the scheduler's own start timeout.
inline constexpr std::chrono::minutes lockWaitLimit{10};

// The lock as a run takes it: waiting at most lockWaitLimit, and saying once
// on the console that it waits.
LockRequest runLockRequest(Platform& platform);

// Runs the whole maintenance sequence once and returns its exit status; fills
// `summary`, when given, with what the run did. With `keepUndo`, as the
// program runs it, the run keeps the night's undo data (GRMAINT.UND) from
// the recording of the day on; without, it keeps none. With `undoMeasured`
// too, as a preview runs it, the undo data is only measured (see
// JournalingPlatform). A run that gets past the daily guard appends its line
// to the history (GRMAINT.LOG), timed by the platform's monotonic clock. A
// run that ends through the error trap follows the trap's line on standard
// error with its line "grmaint: " and its nextStep for `directoryName`, the
// game directory as the operator knows it (its absolute path), and a line
// with the check that tells the cause (checkLine), as `advice` has it.
struct CheckAdvice {
  // When given, names the user the run worked as where root's check would
  // judge as another (root taking on the game's owner, a user running a
  // game it does not own), for the check to judge as.
  std::function<std::string()> runUser;
  // Where the operator types the check.
  CommandShell shell = CommandShell::posix;
};
// With a `watch`, the run foresees its night once past the lock and the
// daily guard, and says on standard error, after the night's work, each
// warning it foresaw, and the undo hint where the undo data was kept; with
// the watch's `refuse` and a reason, the night is refused before any change:
// the console says so, each reason and the next step go to standard error,
// the history takes its `refused:` line, and the status is exitDangerous. A
// night that cannot be foreseen goes ahead, with a line that says so.
// Without `refuse`, the warnings are those of the watch's `account` where it
// can tell them, and no preview is made.
int runMaintenance(Platform& platform, RunSummary* summary = nullptr, bool keepUndo = false,
                   const std::string& directoryName = ".", bool undoMeasured = false,
                   const CheckAdvice& advice = {}, const NightWatch* watch = nullptr);

// What to do after a run in `directoryName` failed, one sentence. Where the
// night kept its undo data (`undoKept`), one recovery and its fallback: take
// the night back with grmaint --undo, fix the cause and start again, or
// where the undo refuses, fix the cause, remove DATE.GRD and start again.
// Without undo data: "in DIR: fix it, then start grmaint again", or with the
// failure's `fix` in place of "fix it" ("in DIR: chmod o= GRMAINT.WLK, then
// start grmaint again"), where a run again today must remove DATE.GRD first
// when `dayRecorded` (DATE.GRD holds today's date).
std::string nextStep(const std::string& directoryName, bool dayRecorded, bool undoKept,
                     const std::string& fix = "");

// The line (with its line end) after the next step: the check that tells the
// cause of a failure in `directoryName`, for the user `checkAs` when the run
// worked as another user than the one who started it ("" when not), its
// words as `shell` takes them.
std::string checkLine(const std::string& directoryName, const std::string& checkAs,
                      CommandShell shell = CommandShell::posix);
// The next step after a run refused because an undo stopped part-way.
std::string undoStoppedStep(const std::string& directoryName);

// What to do about a night refused as dangerous in `directoryName`, one
// sentence: "in DIR: review with grreport; run grmaint by hand to do this
// night, or fix the clock".
std::string dangerousNextStep(const std::string& directoryName);

// The reasons' tokens of a refused night, ',' between them, as its history
// line and its console give them.
std::string reasonTokens(const NightForesight& foresight);

// The line for the operator when a lock's name led to another file at the
// run's end than the one it held.
inline constexpr std::string_view lockSwapNotice =
    "grmaint: GRMAINT.WLK or GRMAINT.LCK was replaced by another file while this run held it: "
    "another run may have worked on the game at the same time; see that no other grmaint is "
    "running, then run grreport --check\n";

// The line (with its line end) for the operator when a run found no player
// left and deleted `count` files.
std::string wipeNotice(std::size_t count);

// The line for the operator after the wipe notice of a night whose undo data
// was kept.
inline constexpr std::string_view undoHint =
    "grmaint: grmaint --undo takes this night back until the next run\n";

}  // namespace grmaint
