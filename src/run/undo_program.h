// `grmaint --undo` and `grmaint --undo --dry-run`: the night taken back,
// or the plan shown, under the game's lock.
#pragma once

#include <functional>
#include <string_view>

#include "platform/platform.h"

namespace grmaint {

// `grmaint --undo` (with `dryRun`, `--undo --dry-run`): takes `lock`
// (for a dry run as a report would, never making the lock file) and returns
// the exit status: 0 restored (or, dry, it would be), 1 the undo failed
// part-way after it changed a game file, 2 refused or failed with nothing
// changed.
int undoProgram(Platform& platform, bool dryRun, const LockRequest& lock,
                const std::function<bool(std::string_view)>& show);

}  // namespace grmaint
