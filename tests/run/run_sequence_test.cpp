/*
 * Runs the nightly maintenance inside the test process and checks its order of work: the daily
 * guard, the recording of the day, the roster, then the closing line. A test fills a GameDir, sets
 * the clock, faults or lock on its platform, calls run(), and compares exit status, console text,
 * files and the recorded list of operations. Console text and operations add up over the runs of
 * one GameDir. Tests that set no date count on the platform starting at 04-10-1991.
 */
#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/expected.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

using test::FaultRule;
using test::GameDir;
using test::Operation;

using test::banner;

// No line end follows the date, so comparing the whole console also catches stray output after it.
// The date is fixed; a test that moves the clock past this day has to spell out its own line.
const std::string closing = "                          Files Updated for 04-10-1991";

std::string refusal(const std::string& date) {
  return "                This program has already run today: " + date +
         "\n                             Maintenance aborted!";
}

// A game directory whose run touches only the day marker and roster: no
// rollover check, no players.
void quietGame(GameDir& game) {
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("SAILORS.GRD", "");
}

// Nothing is put in the directory, so the configuration, greeting and empty player file found
// afterwards are the run's own work.
TEST(RunSequenceTest, FirstRunInAnEmptyDirectory) {
  GameDir game;
  game.platform().setDate(4, 10, 1991);
  EXPECT_EQ(game.run(), exitDone);
  EXPECT_EQ(game.platform().console(), banner + closing);
  EXPECT_EQ(game.platform().clears(), 1);
  // The list is exact: a temporary file left behind, such as DATE.GRD.TMP, would fail here too.
  EXPECT_EQ(game.names(), (std::vector<std::string>{"DATE.GRD", "GRMAINT.CFG", "GRMAINT.LOG",
                                                    "HELLO.TXT", "SAILORS.GRD", "SHIPS.GRD"}));
  EXPECT_EQ(game.read("DATE.GRD"), "04-10-1991\r\n");
  EXPECT_EQ(game.read("GRMAINT.LOG"),
            "04-10-1991 12:00:00 done players=0->0 removed=0 teams-emptied=0 released=0 erased=0 "
            "reset=no wiped=no undo=none ms=0\r\n");
  EXPECT_EQ(game.read("GRMAINT.CFG"), "90\r\n07-01-1991\r\n");
  EXPECT_EQ(game.read("SAILORS.GRD"), "");
  EXPECT_EQ(game.platform().openFiles(), 0);
}

