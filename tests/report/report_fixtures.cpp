/*
 * Supplies the report tests with a controllable report system, ready-made games and a way to tell
 * what a run changed. The harness turns its clock and hooks into that system and passes it to the
 * report library, and previewingSystem lends it to grmaint's dry run. smallGame and liveGame write
 * games of fixed-length records, dated around 04-10-1991 and around the machine's own date. Two
 * images of a directory, taken before and after a run, go to changesOf, which compares them record
 * by record. The systems point back into the harness, so it must outlive them.
 */
#include "report_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/platform_wrapper.h"
#include "platform/real_platform.h"
#include "report/dry_run.h"
#include "support/temporary_area.h"

namespace grmaint::reportTest {

namespace fs = std::filesystem;

// The lambdas hold `this` and read the clock, the hooks and `keepGamePlatform` when called, so a
// test may still change these after taking the system, until a platform is made.
ReportSystem ReportHarness::system() {
  ReportSystem system;
  system.platformFor = [this](const std::string& directory) -> std::unique_ptr<Platform> {
    auto platform = std::make_unique<TestPlatform>(directory);
    platform->setNow(today);
    // Paths are compared as text: the game directory spelled another way gets no game hook and is
    // not kept. The general hook runs second, so its settings come last.
    if (directory == gamePath_ && onGameDirectory) onGameDirectory(*platform);
    if (onAnyDirectory) onAnyDirectory(directory, *platform);
    if (!keepGamePlatform || directory != gamePath_) return platform;
    // The harness owns the platform and the report gets a wrapper over a reference to it. When the
    // vector grows it moves the pointers, not the platforms, so earlier views stay valid.
    kept_.push_back(std::move(platform));
    return std::make_unique<PlatformWrapper>(static_cast<Platform&>(*kept_.back()));
  };
  system.accessFacts = gatherAccessFacts;
  system.currentUser = effectiveUser;
  system.userNamed = userNamed;
  system.directoryIdentity = directoryIdentity;
  system.freeSpace = [this](const std::string&, std::uint32_t uid) -> std::optional<std::uint64_t> {
    return freeSpace ? freeSpace(uid) : std::nullopt;
  };
  return system;
}

ReportOutput ReportHarness::run(std::vector<std::string> arguments) {
  arguments.push_back(gamePath_);
  return runWithout(std::move(arguments));
}

ReportOutput ReportHarness::runWithout(std::vector<std::string> arguments) {
  // Must be a named local, so that it lasts until runReport has returned.
  const test::TemporaryArea temporary(area_.path());
  return runReport(arguments, system());
}

MaintenanceSystem previewingSystem(ReportHarness& harness, const std::string& path) {
  MaintenanceSystem system;
  system.directoryName = [path] { return path; };
  system.dryRun = [&harness, path](Platform& source,
                                   const std::function<bool(std::string_view)>& show, bool refuse) {
    return dryRunPreview(harness.system(), source, path, show, refuse);
  };
  system.foresee = [&harness, path](Platform& source) {
    return foreseeNight(harness.system(), source, path);
  };
  system.account = accountWatch(harness.system(), path);
  return system;
}

bool ReportHarness::temporaryAreaEmpty() const { return fs::is_empty(area_.path()); }

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

DirectoryImage imageOf(const std::string& path) {
  DirectoryImage image;
  // The listing does not descend, so a change inside a subdirectory leaves the image the same.
  for (const auto& entry : fs::directory_iterator(path)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      image[name] = "<directory>";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    image[name] = bytes.str();
  }
  return image;
}

namespace {

// Record n (from 1) of a file image, NUL-padded; all NUL past the end.
std::string recordOf(const DirectoryImage& image, const std::string& name, std::size_t length,
                     std::size_t n) {
  const auto found = image.find(name);
  // A view, not a copy: an image of a large file is read record by record.
  const std::string_view bytes = found == image.end() ? std::string_view() : found->second;
  // `n` must be at least 1, as 0 would wrap around. Record 2 of 68-byte records starts at byte 68.
  // The offset is tested because substr throws when it starts beyond the end.
  const std::size_t offset = (n - 1) * length;
  std::string result(offset < bytes.size() ? bytes.substr(offset, length) : "");
  result.resize(length, '\0');
  return result;
}

std::size_t recordsIn(const DirectoryImage& image, const std::string& name, std::size_t length) {
  const auto found = image.find(name);
  if (found == image.end()) return 0;
  const std::size_t size = found->second.size();
  // A trailing piece counts as a record when it is more than half of one: with length 68, 170
  // bytes leave 34 and give 2, while 171 leave 35 and give 3.
  return size / length + (2 * (size % length) > length ? 1 : 0);
}

bool holdsPlayer(const std::string& record) {
  // A name of 29 blanks or 29 NULs is a free slot. A record past the end of the file is all NUL,
  // so a player cut off with the tail counts as gone.
  const std::string name = record.substr(0, 29);
  return name != std::string(29, ' ') && name != std::string(29, '\0');
}

}  // namespace

RunChanges changesOf(const DirectoryImage& before, const DirectoryImage& after) {
  RunChanges changes;
  // In a wiped game the players that the file held are listed as removed as well.
  changes.wiped = after.count("SAILORS.GRD") == 0 && before.count("SAILORS.GRD") == 1;
  const std::size_t players = recordsIn(before, "SAILORS.GRD", 68);
  for (std::size_t n = 1; n <= players; ++n) {
    if (holdsPlayer(recordOf(before, "SAILORS.GRD", 68, n)) &&
        !holdsPlayer(recordOf(after, "SAILORS.GRD", 68, n))) {
      changes.playersRemoved.push_back(static_cast<long>(n));
    }
  }
  const std::size_t teamsAfter = recordsIn(after, "TEAM.GRD", 84);
  for (std::size_t t = 1; t <= recordsIn(before, "TEAM.GRD", 84) && t <= teamsAfter; ++t) {
    // These eight digits are four two-digit player numbers: "01000000" is player 1 and three free
    // places. A team is emptied when a number was above zero and all eight digits are zero now.
    const std::string was = recordOf(before, "TEAM.GRD", 84, t).substr(36, 8);
    bool hadPlayer = false;
    for (std::size_t k = 0; k < 8; k += 2)
      hadPlayer = hadPlayer || std::atoi(was.substr(k, 2).c_str()) > 0;
    if (hadPlayer && recordOf(after, "TEAM.GRD", 84, t).substr(36, 8) == "00000000") {
      changes.teamsEmptied.push_back(static_cast<long>(t));
    }
  }
  const std::size_t statesAfter = recordsIn(after, "GREEF.GRD", 84);
  for (std::size_t n = 1; n <= recordsIn(before, "GREEF.GRD", 84) && n <= statesAfter; ++n) {
    // Record n is the same player in GREEF.GRD and SAILORS.GRD. The removals must be gathered
    // first, so that a removed player who loses "0910" is not also listed as let go.
    const bool removed = std::find(changes.playersRemoved.begin(), changes.playersRemoved.end(),
                                   static_cast<long>(n)) != changes.playersRemoved.end();
    if (recordOf(before, "GREEF.GRD", 84, n).substr(0, 4) == "0910" &&
        recordOf(after, "GREEF.GRD", 84, n).substr(0, 4) != "0910" && !removed) {
      changes.playersLetGo.push_back(static_cast<long>(n));
    }
  }
  const std::size_t messagesAfter = recordsIn(after, "GAB.GRD", 233);
  for (std::size_t r = 1; r <= recordsIn(before, "GAB.GRD", 233); ++r) {
    const bool inUseBefore = recordOf(before, "GAB.GRD", 233, r).substr(0, 2) != "  ";
    // Without the bound, a record past the end would read as NUL, which is not two blanks, and a
    // message lost with the file's tail would seem still in use.
    const bool inUseAfter =
        r <= messagesAfter && recordOf(after, "GAB.GRD", 233, r).substr(0, 2) != "  ";
    if (inUseBefore && !inUseAfter) changes.messagesErased.push_back(static_cast<long>(r));
  }
  return changes;
}

void smallGame(const GameDir& game, const std::string& config) {
  game.write("DATE.GRD", "04-09-1991\r\n");
  game.write("GRMAINT.CFG", config);
  // The order ties the files together: record 2 is Bob here, in GREEF.GRD and in WHO.GRD, and "02"
  // in the second team is his number.
  game.write("SAILORS.GRD",
             records({playerRec("Alice", "04-09-1991"), playerRec("Bob", "03-01-1991"),
                      playerRec("Cara", "04-05-1991"), playerRec("Dan", "")}));
  game.write("GREEF.GRD",
             records({stateRec("0305", "1", "", "1", "a"), stateRec("0406", "1", "", "2", "b"),
                      stateRec("0910", "0", "04-01-1991"), stateRec("1212")}));
  game.write("WHO.GRD", records({whoRec("0305", "Alice"), whoRec("0406", "Bob"),
                                 whoRec("0910", "Cara"), whoRec("1212", "Dan")}));
  game.write("TEAM.GRD", records({teamRec("Reefers", "Alpha", "01000000", "500"),
                                  teamRec("Gulls", "Beta", "02000000", "75")}));
  game.write("GAB.GRD", records({gabRec("AB", "04-01-1991"), gabRec("CD", "03-20-1991"),
                                 gabRec("EF", "03-01-1991")}));
  game.write("SHIPS.GRD", crlfLines({"1,13,1000", "2,14,2000", "16,16,25000"}));
}

void removeFile(const GameDir& game, const std::string& name) {
  fs::remove(fs::path(game.path()) / name);
}

std::string firstLongLine(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Counts bytes without the newline: 80 pass, 81 do not, and a character of several bytes
    // counts as several.
    if (line.size() > 80) return line;
  }
  return "";
}

