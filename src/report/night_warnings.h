// The dangerous nights foreseen: a run that would remove half the players or
// more or wipe the game, a clock that seems wrong against the last run's day,
// and a file system without room for what the run writes with its undo data.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "report/report_model.h"

namespace grmaint {

struct Report;

// Room the free-space warning asks beyond what tonight's run writes: its
// error record, its history line and the file system's own bookkeeping take
// far less.
inline constexpr std::uint64_t spaceMargin = 1024 * 1024;

// The most days between two runs that raise no warning: a night missed by a
// host that was down.
inline constexpr long quietGapDays = 2;

// The report's date less the day of the last run (DATE.GRD), when both are
// days of the calendar; negative when the last run is later.
std::optional<long> daysSinceLastRun(const Report& report);

// The warnings on the report's tonight, its dates and free space.
void addNightWarnings(std::vector<Finding>& findings, const Report& report);

}  // namespace grmaint
