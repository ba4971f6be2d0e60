// The program's entry and run sequence.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "text/text_helpers.h"

namespace grmaint {

class Platform;
struct LockRequest;
struct RunSummary;

// Exit statuses of a run.
enum ExitStatus : int {
  exitDone = 0,      // closing message shown, or the empty game wiped
  exitFailed = 1,    // ended through the error trap
  exitRefused = 2,   // the daily guard found that the program already ran today
  exitNotAGame = 3,  // the directory holds none of the game's files; nothing was done
  exitUsage = 64,    // bad command line; nothing was done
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
int runMaintenance(Platform& platform, RunSummary* summary = nullptr, bool keepUndo = false,
                   const std::string& directoryName = ".", bool undoMeasured = false,
                   const CheckAdvice& advice = {});

// What to do after a run in `directoryName` failed, one sentence. Where the
// night kept its undo data (`undoKept`), one recovery and its fallback: take
// the night back with grmaint --undo, fix the cause and start again, or
// where the undo refuses, fix the cause, remove DATE.GRD and start again.
// Without undo data: "in DIR: fix it, then start grmaint again", where a run
// again today must remove DATE.GRD first when `dayRecorded` (DATE.GRD holds
// today's date).
std::string nextStep(const std::string& directoryName, bool dayRecorded, bool undoKept);

// The line (with its line end) after the next step: the check that tells the
// cause of a failure in `directoryName`, for the user `checkAs` when the run
// worked as another user than the one who started it ("" when not), its
// words as `shell` takes them.
std::string checkLine(const std::string& directoryName, const std::string& checkAs,
                      CommandShell shell = CommandShell::posix);

// The line (with its line end) for the operator when a run found no player
// left and deleted `count` files.
std::string wipeNotice(std::size_t count);

// The line for the operator after the wipe notice of a night whose undo data
// was kept.
inline constexpr std::string_view undoHint =
    "grmaint: grmaint --undo takes this night back until the next run\n";

}  // namespace grmaint
