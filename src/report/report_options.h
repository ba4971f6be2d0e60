// The command line of grreport: [--check] [--as USER] [--date DATE] [--json] [DIR], and
// with --check any number of directories; --html [--public] [-o FILE] [DIR...] for the page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/calendar.h"

namespace grmaint {

// "grreport 2.0.0": the report's version as its title and --version show it.
std::string reportVersionText();

struct ReportOptions {
  enum class Action { report, help, version, usageError };
  Action action = Action::report;
  std::optional<CalendarDate> date;  // nothing: today
  bool json = false;
  bool check = false;                    // the findings only, and an exit status that tells
  bool html = false;                     // the page for a browser
  bool publicPage = false;               // the page without what players must not see
  std::optional<std::string> output;     // the page's file; nothing: standard output
  std::optional<std::string> as;         // foresee access as this user (root only)
  std::vector<std::string> directories;  // as given; none: the current directory
  std::string error;                     // the message for a usage error
};

// Reads the arguments in order; --help and --version act as soon as they are
// met, the first error ends the reading. A date is MM-DD-YYYY or YYYY-MM-DD.
ReportOptions parseReportOptions(const std::vector<std::string>& arguments);

// The text that --help shows.
std::string reportUsage();

}  // namespace grmaint
