#include "report/report_program.h"

#include <cstdio>
#include <new>

#include "platform/real_platform.h"
#include "report/directory_copy.h"
#include "report/game_check.h"
#include "report/json_report.h"
#include "report/report_model.h"
#include "report/report_options.h"
#include "report/text_report.h"
#include "run/command_line.h"

namespace grmaint {
namespace {

ReportOutput usageFailure(const std::string& message) {
  return {2, "", "grreport: " + message + "\nTry 'grreport --help' for more information.\n"};
}

}  // namespace

ReportSystem realReportSystem() {
  return {makeRealPlatform,
          makePrivateDirectory,
          [](const std::string& text) { std::fputs(text.c_str(), stderr); },
          gatherAccessFacts,
          effectiveUser,
          userNamed};
}

int finishReport(const ReportOutput& output, bool outputClosed) {
  // An interrupted report says nothing more: its copies are gone, and the
  // process ends as the signal would have ended it.
  if (const int signal = interruptSignal(); signal != 0) endByInterrupt(signal);
  int status = output.status;
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  const std::string failure = writeStandardOutput(output.out, outputClosed);
  if (!failure.empty()) {
    std::fprintf(stderr, "grreport: cannot write the report: %s\n", failure.c_str());
    if (status == 0) status = 1;
  }
  return status;
}

ReportOutput runReport(const std::vector<std::string>& arguments, const ReportSystem& system) {
  const ReportOptions options = parseReportOptions(arguments);
  switch (options.action) {
    case ReportOptions::Action::help:
      return {0, reportUsage(), ""};
    case ReportOptions::Action::version:
      return {0, reportVersionText() + "\n", ""};
    case ReportOptions::Action::usageError:
      return usageFailure(options.error);
    case ReportOptions::Action::report:
      break;
  }
  try {
    const std::unique_ptr<Platform> source = system.platformFor(options.directory);
    // A game directory as grmaint takes one, so that the report foresees
    // every directory where a run does its work.
    bool game = false;
    try {
      game = holdsGameFiles(*source);
    } catch (const RunFailure& failure) {
      return {1, "", directoryFailureText("grreport", options.directory, failure) + "\n"};
    }
    if (!game) {
      return usageFailure("'" + options.directory + "' is not a game directory (it holds none of " +
                          gameFileNamesText() + ")");
    }
    std::optional<UserIdentity> user;
    if (options.as) {
      const bool root = system.currentUser && system.currentUser().uid == 0;
      if (!root) return usageFailure("option '--as' is for root only");
      user = system.userNamed ? system.userNamed(*options.as) : std::nullopt;
      if (!user) return usageFailure("no user '" + *options.as + "'");
    }
    const DateTime now = source->now();
    const CalendarDate date = options.date.value_or(dateOf(now));
    const Report report = makeReport(system, *source, options.directory, date, now, user);
    if (options.check) {
      return {report.findings.empty() ? 0 : 1,
              options.json ? jsonFindings(report) : findingsText(report.findings), ""};
    }
    return {0, options.json ? jsonReport(report) : textReport(report), ""};
  } catch (const std::bad_alloc&) {
    return {1, "", "grreport: cannot make the report: out of memory\n"};
  } catch (const std::exception& failure) {
    return {1, "", std::string("grreport: cannot make the report: ") + failure.what() + "\n"};
  }
}

}  // namespace grmaint
