// The sections of a report that show the game as it is, each built from the
// snapshot of the copy that the report reads. Day counts come from the
// maintenance's own day count, on the report's date.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "report/report_model.h"
#include "text/lookup_tables.h"

namespace grmaint {

struct RunState;
class PreviewPlatform;

std::vector<PlayerLine> playerLines(RunState& run, const GameSnapshot& game);
std::vector<TeamLine> teamLines(const GameSnapshot& game);
GabSummary gabSummary(RunState& run, const GameSnapshot& game);

// The players whose state record holds the holding location, as on `date`.
std::vector<HeldLine> heldLines(const RunState& run, CalendarDate date, const GameSnapshot& game);

// The first day from `from` on whose run a player held since `heldSince` is
// let go: the first day on which the day count of heldSince passes the
// holding limit. Nothing when no such day comes.
std::optional<CalendarDate> releaseDay(const MonthDays& monthDays, CalendarDate from,
                                       std::string_view heldSince);

SeasonView seasonView(RunState& run, const GameSnapshot& game);

GridMap gridMap(const GameSnapshot& game);

// The cell that a location "FFSS" names, when it names one.
std::optional<GridCell> cellOf(std::string_view location);

}  // namespace grmaint
