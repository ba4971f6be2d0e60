// The check: everything that would make tonight's run fail, or that is wrong
// with the game as it stands, one finding each, the most serious first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/access_model.h"
#include "report/calendar.h"
#include "report/game_snapshot.h"
#include "report/report_model.h"

namespace grmaint {

// What in the game makes tonight's failure happen, in the game's own terms
// (which player, record, field and value), from the snapshot before the run
// and the access model's first refusal; "" when the game shows no cause.
std::string failureCause(const GameSnapshot& game, const TonightView& tonight,
                         const std::optional<Denial>& refused);

// The findings on a report made of `game`, with the access facts of the
// directory when the system has them and what tonight's run asked of it
// (its preview's accesses).
std::vector<Finding> checkGame(const Report& report, const GameSnapshot& game,
                               const std::optional<AccessFacts>& facts, const AccessesAsked* asked);

// One line per finding: "error FILE: message".
std::string findingsText(const std::vector<Finding>& findings);

}  // namespace grmaint
