// The sections of a report that show the game as it is, each built from the
// snapshot of the copy that the report reads. Day counts come from the
// maintenance's own daysSince on the platform's date.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "report/report_model.h"

namespace grmaint {

struct RunState;
class PreviewPlatform;

std::vector<PlayerLine> playerLines(RunState& run, const GameSnapshot& game);
std::vector<TeamLine> teamLines(const GameSnapshot& game);
GabSummary gabSummary(RunState& run, const GameSnapshot& game);

// The players whose state record holds the holding location.
std::vector<HeldLine> heldLines(RunState& run, PreviewPlatform& clock, const GameSnapshot& game);

// The first day from the clock's date on whose run a player held since
// `heldSince` is let go: the first day on which daysSince(heldSince) > 1.
// Nothing when no such day comes. The clock's date is given back after.
std::optional<CalendarDate> releaseDay(RunState& run, PreviewPlatform& clock,
                                       std::string_view heldSince);

SeasonView seasonView(RunState& run, const GameSnapshot& game);

GridMap gridMap(const GameSnapshot& game);

// The cell that a location "FFSS" names, when it names one.
std::optional<GridCell> cellOf(std::string_view location);

}  // namespace grmaint
