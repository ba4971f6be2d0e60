// grreport: shows a game directory and what tonight's maintenance would do
// there, and changes nothing in it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "report/access_model.h"

namespace grmaint {

// What the report needs of the system; tests give their own.
struct ReportSystem {
  // The platform over the game directory, which is only listed and read; its
  // clock gives today.
  std::function<std::unique_ptr<Platform>(const std::string& directory)> platformFor;
  // A private directory for a copy, removed when it is destroyed.
  std::function<std::unique_ptr<PrivateDirectory>()> makePrivateDirectory;
  // Tells the operator something at once, before the report is done; the
  // text comes without the program's name, which this puts before it.
  std::function<void(const std::string& text)> tell;
  // Who may do what in the game directory, for `user`; nothing (or no
  // function) where that cannot be foreseen.
  std::function<std::optional<AccessFacts>(const std::string& directory, const UserIdentity& user)>
      accessFacts;
  std::function<UserIdentity()> currentUser;
  std::function<std::optional<UserIdentity>(const std::string& name)> userNamed;
  // A directory as messages name it (its path); without one, as given.
  std::function<std::string(const std::string& directory)> directoryName;
  // The bytes that `uid` may still write on the file system of the game
  // directory; nothing (or no function) where that cannot be told.
  std::function<std::optional<std::uint64_t>(const std::string& directory, std::uint32_t uid)>
      freeSpace;
};

ReportSystem realReportSystem();

struct ReportOutput {
  // 0 report written, 1 no report could be made, 3 not a game directory,
  // 64 bad usage; with --check 1 also for any finding.
  int status = 0;
  std::string out;
  std::string err;
};

// The whole program for its arguments (without the program name). The check
// of several games gives one block (with --json one object of an array) for
// each game checked, in the order given, and the highest of their statuses;
// a directory that could not be checked says so on standard error only.
ReportOutput runReport(const std::vector<std::string>& arguments, const ReportSystem& system);

// Writes the program's output and returns its exit status: a report that
// could not be written whole (standard output closed, full or broken) is
// exit status 1 with a message on standard error. A report interrupted by a
// signal ends the process as that signal would.
int finishReport(const ReportOutput& output, bool outputClosed);

}  // namespace grmaint
