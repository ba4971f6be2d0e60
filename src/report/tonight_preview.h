// Tonight's run, seen in advance: the maintenance itself runs on the preview
// copy, and the copy before and after the run tells what it did.
#pragma once

#include "report/game_snapshot.h"
#include "report/preview_platform.h"
#include "report/report_model.h"

namespace grmaint {

// Runs the maintenance on the copy that `preview` reaches, which holds the
// same files as the one `before` was read from, and compares.
TonightView previewTonight(PreviewPlatform& preview, const GameSnapshot& before);

// What a run did, from the copy before and after it and the operations that
// it made (in order).
TonightView compareRun(const GameSnapshot& before, const GameSnapshot& after,
                       const std::vector<CopyOperationRecord>& operations, int exitStatus);

}  // namespace grmaint
