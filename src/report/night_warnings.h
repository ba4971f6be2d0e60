// The dangerous nights foreseen: a run that would remove half the players or
// more or wipe the game, a clock that seems wrong against the last run's day,
// and a file system without room for what the run writes (an error) or for
// it with its undo data (a warning).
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

// The fewest players whose removal, half of them or more, refuses a night
// as dangerous: one of two players gone is an ordinary night of a small game.
inline constexpr std::size_t leastMassRemoval = 3;

// How many days the wall clock was set forward (or, negative, back) since
// the last night that the history's lines show worked (neither refused nor
// undone), when the machine has not started again since (its boot id is the
// line's) and the clock moved more than a day further than the machine has
// been up; nothing where it did not or that is not known.
std::optional<long> clockMovedWithinBoot(const Report& report);

// The warnings on the report's tonight, its dates and free space, and the
// error of a night that cannot fit on the disk.
void addNightWarnings(std::vector<Finding>& findings, const Report& report);

// The night warnings that make a night refused under --refuse-dangerous: a
// wipe, a removal of half the players or more and at least
// leastMassRemoval, a clock before the last run, and a clock that jumped
// within one boot. A gap across a restart of the machine is no reason.
std::vector<Finding> dangerousReasons(const Report& report);

// What the operator does about tonight, the sentence that the run's failure
// or its refusal as dangerous gives: for a night that fails, the failure's
// next step; for one with a reason to refuse it, the refusal's; nothing for
// any other night.
std::optional<std::string> tonightNextStep(const Report& report);

}  // namespace grmaint
