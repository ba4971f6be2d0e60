/*
 * Checks how the configuration is read, replaced by a default and carried through a whole run. The
 * first tests call writeDefaultConfig and readConfig on a RunState, whose seasonLengthText and
 * rolloverDate take the first two items of the file; readConfig returns true when it had to write
 * the default instead. The later tests start game.run() and judge it by the files it leaves. Where
 * a new date is expected, the platform's date is set first, since the default is worked out from
 * it.
 */
#include "run/config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/run_state.h"
#include "run/run_sequence.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

using namespace std::string_literals;
using test::FaultRule;
using test::GameDir;
using test::Operation;
using test::repeat;

// The three lines that announce a rollover on the first of a month.
std::string announced(const std::string& base, const std::string& when) {
  // base is the month before the rollover in two digits, and each line adds a day to it: "05" with
  // "June 1, 1991" gives 0515, 0520 and 0525 in front of the same text.
  return base + "15Rollover on " + when + "\r\n" + base + "20Rollover on " + when + "\r\n" + base +
         "25Rollover on " + when + "\r\n";
}

TEST(DefaultConfigTest, FirstDayOfTheMonthThreeMonthsOn) {
  // The day of the month plays no part and the year carries over: 10/5/1991 gives month 13, which
  // becomes 01-01-1992, and 12/31/1991 gives 03-01-1992. The announcements fall in the month
  // before, so those for 1 January begin with 1215.
  const struct {
    int month, day, year;
    const char* file;
    const char* hello;
  } cases[] = {
      {3, 15, 1991, "90\r\n06-01-1991\r\n", "0515Rollover on June 1, 1991\r\n"},
      {9, 30, 1991, "90\r\n12-01-1991\r\n", "1115Rollover on December 1, 1991\r\n"},
      {10, 5, 1991, "90\r\n01-01-1992\r\n", "1215Rollover on January 1, 1992\r\n"},
      {12, 31, 1991, "90\r\n03-01-1992\r\n", "0215Rollover on March 1, 1992\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    GameDir game;
    game.platform().setDate(c.month, c.day, c.year);
    RunState& run = game.state();
    // Differs from the 90 that goes into the file: the writer must leave this field alone, so that
    // an item read before a failure survives the default.
    run.seasonLengthText = "45";
    writeDefaultConfig(run);
    EXPECT_EQ(game.read("GRMAINT.CFG"), c.file);
    EXPECT_EQ(run.rolloverDate, std::string(c.file).substr(4, 10));
    EXPECT_EQ(run.seasonLengthText, "45");
    EXPECT_EQ(game.read("HELLO.TXT").substr(0, std::string(c.hello).size()), c.hello);
    EXPECT_EQ(game.names(), (std::vector<std::string>{"GRMAINT.CFG", "HELLO.TXT"}));
  }
}

TEST(ReadConfigTest, TheFirstTwoItemsOfTheFile) {
  // An item ends at a comma or a line end, and blanks around it are dropped. Lines without content
  // are passed over, but an empty place before a comma counts as an item: ",06-01-1991" gives an
  // empty length and the date, whereas "90," at a line end still takes its date from the next
  // line. Of 70000 sevens 65536 are kept, and the other 4464 do not turn into the date.
  const struct {
    const char* name;
    std::string content;
    std::string seasonLength;
    std::string rolloverDate;  // "03-14-1991" is the date read from DATE.GRD
  } cases[] = {
      {"two lines", "90\r\n06-01-1991\r\n", "90", "06-01-1991"},
      {"comma form", "60,05-01-1991\r\n", "60", "05-01-1991"},
      {"LF, blanks and empty lines", "  45  \n\n \n  07-01-1991  \n", "45", "07-01-1991"},
      {"CR only, no last line end", "30\r08-01-1991", "30", "08-01-1991"},
      {"comma at the line end", "90,\r\n06-01-1991\r\n", "90", "06-01-1991"},
      {"empty first item", ",06-01-1991\r\n", "", "06-01-1991"},
      {"later lines ignored", "90\r\n06-01-1991\r\n30\r\n", "90", "06-01-1991"},
      {"only a first line", "90\r\n", "90", "03-14-1991"},
      {"empty file", "", "", "03-14-1991"},
      {"only line ends and blanks", "\r\n   \r\n\n", "", "03-14-1991"},
      {"switched off", "NO\r\n06-01-1991\r\n", "NO", "06-01-1991"},
      {"NUL and high bytes",
       "9\0"s
       "0\r\n\xff\xfe-01\r\n",
       "9\0"s
       "0",
       "\xff\xfe-01"},
      {"item cut at 64 KiB", repeat("7", 70000) + "\r\n06-01-1991\r\n", repeat("7", 65536),
       "06-01-1991"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.write("GRMAINT.CFG", c.content);
    RunState& run = game.state();
    // Stands in for a missing second item, so a file with only a length takes this as its rollover
    // date.
    run.lastRunDate = "03-14-1991";
    run.seasonLengthText = "stale";
    EXPECT_FALSE(readConfig(run));
    EXPECT_EQ(run.seasonLengthText, c.seasonLength);
    EXPECT_EQ(run.rolloverDate, c.rolloverDate);
    EXPECT_EQ(game.read("GRMAINT.CFG"), c.content);
    EXPECT_EQ(game.names(), std::vector<std::string>{"GRMAINT.CFG"});
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

TEST(ReadConfigTest, WithoutDateMarkerAMissingDateIsEmpty) {
  GameDir game;
  game.write("GRMAINT.CFG", "90\r\n");
  RunState& run = game.state();
  EXPECT_FALSE(readConfig(run));
  EXPECT_EQ(run.seasonLengthText, "90");
  EXPECT_EQ(run.rolloverDate, "");
}

TEST(ReadConfigTest, UnreadableFileIsReplacedByTheDefault) {
  // The first item lies in the first 64 KiB; the date is only reached by a second read.
  const std::string big = "45\r\n" + repeat("\r\n", 40000) + "07-01-1991\r\n";
  const struct {
    const char* name;
    std::optional<std::string> content;  // none: no GRMAINT.CFG
    Operation operation;
    int nth;  // 0: every such operation fails
    FailureCode code;
    // The default written to the file does not reach this field: when the close fails, the file is
    // replaced by one with 90 while the field keeps 45.
    std::string seasonLength;  // as read before the failure
  } cases[] = {
      {"missing", std::nullopt, Operation::open, 0, FailureCode::notFound, ""},
      {"open refused", "45\r\n07-01-1991\r\n", Operation::open, 0, FailureCode::permissionDenied,
       ""},
      {"first read", "45\r\n07-01-1991\r\n", Operation::read, 0, FailureCode::ioError, ""},
      {"second read", big, Operation::read, 3, FailureCode::ioError, "45"},
      {"close", "45\r\n07-01-1991\r\n", Operation::close, 0, FailureCode::ioError, "45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.platform().setDate(3, 15, 1991);
    if (c.content) game.write("GRMAINT.CFG", *c.content);
    // The rule names GRMAINT.CFG alone, so it does not hit the default, which is written as
    // GRMAINT.CFG.TMP and then renamed.
    FaultRule fault{c.operation, std::string("GRMAINT.CFG"), {}, false, c.code};
    if (c.nth > 0) fault.nth = c.nth;
    game.platform().addFault(fault);
    RunState& run = game.state();
    run.lastRunDate = "03-14-1991";
    EXPECT_TRUE(readConfig(run));
    EXPECT_EQ(run.seasonLengthText, c.seasonLength);
    // Worked out from 15 March, three months on; neither lastRunDate nor the 07-01-1991 of the old
    // file is used once reading has failed.
    EXPECT_EQ(run.rolloverDate, "06-01-1991");
    EXPECT_EQ(game.read("GRMAINT.CFG"), "90\r\n06-01-1991\r\n");
    EXPECT_EQ(game.read("HELLO.TXT"), announced("05", "June 1, 1991"));
    EXPECT_FALSE(run.channel.isOpen());
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

// Whole runs on 03-15-1991 in a game without players; GAB.GRD goes only on a
// rollover day.
TEST(ConfigRunTest, SwitchOffDefaultAndItemForms) {
  // Only NO and no switch the check off; No and nO go on to it and, being no number, become 30.
  // The check moves a date to the first of its month, 07-15 to 07-01. "60,03-01-1991" is past on
  // 15 March, so it rolls over and is set two months on, to 05-01. Without a date the day marker's
  // 03-14 serves, which is past too; with no marker either, a date is set but nothing rolls over.
  const struct {
    const char* name;
    std::optional<std::string> config;  // none: no GRMAINT.CFG
    std::optional<std::string> dateMarker;
    std::string configAfter;
    bool rolledOver;
    std::optional<std::string> hello;
  } cases[] = {
      {"NO", "NO\r\n07-15-1991\r\n", "03-14-1991\r\n", "NO\r\n07-15-1991\r\n", false, {}},
      {"no", "no\r\n07-15-1991\r\n", "03-14-1991\r\n", "no\r\n07-15-1991\r\n", false, {}},
      {"NO with blanks and a comma", "  NO  ,07-15-1991", {}, "  NO  ,07-15-1991", false, {}},
      {"NO with an overdue date", "NO\r\n01-01-1991\r\n", {}, "NO\r\n01-01-1991\r\n", false, {}},
      {"No runs the check", "No\r\n07-15-1991\r\n", {}, "30\r\n07-01-1991\r\n", false, {}},
      {"nO runs the check", "nO\r\n07-01-1991\r\n", {}, "30\r\n07-01-1991\r\n", false, {}},
      {"one line after yesterday's run", "90\r\n", "03-14-1991\r\n", "90\r\n06-01-1991\r\n", true,
       announced("05", "June 1, 1991")},
      {"one line, no day marker",
       "90\r\n",
       {},
       "90\r\n06-01-1991\r\n",
       false,
       announced("05", "June 1, 1991")},
      {"empty, no day marker",
       "",
       {},
       "30\r\n04-01-1991\r\n",
       false,
       announced("03", "April 1, 1991")},
      {"empty after yesterday's run", "", "03-14-1991\r\n", "30\r\n04-01-1991\r\n", true,
       announced("03", "April 1, 1991")},
      {"comma form",
       "60,03-01-1991\r\n",
       {},
       "60\r\n05-01-1991\r\n",
       true,
       announced("04", "May 1, 1991")},
      // The default leaves seasonLengthText empty; a check would have made it 30.
      {"missing: default, no check",
       {},
       "03-14-1991\r\n",
       "90\r\n06-01-1991\r\n",
       false,
       announced("05", "June 1, 1991")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.platform().setDate(3, 15, 1991);
    if (c.config) game.write("GRMAINT.CFG", *c.config);
    if (c.dateMarker) game.write("DATE.GRD", *c.dateMarker);
    game.write("SAILORS.GRD", "");
    game.write("GAB.GRD", std::string(233, 'g'));
    EXPECT_EQ(game.run(), exitDone);
    EXPECT_EQ(game.read("GRMAINT.CFG"), c.configAfter);
    EXPECT_EQ(game.exists("GAB.GRD"), !c.rolledOver);
    EXPECT_EQ(game.exists("HELLO.TXT"), c.hello.has_value());
    if (c.hello && game.exists("HELLO.TXT")) {
      EXPECT_EQ(game.read("HELLO.TXT"), *c.hello);
    }
    EXPECT_FALSE(game.exists("GRMAINT.CFG.TMP"));
  }
}

TEST(ConfigRunTest, FailedDefaultWriteEndsTheRunAndKeepsTheOldFile) {
  const struct {
    // The faults follow the order in which the file is replaced: open, write, flush and close on
    // the temporary, then the rename, whose rule goes by the target's name.
    Operation operation;
    const char* file;
    FailureCode code;
  } cases[] = {
      {Operation::open, "GRMAINT.CFG.TMP", FailureCode::permissionDenied},
      {Operation::write, "GRMAINT.CFG.TMP", FailureCode::diskFull},
      {Operation::flush, "GRMAINT.CFG.TMP", FailureCode::ioError},
      {Operation::close, "GRMAINT.CFG.TMP", FailureCode::ioError},
      {Operation::rename, "GRMAINT.CFG", FailureCode::ioError},
  };
  for (bool oldFile : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(test::operationName(c.operation)) + " " + c.file +
                   (oldFile ? " over an unreadable file" : " with no file"));
      GameDir game;
      game.platform().setNow({1991, 3, 15, 2, 30, 5});
      game.write("SAILORS.GRD", "");
      if (oldFile) {
        game.write("GRMAINT.CFG", "45\r\n07-01-1991\r\n");
        game.platform().addFault(
            {Operation::read, std::string("GRMAINT.CFG"), {}, false, FailureCode::ioError});
      }
      game.platform().addFault({c.operation, std::string(c.file), {}, false, c.code});
      EXPECT_EQ(game.run(), exitFailed);
      const std::string error = "Error " + std::to_string(static_cast<int>(c.code));
      EXPECT_NE(game.platform().consoleSinceClear().find(error + " in line number 2100 \n"),
                std::string::npos);
      EXPECT_EQ(game.read("GRMAINT.ERR"),
                std::string(51, '*') + "\r\n03-15-1991, 02:30:05: " + error + " in line 2100 \r\n");
      // The old file gives way only to the final rename, so a failure at any of these steps, the
      // rename included, leaves its old bytes.
      EXPECT_EQ(game.exists("GRMAINT.CFG"), oldFile);
      if (oldFile) {
        EXPECT_EQ(game.read("GRMAINT.CFG"), "45\r\n07-01-1991\r\n");
      }
      EXPECT_FALSE(game.exists("GRMAINT.CFG.TMP"));
      // The announcements come after the configuration is in place, so none may exist for a date
      // that was never stored.
      EXPECT_FALSE(game.exists("HELLO.TXT"));
    }
  }
}

}  // namespace
}  // namespace grmaint
