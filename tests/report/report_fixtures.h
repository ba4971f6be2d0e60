// Shared pieces of the report tests: a report system over test platforms,
// whole-directory images, small games, and what a real run changed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/calendar.h"
#include "report/report_program.h"
#include "run/command_line.h"
#include "support/game_dir.h"
#include "support/records.h"
#include "support/test_platform.h"

namespace grmaint::reportTest {

using test::blanks;
using test::crlfLines;
using test::gabRec;
using test::GameDir;
using test::playerRec;
using test::records;
using test::stateRec;
using test::teamRec;
using test::TestPlatform;
using test::whoRec;

// Runs grreport through its library entry. Every directory gets a test
// platform whose clock shows `today`; the system's temporary area is one of
// the harness's own while a report runs, to check that nothing is left there.
class ReportHarness {
 public:
  explicit ReportHarness(const GameDir& game) : gamePath_(game.path()) {}

  DateTime today{1991, 4, 10, 12, 0, 0};
  // Called on the platform over the game directory before the report runs.
  std::function<void(TestPlatform&)> onGameDirectory;
  // Called on the platform over every directory (the page's own among them).
  std::function<void(const std::string& directory, TestPlatform&)> onAnyDirectory;
  // What the system says the run's user may still write; nothing by default,
  // so that no report depends on the machine's disk.
  std::function<std::optional<std::uint64_t>(std::uint32_t uid)> freeSpace;

  // With `keepGamePlatform`, the platforms over the game directory outlive
  // the reports, each report getting a view of one, so that a test can read
  // their logs afterwards: the last one made is gamePlatform().
  bool keepGamePlatform = false;
  TestPlatform& gamePlatform() const { return *kept_.back(); }
  bool madeGamePlatform() const { return !kept_.empty(); }

  ReportSystem system();
  ReportOutput run(std::vector<std::string> arguments);         // the game directory is appended
  ReportOutput runWithout(std::vector<std::string> arguments);  // as given
  // Whether the temporary area is as empty as before the reports so far.
  bool temporaryAreaEmpty() const;

 private:
  std::string gamePath_;
  GameDir area_;
  std::vector<std::unique_ptr<TestPlatform>> kept_;
};

// grmaint's system over `harness`'s report system for the game at `path`:
// the real preview for the dry run and for the run's look ahead at its night.
MaintenanceSystem previewingSystem(ReportHarness& harness, const std::string& path);

// Every entry of a directory: name to bytes ("<directory>" for a directory).
using DirectoryImage = std::map<std::string, std::string>;
DirectoryImage imageOf(const std::string& path);
// The bytes of one file ("" when it cannot be read).
std::string fileBytes(const std::string& path);

// What a run did, computed from the directory before and after it.
struct RunChanges {
  std::vector<long> playersRemoved;
  std::vector<long> teamsEmptied;
  std::vector<long> playersLetGo;
  std::vector<long> messagesErased;
  bool wiped = false;
};
RunChanges changesOf(const DirectoryImage& before, const DirectoryImage& after);

// Four players: Alice stays in team 1, Bob has been away 40 days and leaves
// team 2 empty, Cara is held since 04-01 and goes, Dan has no date; two of
// three messages are old enough to go on 04-10-1991.
void smallGame(const GameDir& game, const std::string& config = crlfLines({"NO", "06-01-1991"}));

void removeFile(const GameDir& game, const std::string& name);

// The real calendar's today, for games that the real programs run on.
CalendarDate today();
std::string daysAgo(long days);

// A game that tonight's run (on the real date) finishes normally: Alice
// stays in team 1, Bob has been away 40 days and leaves team 2, Cara is
// held and goes, the season rolls over in two months.
void liveGame(const GameDir& game);

// The first line of the text report's output that is longer than 80
// columns, or "" when there is none.
std::string firstLongLine(const std::string& text);

}  // namespace grmaint::reportTest