// The guard refuses only when the first field of the marker is today's date. Leading blanks, empty
// lines and trailing blanks are skipped and a comma ends the field, so "04-10-1991,junk" still
// counts as today, while quotes stay part of the text and make it differ.
TEST(RunSequenceTest, DailyGuard) {
  const struct {
    const char* name;
    std::optional<std::string> dateFile;  // none: no DATE.GRD
    bool refused;
  } cases[] = {
      {"missing", std::nullopt, false},
      {"empty", "", false},
      {"only a line end", "\r\n", false},
      {"yesterday", "04-09-1991\r\n", false},
      {"today", "04-10-1991\r\n", true},
      {"today without a line end", "04-10-1991", true},
      {"today behind blanks and empty lines", "  \r\n\r\n  04-10-1991\r\n", true},
      {"today then a comma", "04-10-1991,junk\r\n", true},
      {"today with trailing blanks", "04-10-1991   \r\n", true},
      {"today in quotes", "\"04-10-1991\"\r\n", false},
      {"NUL bytes", std::string("\0\0\0", 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    quietGame(game);
    game.platform().setDate(4, 10, 1991);
    if (c.dateFile) game.write("DATE.GRD", *c.dateFile);
    const std::string before = c.dateFile ? game.read("DATE.GRD") : "";
    const int status = game.run();
    if (c.refused) {
      EXPECT_EQ(status, exitRefused);
      EXPECT_EQ(game.platform().console(), banner + refusal("04-10-1991"));
      EXPECT_EQ(game.platform().errors(), "");
      EXPECT_EQ(game.read("DATE.GRD"), before);
      EXPECT_FALSE(game.exists("SHIPS.GRD"));
      // Equal bytes alone would not show a marker rewritten with the same date, so the operations
      // are searched for writes as well.
      for (const auto& op : game.platform().operations()) {
        EXPECT_NE(op.operation, Operation::write) << op.fileName;
      }
    } else {
      EXPECT_EQ(status, exitDone);
      EXPECT_EQ(game.platform().console(), banner + closing);
      EXPECT_EQ(game.platform().errors(), "");
      EXPECT_EQ(game.read("DATE.GRD"), "04-10-1991\r\n");
    }
  }
}

// The marker holds today's date, which would normally mean a refusal. Finishing with exitDone
// therefore shows that the failed read was taken as "not run today" and that the marker was then
// replaced.
TEST(RunSequenceTest, DayMarkerThatCannotBeReadCountsAsNotRunToday) {
  const Operation failing[] = {Operation::open, Operation::read, Operation::close};
  for (const Operation operation : failing) {
    SCOPED_TRACE(test::operationName(operation));
    GameDir game;
    quietGame(game);
    game.write("DATE.GRD", "04-10-1991\r\n");
    // Only the guard's reading fails: the first operation of its kind on the file.
    long nth = 0;
    {
      // A rehearsal on a second game finds where the guard's operation falls. Its marker holds
      // yesterday's date so that the run completes; up to the guard's decision both games do the
      // same work, so the position carries over.
      GameDir dry;
      quietGame(dry);
      dry.write("DATE.GRD", "04-09-1991\r\n");
      dry.run();
      const auto& ops = dry.platform().operations();
      for (std::size_t i = 0; i < ops.size() && nth == 0; ++i) {
        // The number is the place in the list of all operations, counted from 1: a match at index
        // 3 gives 4. Zero means not found, which ends the search condition and fails the assertion
        // below.
        if (ops[i].operation == operation && ops[i].fileName == "DATE.GRD")
          nth = static_cast<long>(i) + 1;
      }
    }
    ASSERT_NE(nth, 0);
    game.platform().addFault(
        {operation, std::string("DATE.GRD"), nth, false, FailureCode::ioError});
    EXPECT_EQ(game.run(), exitDone);
    EXPECT_EQ(game.platform().console(), banner + closing);
    EXPECT_EQ(game.read("DATE.GRD"), "04-10-1991\r\n");
  }
}

// The last sample ends in today's date, but 70000 other characters stand before it in the same
// field, so it doesn't match and the run goes ahead.
TEST(RunSequenceTest, OddDayMarkersNeverCrash) {
  const std::string contents[] = {
      std::string(200000, 'x'),  std::string("\xff\xfe\x80\x01", 4),     std::string(",,,,"),
      std::string("\r\r\r\n\n"), std::string(70000, 'x') + "04-10-1991",
  };
  for (const std::string& content : contents) {
    SCOPED_TRACE(content.substr(0, 8));
    GameDir game;
    quietGame(game);
    game.write("DATE.GRD", content);
    EXPECT_EQ(game.run(), exitDone);
    EXPECT_EQ(game.read("DATE.GRD"), "04-10-1991\r\n");
  }
}

TEST(RunSequenceTest, SecondRunTheSameDayIsRefused) {
  GameDir game;
  quietGame(game);
  EXPECT_EQ(game.run(), exitDone);
  const std::string ships = game.read("SHIPS.GRD");
  test::TestPlatform& platform = game.platform();
  // The console keeps the first run's text, so only what follows this length belongs to the second
  // run.
  const std::size_t before = platform.console().size();
  EXPECT_EQ(game.run(), exitRefused);
  EXPECT_EQ(platform.console().substr(before), banner + refusal("04-10-1991"));
  EXPECT_EQ(game.read("SHIPS.GRD"), ships);
}

// Every text the run shows goes to the console with one write: the banner
// whole, each message whole, the error trap's lines together before its log
// is written, the lock's waiting line before the wait.
TEST(RunSequenceTest, EachConsoleTextTakesOneWrite) {
  const std::string trap =
      "\nProgram Error!...\n.................Program Aborted!\n\nError 7 in line number 4 \n\n"
      "Please make note of error in GRMAINT.ERR and report it!\n\n";
  // The count of writes follows the texts: the waiting case has the banner, the waiting line, the
  // giving-up line and the trap, which makes 4.
  const struct {
    const char* name;
    void (*setUp)(GameDir&);
    std::string console;
    int writes;
  } cases[] = {
      {"an ordinary run", [](GameDir&) {}, banner + closing, 2},
      {"a refused run", [](GameDir& game) { game.write("DATE.GRD", "04-10-1991\r\n"); },
       banner + refusal("04-10-1991"), 2},
      {"a run that waits for the lock and gives up",
       [](GameDir& game) { game.platform().holdLockElsewhere(true); },
       banner +
           "Another run is working on this game; waiting for it (at most 10 minutes).\n"
           "Another run still holds the game; giving up.\n" +
           trap,
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    quietGame(game);
    c.setUp(game);
    game.run();
    EXPECT_EQ(game.platform().console(), c.console);
    EXPECT_EQ(game.platform().consoleWrites(), c.writes);
  }
}

// The day is recorded before the roster is written, so the failed run already blocks the next one.
// The fault is cleared first, so that the refusal can come only from the marker.
TEST(RunSequenceTest, RunAfterAFailedRunTheSameDayIsRefused) {
  GameDir game;
  quietGame(game);
  game.platform().addFault(
      {Operation::open, std::string("SHIPS.GRD.TMP"), {}, false, FailureCode::diskFull});
  EXPECT_EQ(game.run(), exitFailed);
  game.platform().clearFaults();
  EXPECT_EQ(game.run(), exitRefused);
}

// The closing line reads the clock anew instead of reusing the recorded day. As the marker keeps
// 04-10-1991, the guard would still allow a run on the 11th.
TEST(RunSequenceTest, RunPassingMidnightRecordsTheEarlierDayAndClosesWithTheLater) {
  GameDir game;
  quietGame(game);
  // The first reads of the clock come before midnight, the rest after it.
  game.platform().setClock([](int read) {
    return read <= 2 ? DateTime{1991, 4, 10, 23, 59, 59} : DateTime{1991, 4, 11, 0, 0, 1};
  });
  EXPECT_EQ(game.run(), exitDone);
  EXPECT_EQ(game.read("DATE.GRD"), "04-10-1991\r\n");
  EXPECT_EQ(game.platform().console(),
            banner + "                          Files Updated for 04-11-1991");
}

TEST(RunSequenceTest, DayIsRecordedBeforeAnyOtherFileIsWritten) {
  GameDir game;
  quietGame(game);
  game.write("DATE.GRD", "04-09-1991\r\n");
  EXPECT_EQ(game.run(), exitDone);
  std::vector<std::string> written;
  for (const auto& op : game.platform().operations()) {
    if (op.operation == Operation::write) written.push_back(op.fileName);
  }
  ASSERT_FALSE(written.empty());
  // The marker is written under a temporary name first, so that is the name to expect in the list
  // of writes.
  EXPECT_EQ(written.front(), "DATE.GRD.TMP");
}

// The guard can't read a directory and lets the run pass, so the failure appears only at step 6,
// when the day is to be recorded.
TEST(RunSequenceTest, DirectoryInPlaceOfTheDayMarker) {
  GameDir game;
  quietGame(game);
  std::filesystem::create_directory(game.path() + "/DATE.GRD");
  EXPECT_EQ(game.run(), exitFailed);
  EXPECT_NE(game.platform().console().find("Error 2 in line number 6 \n"), std::string::npos);
  // The system's own words for the real failure; the day was not recorded,
  // so that a run again needs no DATE.GRD removed.
  EXPECT_EQ(game.platform().errors(),
            "grmaint: error 2 (not a file) at step 6 (recording the day, roster, configuration): "
            "DATE.GRD: Is a directory\n"
            "grmaint: in " +
                game.path() + ": fix it, then start grmaint again\n" +
                "grmaint: the cause and its fix: grreport --check " + game.path() + "\n");
  EXPECT_FALSE(game.exists("SHIPS.GRD"));
  EXPECT_FALSE(game.exists("DATE.GRD.TMP"));
}

}  // namespace
}  // namespace grmaint
