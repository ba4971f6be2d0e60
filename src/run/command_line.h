// The command line of grmaint: [-C DIR] [--help | --version |
// [--refuse-dangerous] [--dry-run] | --undo [--dry-run]]. Without an
// argument it runs the maintenance in the current directory, as it always
// has; -C DIR runs it, its dry run or its undo in DIR instead; --undo takes
// the last run back; --refuse-dangerous refuses a night that the warnings
// foresee as dangerous instead of running it; the other options only inform.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/game_files.h"
#include "platform/platform.h"
#include "run/run_sequence.h"
#include "text/text_helpers.h"

namespace grmaint {

struct CommandLine {
  enum class Action { run, help, version, dryRun, undo, undoDryRun, usageError };
  Action action = Action::run;
  std::string error;  // the message for a usage error
  // -C DIR: the game directory, where it is not the current one.
  std::optional<std::string> directory;
  bool refuseDangerous = false;  // of a run or a dry run
};

// What the program needs besides the platform over the game directory.
struct MaintenanceSystem {
  // The game directory as messages name it.
  std::function<std::string()> directoryName;
  // Writes what an option shows (the help, the version, the preview) on
  // standard output, checked: returns the reason when not all of it got
  // out, "" when it did. Without one, the platform's console takes it.
  std::function<std::string(std::string_view text)> writeOutput;
  // Makes tonight's preview for the directory and hands it to `show`, which
  // is false when it could not be written (and has said so); returns the
  // dry run's exit status: what tonight's run would do (0 end normally, 2 be
  // refused, 4 fail, 5 end normally with a night warning), or 1 when the
  // preview could not be made or written.
  // `refuseDangerous` as the dry run of --refuse-dangerous: 6 for a night
  // that would be refused as dangerous, before 4 and 5.
  std::function<int(Platform& directory, const std::function<bool(std::string_view)>& show,
                    bool refuseDangerous)>
      dryRun;
  // What tonight's preview foresees of the night, made by the run under its
  // lock (see NightWatch). Without one, a run foresees nothing.
  std::function<NightForesight(Platform& directory)> foresee;
  // The night's warnings from its own account, for a run without
  // --refuse-dangerous (see NightWatch).
  NightAccountWatch account;
  // Asked after a failed run: the user the run worked as when root's check
  // would judge as another (root taking on the identity of the game's
  // owner, or a user running a game that it does not own), "" when not.
  std::function<std::string()> runUser;
  // -C DIR: opens DIR once as the game directory and returns the platform
  // over it, which the program then uses as it uses the current directory;
  // throws the RunFailure that names DIR when it cannot be opened.
  std::function<std::unique_ptr<Platform>(const std::string& directory)> enterDirectory;
  // Where the operator types a command that a message gives.
  CommandShell commandShell = CommandShell::posix;
  // Whether "/?" asks for the help too, as on Windows.
  bool slashHelp = false;
};

// -C DIR once, anywhere, and besides it at most one argument, or --undo or
// --refuse-dangerous with --dry-run (-n) in either order; anything else, an
// empty argument and "--" included, is a usage error.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, bool slashHelp);

std::string maintenanceUsage(bool slashHelp);
// "grmaint 2.0.0", the project's version.
std::string maintenanceVersionText();

// The message, without its line end, for a game directory that could not be
// read: the program, the directory and the system's reason.
std::string directoryFailureText(std::string_view program, const std::string& directoryName,
                                 const RunFailure& failure);
// The refusal of a directory that holds none of the game's files, as both
// programs give it: its path and how to start a game there, two lines.
std::string notAGameText(std::string_view program, const std::string& directoryName);
// An argument as a usage error shows it: printable, and a long one cut short.
std::string shownArgument(const std::string& argument);
// A usage error as both programs give it: one line, the problem and where
// to find the usage.
std::string usageErrorText(std::string_view program, const std::string& message);

// The whole program for its arguments (without the program name); returns
// the exit status. Help, version and usage errors touch nothing in the
// directory; a directory without any of the game's files is refused before
// anything is written.
int maintenanceProgram(const std::vector<std::string>& arguments, Platform& platform,
                       const MaintenanceSystem& system);

}  // namespace grmaint
