// Taking the game back to what it was before the last maintenance run (of
// its day, the first one), from the undo data that the runs kept.
#pragma once

#include "platform/platform.h"
#include "undo/undo_plan.h"

namespace grmaint {

// Carries out a ready plan: the journal notes the start and the end of the
// restore, so that one stopped part-way is finished by the next --undo.
// Throws RunFailure when a file cannot be written back.
// `changed`, when given, is told whether a game file was changed before a
// failure.
void carryOutUndo(Platform& platform, const UndoPlan& plan, bool* changed = nullptr);

}  // namespace grmaint
