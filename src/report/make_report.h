// The whole report on a game directory: what it needs of the system, and the
// sections, tonight's preview and the check put together.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "report/access_model.h"
#include "report/calendar.h"
#include "report/report_model.h"

namespace grmaint {

// What the report needs of the system; tests give their own.
struct ReportSystem {
  // The platform over the game directory, which is only listed and read; its
  // clock gives today.
  std::function<std::unique_ptr<Platform>(const std::string& directory)> platformFor;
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
  // The identity of the directory a path names, for the page's file: never
  // written into a game directory that the page reads. Nothing (or no
  // function) where that cannot be told.
  std::function<std::optional<FileIdentity>(const std::string& path)> directoryIdentity;
};

// The report on the game in `source`'s directory as on `date`, with the time
// of day that a run would log, and the check's findings. Reads the game's
// files where they stand, under the game's lock held shared, then runs the
// maintenance on a view of them that keeps its changes in memory, as `user`
// could (by default the user who runs the report).
Report makeReport(const ReportSystem& system, Platform& source, const std::string& directory,
                  CalendarDate date, DateTime timeOfDay,
                  const std::optional<UserIdentity>& user = std::nullopt);

}  // namespace grmaint
