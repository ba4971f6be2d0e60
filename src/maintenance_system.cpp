#include "maintenance_system.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/real_platform.h"
#include "report/dry_run.h"
#include "report/report_program.h"

namespace grmaint {
namespace {

// The report's system as grmaint's preview uses it: what it tells at once
// goes to standard error under grmaint's name.
ReportSystem grmaintReportSystem() {
  ReportSystem report = realReportSystem();
  report.tell = [](const std::string& text) { std::fputs(("grmaint: " + text).c_str(), stderr); };
  return report;
}

}  // namespace

MaintenanceSystem realMaintenanceSystem(bool outputClosed) {
  MaintenanceSystem system;
  system.directoryName = currentDirectoryName;
  system.enterDirectory = enterGameDirectory;
  if (hasOwnersAndModes()) {
    system.runUser = [started = effectiveUser().uid] {
      // Root's check judges as the user a run of root's becomes, the owner
      // of the game directory (the current one by now): the line names the
      // run's user where that is another, whether root took it on or it
      // started the run in a game that it does not own.
      const UserIdentity now = effectiveUser();
      const std::optional<EntryStatus> directory = entryStatus(".", ".");
      const bool owner = directory && directory->uid == now.uid;
      if (now.uid == 0 || (now.uid == started && owner)) return std::string();
      return now.name.empty() ? std::to_string(now.uid) : now.name;
    };
  }
  system.writeOutput = [outputClosed](std::string_view text) {
    return writeStandardOutput(text, outputClosed);
  };
  system.dryRun = [](Platform& source, const std::function<bool(std::string_view)>& show,
                     bool refuseDangerous) {
    // An interrupted dry run ends by the signal, as a report does.
    installInterruptCleanup();
    const int status = dryRunPreview(grmaintReportSystem(), source, ".", show, refuseDangerous);
    if (const int signal = interruptSignal(); signal != 0) endByInterrupt(signal);
    return status;
  };
  system.foresee = [](Platform& source) {
    return foreseeNight(grmaintReportSystem(), source, ".");
  };
  system.account = accountWatch(grmaintReportSystem(), ".");
#ifdef _WIN32
  system.slashHelp = true;
  system.commandShell = CommandShell::windows;
#endif
  return system;
}

}  // namespace grmaint
