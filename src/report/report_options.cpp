/*
 * Turns the argument list of grreport into one ReportOptions value, or into a value whose action
 * tells the caller to print help, the version or a usage error. A single loop reads the arguments
 * from left to right and may end early. Only when it reaches the end are the options tested
 * against each other, so their order on the command line does not matter for those tests. Nothing
 * here prints or looks at the disk: runReport acts on the result, and also tests there whether
 * --as is allowed.
 */
#include "report/report_options.h"

#include "platform/version.h"
#include "run/command_line.h"

namespace grmaint {

std::string reportVersionText() { return "grreport " + std::string(projectVersion); }
namespace {

// Starts from fresh options, so whatever was read before the error is dropped and only the action
// and the message reach the caller.
ReportOptions usageError(std::string message) {
  ReportOptions options;
  options.action = ReportOptions::Action::usageError;
  options.error = std::move(message);
  return options;
}

// The second form is tried only when the first gives nothing. The result goes straight into
// options.date, so a later --date replaces an earlier one.
bool readDate(ReportOptions& options, const std::string& text) {
  options.date = parseCalendarDate(text);
  if (!options.date) options.date = parseIsoCalendarDate(text);
  return options.date.has_value();
}

std::string badDate(const std::string& text) {
  return "malformed date '" + shownArgument(text) +
         "': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a day of that month";
}

}  // namespace

ReportOptions parseReportOptions(const std::vector<std::string>& arguments) {
  ReportOptions options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument are too short to be options and count as directories.
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (isOption && argument == "--") {
      // The "--" itself is dropped; a second one is no longer an option and is kept as a
      // directory.
      optionsEnded = true;
    } else if (isOption && (argument == "--help" || argument == "-h")) {
      // Returning here skips the tests after the loop, so "--json --html --help" still shows the
      // help, while an unknown option before --help is reported first.
      options.action = ReportOptions::Action::help;
      return options;
    } else if (isOption && (argument == "--version" || argument == "-V")) {
      options.action = ReportOptions::Action::version;
      return options;
    } else if (isOption && argument == "--json") {
      options.json = true;
    } else if (isOption && argument == "--html") {
      options.html = true;
    } else if (isOption && argument == "--public") {
      options.publicPage = true;
    } else if (isOption && (argument == "-o" || argument == "--output")) {
      if (i + 1 == arguments.size()) return usageError("option '" + argument + "' needs a file");
      // The next argument is taken whatever it looks like: "-o --json" names a file "--json" and
      // does not ask for JSON.
      options.output = arguments[++i];
    } else if (isOption && argument.rfind("--output=", 0) == 0) {
      // 9 is the length of "--output=", so "--output=a.html" gives "a.html". With nothing after
      // the sign the value is set but empty, which the test after the loop refuses.
      options.output = argument.substr(9);
    } else if (isOption && argument == "--check") {
      options.check = true;
    } else if (isOption && argument == "--as") {
      if (i + 1 == arguments.size()) return usageError("option '--as' needs a user name");
      options.as = arguments[++i];
    } else if (isOption && argument.rfind("--as=", 0) == 0) {
      options.as = argument.substr(5);
    } else if (isOption && argument == "--date") {
      if (i + 1 == arguments.size()) {
        return usageError("option '--date' needs a date MM-DD-YYYY or YYYY-MM-DD");
      }
      const std::string& text = arguments[++i];
      if (!readDate(options, text)) return usageError(badDate(text));
    } else if (isOption && argument.rfind("--date=", 0) == 0) {
      const std::string text = argument.substr(7);
      if (!readDate(options, text)) return usageError(badDate(text));
    } else if (isOption) {
      // Joined short forms such as "-ofile" end here too, since "-o" is matched only as a whole
      // argument.
      return usageError("unknown option '" + shownArgument(argument) + "'");
    } else {
      options.directories.push_back(argument);
    }
  }
  // With both --json and --check beside --html, the message names --json only.
  if (options.html && (options.json || options.check)) {
    return usageError(std::string("options '--html' and '") +
                      (options.json ? "--json" : "--check") + "' do not go together");
  }
  if (!options.html && (options.publicPage || options.output)) {
    return usageError(std::string("option '") + (options.publicPage ? "--public" : "-o") +
                      "' is for --html only");
  }
  // An empty name differs from no name, which means standard output. Only a run with --html gets
  // this far with an output set.
  if (options.output && options.output->empty()) return usageError("option '-o' needs a file");
  // Only the check and the page take several games; either may come after them.
  if (!options.check && !options.html && options.directories.size() > 1) {
    // Naming the first two is enough, and both exist because the size is above 1.
    return usageError("more than one directory given ('" + shownArgument(options.directories[0]) +
                      "' and '" + shownArgument(options.directories[1]) +
                      "'); only --check and --html take several");
  }
  return options;
}

std::string reportUsage() {
  // The literals join into one string that runReport prints as it stands, so each line carries its
  // own line end. The statuses told here must agree with CheckStatus and ReportOutput.
  return "Usage: grreport [--as USER] [--date DATE] [--json] [DIR]\n"
         "       grreport --check [--as USER] [--date DATE] [--json] [DIR...]\n"
         "       grreport --html [--public] [-o FILE] [--as USER] [--date DATE] [DIR...]\n"
         "Shows the Gullwind Reef game in DIR (default: the current directory) and\n"
         "what tonight's grmaint run would do there, without changing anything.\n"
         "\n"
         "  --check        list only what is wrong, one line each, most serious first;\n"
         "                 with several DIRs, one block for each game\n"
         "  --as USER      foresee what USER may do in DIR (only when run as root)\n"
         "  --date DATE    report as on that day, MM-DD-YYYY or YYYY-MM-DD, not today\n"
         "  --json         write the report as one JSON document\n"
         "  --html         write the report as one HTML page; with several DIRs, a\n"
         "                 section for each game\n"
         "  --public       leave out of the page what players must not see: locations,\n"
         "                 ship amounts and the names of removed players\n"
         "  -o, --output FILE  write the page to FILE (replaced whole), not standard\n"
         "                 output; never into a game directory it reads\n"
         "  -h, --help     show this help and end\n"
         "  -V, --version  show the version and end\n"
         "\n"
         "Exit status: 0 report written, 1 the report could not be made, 3 DIR is not\n"
         "a game directory, 64 bad usage; with --check: 0 nothing found, 1 the check\n"
         "could not be made, 2 warnings only (tonight's run ends normally), 4 errors\n"
         "(tonight's run fails, or a file it needs is unusable); with several DIRs,\n"
         "the highest.\n";
}

}  // namespace grmaint
