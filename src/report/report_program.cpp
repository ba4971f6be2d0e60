#include "report/report_program.h"

#include <new>

#include "report/directory_copy.h"
#include "report/json_report.h"
#include "report/report_options.h"
#include "report/text_report.h"
#include "run/real_platform.h"

namespace grmaint {
namespace {

ReportOutput usageFailure(const std::string& message) {
  return {2, "", "grreport: " + message + "\nTry 'grreport --help' for more information.\n"};
}

}  // namespace

ReportSystem realReportSystem() {
  return {makeRealPlatform, makePrivateDirectory, removePrivateDirectory};
}

ReportOutput runReport(const std::vector<std::string>& arguments, const ReportSystem& system) {
  const ReportOptions options = parseReportOptions(arguments);
  switch (options.action) {
    case ReportOptions::Action::help:
      return {0, reportUsage(), ""};
    case ReportOptions::Action::version:
      return {0, std::string(reportVersionText) + "\n", ""};
    case ReportOptions::Action::usageError:
      return usageFailure(options.error);
    case ReportOptions::Action::report:
      break;
  }
  try {
    const std::unique_ptr<Platform> source = system.platformFor(options.directory);
    if (!isGameDirectory(*source)) {
      return usageFailure("'" + options.directory +
                          "' is not a game directory (it holds none of SAILORS.GRD, GREEF.GRD, "
                          "DATE.GRD, GRMAINT.CFG)");
    }
    const DateTime now = source->now();
    const CalendarDate date = options.date.value_or(dateOf(now));
    const Report report = makeReport(system, *source, options.directory, date, now);
    return {0, options.json ? jsonReport(report) : textReport(report), ""};
  } catch (const std::bad_alloc&) {
    return {1, "", "grreport: cannot make the report: out of memory\n"};
  } catch (const std::exception& failure) {
    return {1, "", std::string("grreport: cannot make the report: ") + failure.what() + "\n"};
  }
}

}  // namespace grmaint
