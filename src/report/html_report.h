// The report as one self-contained HTML page for a browser: the reef drawn,
// the nights plotted, last night, tonight and the check, for one game or a
// section for each of several. Made from the same report as the text and
// JSON forms; nothing in it comes from elsewhere (no script, font, image or
// style sheet: inline SVG and CSS only, under a content security policy that
// allows nothing more).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/html_sections.h"
#include "report/report_model.h"

namespace grmaint {

// The policy the page carries.
inline constexpr std::string_view pageSecurityPolicy =
    "default-src 'none'; style-src 'unsafe-inline'";

// One game of the page: its report, or why none could be made.
struct PageGame {
  std::string directory;         // as given
  std::optional<Report> report;  // nothing: the game could not be read
  int status = 0;                // as --check gives it (or 1 or 3 when no report)
  std::string failure;           // the message when no report, without the program's name
};

std::string htmlPage(const std::vector<PageGame>& games, const PageOptions& options);

// The text of a status as --check gives it, for the page's summary.
std::string checkStatusText(int status);

}  // namespace grmaint
