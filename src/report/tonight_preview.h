// Tonight's run, seen in advance: the maintenance itself runs on the preview
// copy, and the copy before and after the run tells what it did.
#pragma once

#include "data/run_summary.h"

#include <optional>
#include <string_view>
#include <utility>

#include "report/game_snapshot.h"
#include "report/preview_platform.h"
#include "report/report_model.h"

namespace grmaint {

class AccessModel;

// Runs the maintenance on the copy that `preview` reaches, which holds the
// same files as the one `before` was read from, and compares. With `access`,
// the run may do only what the game directory would let it.
TonightView previewTonight(PreviewPlatform& preview, const GameSnapshot& before,
                           AccessModel* access);

// What a run did, from the copy before and after it, the operations that it
// made (in order) and its own summary.
TonightView compareRun(const GameSnapshot& before, const GameSnapshot& after,
                       const std::vector<OperationRecord>& operations, int exitStatus,
                       const RunSummary& summary);

}  // namespace grmaint
