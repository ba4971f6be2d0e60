/*
 * Turns the program's arguments into one action, carries it out and returns the exit status.
 * Parsing touches no files and reports a bad command line as a CommandLine value, not as an
 * exception. Help, version and usage errors are answered at once; for the other actions a platform
 * is chosen, the caller's or one opened for -C, and the directory must prove to hold a game before
 * the dry run, the undo or the run starts. A RunFailure from opening or probing the directory
 * becomes a message and a status here, while one thrown by the work itself passes through to the
 * caller.
 */
#include "run/command_line.h"

#include "platform/version.h"
#include "run/run_sequence.h"
#include "run/undo_program.h"
#include "text/text_helpers.h"

namespace grmaint {
namespace {

CommandLine usageError(std::string message) {
  return {CommandLine::Action::usageError, std::move(message), std::nullopt};
}

// The arguments besides -C DIR, which `directory` takes.
CommandLine parseOptions(const std::vector<std::string>& arguments, bool slashHelp);

}  // namespace

// Takes the -C pair out first, so that parseOptions sees the remaining arguments in their order
// and needs no rule for where -C stands. For example, "--undo -C reef -n" leaves "--undo -n",
// which gives undoDryRun with the directory "reef".
CommandLine parseCommandLine(const std::vector<std::string>& arguments, bool slashHelp) {
  std::vector<std::string> rest;
  std::optional<std::string> directory;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != "-C") {
      rest.push_back(arguments[i]);
      continue;
    }
    // Tested before the check for a missing value, so "-C a -C" is reported as a repeated -C.
    if (directory) return usageError("-C is given twice; give one game directory");
    if (i + 1 == arguments.size()) return usageError("-C needs a directory: -C DIR");
    // Takes the next argument as it is, even one that looks like an option: "-C --help" names a
    // directory called "--help".
    directory = arguments[++i];
    if (directory->empty()) return usageError("-C needs a directory, not an empty argument");
  }
  CommandLine command = parseOptions(rest, slashHelp);
  // parseOptions leaves the directory unset; it is filled in here, and a usage error carries none.
  if (command.action != CommandLine::Action::usageError) command.directory = std::move(directory);
  return command;
}

namespace {

// Tests the accepted pairs first, then rejects what is still longer than one argument, so that the
// single-argument tests below can rely on exactly one.
CommandLine parseOptions(const std::vector<std::string>& arguments, bool slashHelp) {
  // The default CommandLine is a plain run with refuseDangerous false.
  if (arguments.empty()) return {};
  const auto isDryRun = [](const std::string& argument) {
    return argument == "--dry-run" || argument == "-n";
  };
  // Needs one of each kind: "-n --dry-run" or "--undo --undo" matches no pair and ends as too many
  // arguments.
  const auto pairOf = [&arguments, &isDryRun](std::string_view option) {
    return arguments.size() == 2 && ((arguments[0] == option && isDryRun(arguments[1])) ||
                                     (isDryRun(arguments[0]) && arguments[1] == option));
  };
  if (pairOf("--undo")) return {CommandLine::Action::undoDryRun, "", std::nullopt};
  if (pairOf(refuseDangerousOption)) return {CommandLine::Action::dryRun, "", std::nullopt, true};
  if (arguments.size() == 1 && arguments[0] == refuseDangerousOption)
    return {CommandLine::Action::run, "", std::nullopt, true};
  if (arguments.size() > 1) {
    // The count leaves out -C and its directory, which were removed before.
    return usageError("too many arguments (" + std::to_string(arguments.size()) +
                      "); give at most one option");
  }
  const std::string& argument = arguments.front();
  if (argument == "--help" || argument == "-h" || (slashHelp && argument == "/?")) {
    return {CommandLine::Action::help, "", std::nullopt};
  }
  if (argument == "--version" || argument == "-V")
    return {CommandLine::Action::version, "", std::nullopt};
  if (isDryRun(argument)) return {CommandLine::Action::dryRun, "", std::nullopt};
  if (argument == "--undo") return {CommandLine::Action::undo, "", std::nullopt};
  // Must come before the test below, because front() on an empty string is undefined.
  if (argument.empty()) return usageError("empty argument");
  // With slashHelp, "/x" is an unknown option; without it, a leading slash is taken for a path and
  // gets the hint about -C.
  if (argument.front() == '-' || (slashHelp && argument.front() == '/')) {
    return usageError("unknown option '" + shownArgument(argument) + "'");
  }
  return usageError("a directory is taken only after -C ('" + shownArgument(argument) +
                    "'): start grmaint in the game directory, or give it with -C DIR");
}

}  // namespace

std::string maintenanceUsage(bool slashHelp) {
  // The std::string around the first literal makes the + signs below join strings; two bare
  // literals cannot be added.
  return std::string(
             "Usage: grmaint [-C DIR] [--help | --version | [--refuse-dangerous]\n"
             "               [--dry-run] | --undo [--dry-run]]\n"
             "Runs the daily maintenance of the Gullwind Reef game in the current\n"
             "directory, once a day.\n"
             "\n"
             "  -C DIR         work in the game directory DIR, as if started there\n"
             "  -n, --dry-run  show what tonight's run would do here; change nothing\n"
             "  --refuse-dangerous\n"
             "                 refuse a night that removes half the players or more\n"
             "                 (3 or more), wipes the game or meets a clock that went\n"
             "                 back or jumped; change nothing (status 6)\n"
             "  --undo         take the last run back (until the next run); with\n"
             "                 --dry-run, show what it would restore; change nothing\n"
             "  -h, --help     show this help and end\n") +
         (slashHelp ? "  /?             the same\n" : "") +
         "  -V, --version  show the version and end\n"
         "\n"
         "Exit status: 0 done, 1 failed (GRMAINT.ERR and standard error say why),\n"
         "2 refused: already run today, 3 not a game directory, 6 refused as\n"
         "dangerous, 64 bad usage; for --dry-run: 0 would end normally, 1 no\n"
         "preview, 2 would be refused, 4 would fail, 5 would end normally with a\n"
         "warning, 6 would be refused as dangerous;\n"
         "for --undo: 0 restored, 1 failed part-way (run it again), 2 refused.\n"
         "After a failure: grmaint --undo, fix the cause, start grmaint again; where\n"
         "the undo refuses, fix the cause, remove DATE.GRD and start grmaint again.\n";
}

