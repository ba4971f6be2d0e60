// grmaint --dry-run: the "tonight" section of the report on the game
// directory, made by the same preview that grreport shows.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "report/make_report.h"
#include "run/run_sequence.h"

namespace grmaint {

// The exit statuses of a dry run beside those it shares with a run (3 not a
// game directory, 64 bad usage): what tonight's run would do, so that
// `grmaint -n && grmaint` goes ahead only on a night that ends normally
// without a warning.
enum DryRunStatus : int {
  dryRunDone = 0,              // would end normally (or wipe the empty game) with no warning
  dryRunNotMade = 1,           // the preview could not be made or written
  dryRunRefused = 2,           // would be refused: already run today
  dryRunFails = 4,             // would fail through the error trap
  dryRunWarned = 5,            // would end normally with a night warning (a wipe, a mass
                               // removal, a suspect clock, low space)
  dryRunRefusedDangerous = 6,  // with --refuse-dangerous: would be refused as dangerous
};

// The status for the preview in `report`. Only the night warnings make a
// normal night 5, and a night that cannot fit on the disk 4: the other
// findings are about the game, not tonight. With `refuseDangerous`, a night
// with a reason to refuse it is 6, even one that would fail.
DryRunStatus dryRunStatus(const Report& report, bool refuseDangerous = false);

// Makes tonight's preview of `source`'s directory, as on `source`'s clock,
// and hands it to `show`; returns its dryRunStatus, or 1 when `show` could
// not write it or, with a line on standard error, when the preview could not
// be made.
int dryRunPreview(const ReportSystem& system, Platform& source, const std::string& directory,
                  const std::function<bool(std::string_view)>& show, bool refuseDangerous = false);

// What tonight's preview of `source`'s directory foresees of the night, for
// the run that follows; throws what stops the preview.
NightForesight foreseeNight(const ReportSystem& system, Platform& source,
                            const std::string& directory);

// The night's warnings from its own account, for a run without
// --refuse-dangerous: the same lines as tonight's preview of `directory`
// gives, without the preview. The clock's come from the game's history and
// the machine's start; the removals' from the run's summary; and the room is
// to spare where the file system has, beyond the margin, four times the
// bytes of the directory's files and a few MiB more: more than any night of
// the game writes with its undo data, so that no space warning can arise.
NightAccountWatch accountWatch(const ReportSystem& system, const std::string& directory);

}  // namespace grmaint