CalendarDate today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string daysAgo(long days) { return calendarText(addDays(today(), -days)); }

void liveGame(const GameDir& game) {
  // The first day of the month that lies 60 days ahead is itself 30 to 60 days away, so the season
  // does not end tonight, whatever day the test runs.
  const CalendarDate rollover = addDays(today(), 60);
  game.write("DATE.GRD", daysAgo(1) + "\r\n");
  game.write("GRMAINT.CFG", crlfLines({"90", calendarText({rollover.year, rollover.month, 1})}));
  game.write("SAILORS.GRD", records({playerRec("Alice", daysAgo(1)), playerRec("Bob", daysAgo(40)),
                                     playerRec("Cara", daysAgo(5))}));
  game.write("GREEF.GRD", records({stateRec("0305", "1", "", "1"), stateRec("0406", "1", "", "2"),
                                   stateRec("0910", "0", daysAgo(3))}));
  game.write("WHO.GRD",
             records({whoRec("0305", "Alice"), whoRec("0406", "Bob"), whoRec("0910", "Cara")}));
  game.write("TEAM.GRD", records({teamRec("Reefers", "Alpha", "01000000", "500"),
                                  teamRec("Gulls", "Beta", "02000000", "75")}));
  game.write("GAB.GRD", records({gabRec("AB", daysAgo(2))}));
  game.write("SHIPS.GRD", crlfLines({"1,13,1000", "2,14,2000"}));
}

}  // namespace grmaint::reportTest
