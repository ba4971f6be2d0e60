// grmaint --dry-run: the "tonight" section of the report on the game
// directory, made by the same preview that grreport shows.
#pragma once

#include <string>

#include "report/report_program.h"
#include "run/command_line.h"

namespace grmaint {

// Writes tonight's preview of `source`'s directory, as on `source`'s clock,
// through `source`'s console; returns 0, or 1 with a line on standard error
// when the preview could not be made.
int dryRunPreview(const ReportSystem& system, Platform& source, const std::string& directory);

// The system of the shipped grmaint: the current directory, the real
// preview, and "/?" on Windows.
MaintenanceSystem realMaintenanceSystem();

}  // namespace grmaint
