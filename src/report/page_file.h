// The page's own file (grreport --html -o FILE): written whole under a
// temporary name beside it and renamed over it, so that a reader never sees
// half a page; never written through a link, and never into a game
// directory that the page reads.
#pragma once

#include <string>
#include <vector>

#include "report/make_report.h"

namespace grmaint {

// Why the page may not be written to `file` for the games in `directories`:
// the file's directory, or one above it, is one of those games ("" when
// none is). Told apart by device and inode, whatever names them.
std::string pageTargetRefusal(const std::string& file, const std::vector<std::string>& directories,
                              const ReportSystem& system);

// Writes `html` to `file`; "" when done, else what went wrong (the
// temporary file removed).
std::string writePageFile(const std::string& file, const std::string& html,
                          const ReportSystem& system);

}  // namespace grmaint
