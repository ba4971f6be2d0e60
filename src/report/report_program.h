// grreport: shows a game directory and what tonight's maintenance would do
// there, and changes nothing in it.
#pragma once

#include <string>
#include <vector>

#include "report/make_report.h"

namespace grmaint {

// The system of the shipped grreport.
ReportSystem realReportSystem();

struct ReportOutput {
  // 0 report written, 1 no report could be made, 3 not a game directory,
  // 64 bad usage; with --check the findings' CheckStatus (0, 2 or 4) in
  // place of 0.
  int status = 0;
  std::string out;
  std::string err;
};

// The whole program for its arguments (without the program name). The check
// of several games gives one block (with --json one object of an array) for
// each game checked, in the order given, and the highest of their statuses;
// a directory that could not be checked says so on standard error only.
ReportOutput runReport(const std::vector<std::string>& arguments, const ReportSystem& system);

// Writes the program's output and returns its exit status: a report or
// check that could not be written whole (standard output closed, full or
// broken) is exit status 1 with a message on standard error. A report
// interrupted by a signal ends the process as that signal would.
int finishReport(const ReportOutput& output, bool outputClosed);

}  // namespace grmaint
