/*
 * Runs grreport from its arguments to its exit status. runReport reads the options, settles the
 * user for --as, and sends one directory to reportOn or several to checkSeveral; their results
 * come back as a ReportOutput holding status and texts, with nothing written yet. finishReport
 * then does the writing and may still change the status. What touches the system comes in through
 * ReportSystem, which realReportSystem fills for the shipped program.
 */
#include "report/report_program.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>

#include "platform/real_platform.h"
#include "report/directory_copy.h"
#include "report/game_check.h"
#include "report/json_report.h"
#include "report/report_model.h"
#include "report/report_options.h"
#include "report/text_report.h"
#include "run/command_line.h"
#include "run/run_sequence.h"

namespace grmaint {
namespace {

ReportOutput usageFailure(const std::string& message) {
  return {exitUsage, "", usageErrorText("grreport", message)};
}

// A relative directory as seen from the current one.
std::string directoryPath(const std::string& directory) {
  // The default "." gives the current directory's own name; joined like other relative paths it
  // would end in "/.".
  if (directory == ".") return currentDirectoryName();
  const std::filesystem::path path(directory);
  if (path.is_absolute()) return directory;
  return (std::filesystem::path(currentDirectoryName()) / path).string();
}

ReportOutput cannotMake(const std::exception& failure) {
  // A bad_alloc is known by its type, since its what() is the library's own wording and tells an
  // operator little.
  const bool memory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
  return {exitFailed, "",
          std::string("grreport: cannot make the report: ") +
              (memory ? "out of memory" : failure.what()) + "\n"};
}

// One game's report or check, and whether one was made.
struct GameOutput {
  ReportOutput output;
  // Stays false on each failing return of reportOn, which fills output alone; checkSeveral then
  // leaves out the game's block.
  bool made = false;
};

GameOutput reportOn(const std::string& directory, const ReportOptions& options,
                    const std::optional<UserIdentity>& user, const ReportSystem& system) {
  try {
    // Inside the outer try, so a platform that cannot be made fails this game alone and
    // checkSeveral goes on to the next.
    const std::unique_ptr<Platform> source = system.platformFor(directory);
    // A game directory as grmaint takes one, so that the report foresees
    // every directory where a run does its work.
    bool game = false;
    try {
      // A RunFailure here concerns the directory and gets a text that names it; other exceptions
      // go to the outer handler.
      game = holdsGameFiles(*source);
    } catch (const RunFailure& failure) {
      return {{exitFailed, "", directoryFailureText("grreport", directory, failure) + "\n"}};
    }
    if (!game) {
      const std::string name = system.directoryName ? system.directoryName(directory) : directory;
      return {{exitNotAGame, "", notAGameText("grreport", name)}};
    }
    const DateTime now = source->now();
    // The clock is read once. Without --date the report's day comes from that same reading; with
    // it, now is still passed on beside the chosen day.
    const CalendarDate date = options.date.value_or(dateOf(now));
    const Report report = makeReport(system, *source, directory, date, now, user);
    if (options.check) {
      return {{checkStatus(report.findings),
               options.json ? jsonFindings(report) : findingsText(report.findings), ""},
              true};
    }
    return {{0, options.json ? jsonReport(report) : textReport(report), ""}, true};
  } catch (const std::exception& failure) {
    return {cannotMake(failure)};
  }
}

// The check of several games: a block headed by each directory, or a JSON
// array of their documents.
ReportOutput checkSeveral(const ReportOptions& options, const std::optional<UserIdentity>& user,
                          const ReportSystem& system) {
  ReportOutput all;
  std::vector<std::string> documents;
  for (const std::string& directory : options.directories) {
    const GameOutput game = reportOn(directory, options, user, system);
    // The highest status wins, so games with 2, 1 and 4 give 4, in whatever order they come.
    all.status = std::max(all.status, game.output.status);
    all.err += game.output.err;
    // The message of a game that was not checked is already in err; it gets no heading and no
    // array element.
    if (!game.made) continue;
    if (options.json) {
      documents.push_back(game.output.out);
      continue;
    }
    if (!all.out.empty()) all.out += "\n";
    all.out += printable(directory) + ":\n" +
               (game.output.out.empty() ? "nothing found\n" : game.output.out);
  }
  if (options.json) all.out = jsonArrayOf(documents);
  return all;
}

}  // namespace

ReportSystem realReportSystem() {
  // Filled by position, so the order here must follow the members of ReportSystem.
  return {makeRealPlatform,
          [](const std::string& text) { std::fputs(("grreport: " + text).c_str(), stderr); },
          gatherAccessFacts,
          effectiveUser,
          userNamed,
          directoryPath,
          freeBytesFor};
}

int finishReport(const ReportOutput& output, bool outputClosed) {
  // An interrupted report says nothing more (it left nothing behind: it
  // writes nowhere), and the process ends as the signal would have ended it.
  if (const int signal = interruptSignal(); signal != 0) endByInterrupt(signal);
  int status = output.status;
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  const std::string failure = writeStandardOutput(output.out, outputClosed);
  if (!failure.empty()) {
    std::fprintf(stderr, "grreport: cannot write the report: %s\n", failure.c_str());
    // The report or the findings that the status speaks of did not get out.
    if (status == 0 || status == checkWarnings || status == checkErrors) status = checkNotMade;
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
  std::optional<UserIdentity> user;
  if (options.as) {
    try {
      // A system without currentUser counts as not root, so --as is refused there.
      const bool root = system.currentUser && system.currentUser().uid == 0;
      if (!root) return usageFailure("option '--as' is for root only");
      // Without a lookup function no user is found, and the usage error below answers.
      user = system.userNamed ? system.userNamed(*options.as) : std::nullopt;
    } catch (const std::exception& failure) {
      return cannotMake(failure);
    }
    if (!user) return usageFailure("no user '" + shownArgument(*options.as) + "'");
  }
  // parseReportOptions lets more than one directory through only with --check, so options.check
  // needs no second test here.
  if (options.directories.size() > 1) return checkSeveral(options, user, system);
  const std::string directory = options.directories.empty() ? "." : options.directories.front();
  return reportOn(directory, options, user, system).output;
}

}  // namespace grmaint
