// The report as text for a terminal: aligned tables, every line at most 80
// characters, bytes that are not printable shown as '?'.
#pragma once

#include <string>

#include "report/report_model.h"

namespace grmaint {

std::string textReport(const Report& report);

// The section on tonight's run alone, as grmaint --dry-run shows it.
std::string tonightText(const Report& report);

}  // namespace grmaint