std::string maintenanceVersionText() { return "grmaint " + std::string(projectVersion); }

std::string shownArgument(const std::string& argument) {
  // Counted on the raw argument before printable() sees it: 40 characters are shown without dots,
  // 41 as the first 40 and "...".
  constexpr std::size_t longest = 40;
  std::string text = printable(std::string_view(argument).substr(0, longest));
  if (argument.size() > longest) text += "...";
  return text;
}

std::string notAGameText(std::string_view program, const std::string& directoryName) {
  const std::string name(program);
  return name + ": '" + printable(directoryName) + "' is not a game directory (it holds none of " +
         gameFileNamesText() + "); nothing was done\n" + name +
         ": to start a new game there, create an empty SAILORS.GRD first, as the game's user\n";
}

std::string usageErrorText(std::string_view program, const std::string& message) {
  const std::string name(program);
  return name + ": " + message + "; try '" + name + " --help'\n";
}

std::string directoryFailureText(std::string_view program, const std::string& directoryName,
                                 const RunFailure& failure) {
  // Prefers the failure's reason and falls back to what() when that is empty; callers add the line
  // end.
  return std::string(program) + ": cannot read the directory '" + printable(directoryName) +
         "': " + (failure.reason().empty() ? std::string(failure.what()) : failure.reason());
}

namespace {

// The program's work in the game directory that `platform` is over.
int workIn(Platform& platform, const CommandLine& command, const MaintenanceSystem& system,
           const std::function<bool(std::string_view)>& show) {
  bool game = false;
  try {
    // Probed before the action is looked at, so a run, a dry run and an undo are refused alike.
    game = holdsGameFiles(platform);
  } catch (const RunFailure& failure) {
    platform.printError(directoryFailureText("grmaint", system.directoryName(), failure) +
                        "; nothing was done\n");
    return exitFailed;
  }
  if (!game) {
    platform.printError(notAGameText("grmaint", system.directoryName()));
    return exitNotAGame;
  }
  if (command.action == CommandLine::Action::dryRun)
    return system.dryRun(platform, show, command.refuseDangerous);
  if (command.action == CommandLine::Action::undo ||
      command.action == CommandLine::Action::undoDryRun) {
    const bool dry = command.action == CommandLine::Action::undoDryRun;
    LockRequest request = runLockRequest(platform);
    // Only the dry undo changes the request's use; a real undo keeps what runLockRequest chose.
    if (dry) request.use = LockUse::report;
    return undoProgram(platform, dry, request, show);
  }
  // Handed on by address below, so it has to stay alive until runMaintenance returns.
  const NightWatch watch{system.foresee, command.refuseDangerous, system.account};
  return runMaintenance(
      platform, nullptr, true, system.directoryName ? system.directoryName() : std::string("."),
      false, CheckAdvice{system.runUser, system.commandShell}, system.foresee ? &watch : nullptr);
}

}  // namespace

int maintenanceProgram(const std::vector<std::string>& arguments, Platform& platform,
                       const MaintenanceSystem& system) {
  // What an option shows is its whole answer: one that could not be written
  // is a failure, unlike the run's console, which is best effort.
  const auto show = [&](std::string_view text) {
    // Without a checked writer the console's result is unknown, so the output counts as written.
    if (!system.writeOutput) {
      platform.print(text);
      return true;
    }
    const std::string failure = system.writeOutput(text);
    if (failure.empty()) return true;
    platform.printError("grmaint: cannot write to standard output: " + failure + "\n");
    return false;
  };
  const CommandLine command = parseCommandLine(arguments, system.slashHelp);
  // The cases that return do so before -C is opened, so "-C nowhere --help" still shows the help
  // and ends with exitDone.
  switch (command.action) {
    case CommandLine::Action::help:
      return show(maintenanceUsage(system.slashHelp)) ? exitDone : exitFailed;
    case CommandLine::Action::version:
      return show(maintenanceVersionText() + "\n") ? exitDone : exitFailed;
    case CommandLine::Action::usageError:
      platform.printError(usageErrorText("grmaint", command.error));
      return exitUsage;
    case CommandLine::Action::run:
    case CommandLine::Action::dryRun:
    case CommandLine::Action::undo:
    case CommandLine::Action::undoDryRun:
      break;
  }
  // Owns the platform opened for -C and is declared outside the if, so that it outlives the call
  // to workIn.
  std::unique_ptr<Platform> entered;
  if (command.directory) {
    try {
      entered = system.enterDirectory(*command.directory);
    } catch (const RunFailure& failure) {
      // As grreport takes a DIR that is missing or no directory: no game.
      if (failure.code() == FailureCode::notFound || failure.code() == FailureCode::notAFile) {
        platform.printError(notAGameText("grmaint", *command.directory));
        return exitNotAGame;
      }
      platform.printError(directoryFailureText("grmaint", *command.directory, failure) +
                          "; nothing was done\n");
      return exitFailed;
    }
  }
  // Both branches are references, so no platform is copied. `show` still holds the caller's
  // platform, so option output goes there even when the work uses the entered one.
  return workIn(entered ? *entered : platform, command, system, show);
}

}  // namespace grmaint
