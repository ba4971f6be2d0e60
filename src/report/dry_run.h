// grmaint --dry-run: the "tonight" section of the report on the game
// directory, made by the same preview that grreport shows.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "report/make_report.h"

namespace grmaint {

// Makes tonight's preview of `source`'s directory, as on `source`'s clock,
// and hands it to `show`; returns 0, or 1 when `show` could not write it or,
// with a line on standard error, when the preview could not be made.
int dryRunPreview(const ReportSystem& system, Platform& source, const std::string& directory,
                  const std::function<bool(std::string_view)>& show);

}  // namespace grmaint
