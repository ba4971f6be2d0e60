/*
 * Tests how the season length is corrected, when a rollover is due, which date comes next and in
 * what order the results reach the disk. A ScheduleGame puts recognisable old contents in the
 * files and the season length and rollover date straight into the run state; checkRollover then
 * works on that state, and the tests compare files and state with what was there before. Faults
 * have to be added between the two, after the setup and before the check. A failure arrives as a
 * RunFailure, while the step it belongs to is read from currentStep in the run state.
 */
#include "rollover/rollover_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "data/run_state.h"
#include "rollover/rollover_fixtures.h"
#include "support/expected.h"

namespace grmaint::rolloverTest {
namespace {

using test::FaultRule;

// Holds neither a season length nor a date: the values under test come from the run state, and a
// GRMAINT.CFG that still reads like this was not rewritten.
const std::string oldConfig = "old\r\n";
const std::string oldState = stateRec("0305", "GULL", "1", "1");
const std::string oldGab(233, 'g');

// A game of one player with a gab message: a rollover resets the state record
// and deletes GAB.GRD.
struct ScheduleGame {
  ScheduleGame(int month, int day, int year, std::string seasonLength, std::string rolloverDate) {
    game.platform().setDate(month, day, year);
    game.write("GRMAINT.CFG", oldConfig);
    game.write("GREEF.GRD", oldState);
    game.write("GAB.GRD", oldGab);
    RunState& run = game.state();
    run.seasonLengthText = std::move(seasonLength);
    run.rolloverDate = std::move(rolloverDate);
  }
  RunState& run() { return game.state(); }
  // True if the state record changed. It also expects GAB.GRD to be gone exactly when the reset
  // ran, so a test that keeps the file from being deleted has to compare GREEF.GRD itself.
  bool rolledOver() {
    const bool reset = game.read("GREEF.GRD") != oldState;
    EXPECT_EQ(reset, !game.exists("GAB.GRD"));
    return reset;
  }

  GameDir game;
};

// The leading number goes down to the nearest of 30, 60 and 90, and anything below 30 becomes 30:
// 59.9 gives 30, 89 gives 60, 120 gives 90, and text without a number gives 30. The changed flag
// is about the number, not its spelling, so 060 becomes 60 in the run state but counts as
// unchanged.
TEST(NormaliseSeasonLengthTest, ThirtySixtyOrNinety) {
  const struct {
    const char* text;
    Number days;
    const char* normalised;
    bool changed;
  } cases[] = {
      {"30", 30, "30", false},   {"60", 60, "60", false},       {"90", 90, "90", false},
      {"45", 30, "30", true},    {"75", 60, "60", true},        {"120", 90, "90", true},
      {"95", 90, "90", true},    {"29", 30, "30", true},        {"", 30, "30", true},
      {"days", 30, "30", true},  {"-60", 30, "30", true},       {"59.9", 30, "30", true},
      {"61", 60, "60", true},    {"89", 60, "60", true},        {"060", 60, "60", false},
      {"90.0", 90, "90", false}, {" 30 days", 30, "30", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // Directly, and through the check on a day that is no rollover day.
    GameDir game;
    RunState& run = game.state();
    run.seasonLengthText = c.text;
    const SeasonLength season = normaliseSeasonLength(run);
    EXPECT_EQ(season.days, c.days);
    EXPECT_EQ(season.changed, c.changed);
    EXPECT_EQ(run.seasonLengthText, c.normalised);

    ScheduleGame schedule(4, 10, 1991, c.text, "06-01-1991");
    checkRollover(schedule.run());
    // With no rollover due and the date already on the first, a changed number is what makes the
    // check rewrite the file; for 060 the tidied text stays in memory.
    EXPECT_EQ(schedule.game.read("GRMAINT.CFG"),
              c.changed ? std::string(c.normalised) + "\r\n06-01-1991\r\n" : oldConfig);
    EXPECT_EQ(schedule.run().seasonLengthText, c.normalised);
    EXPECT_FALSE(schedule.rolledOver());
  }
}

// A date is due once its year and month are not later than today's, whatever its day: 03-20-1991
// is due on 03-15-1991. The next date counts from today's month, not from the missed date: on
// 02-10-1992, 90 days are three months and give 05-01-1992; in November, 11 + 3 = 14 becomes month
// 2 of the next year. Text of four or more characters that is no proper date counts as due, while
// an empty one gets a first date without a reset.
TEST(CheckRolloverTest, RolloverDaysAndTheNextDate) {
  const struct {
    const char* name;
    int month, day, year;  // today
    const char* seasonLength;
    const char* rolloverDate;
    std::optional<std::string> config;  // none: the file keeps its content
    bool rolledOver;
    // The day codes use the month before the new date, so January 1 is announced under 12.
    std::optional<std::string> hello;  // none: no HELLO.TXT
  } cases[] = {
      {"day made 01, not due", 6, 10, 1991, "90", "07-15-1991", "90\r\n07-01-1991\r\n", false, {}},
      {"later this year", 4, 10, 1991, "90", "06-01-1991", {}, false, {}},
      {"earlier month next year", 5, 10, 1991, "90", "03-01-1992", {}, false, {}},
      {"next year's January", 12, 31, 1991, "90", "01-01-1992", {}, false, {}},
      {"due today", 3, 1, 1991, "90", "03-01-1991", "90\r\n06-01-1991\r\n", true,
       announcements("05", "June 1, 1991")},
      {"overdue this month", 3, 20, 1991, "90", "03-01-1991", "90\r\n06-01-1991\r\n", true,
       announcements("05", "June 1, 1991")},
      {"overdue by a year", 2, 10, 1992, "90", "01-01-1991", "90\r\n05-01-1992\r\n", true,
       announcements("04", "May 1, 1992")},
      {"into the next year", 11, 5, 1991, "90", "11-01-1991", "90\r\n02-01-1992\r\n", true,
       announcements("01", "February 1, 1992")},
      {"last run's date", 3, 15, 1991, "90", "03-14-1991", "90\r\n06-01-1991\r\n", true,
       announcements("05", "June 1, 1991")},
      {"later day of this month", 3, 15, 1991, "90", "03-20-1991", "90\r\n06-01-1991\r\n", true,
       announcements("05", "June 1, 1991")},
      {"sixty days over the year end", 11, 1, 1991, "60", "11-01-1991", "60\r\n01-01-1992\r\n",
       true, announcements("12", "January 1, 1992")},
      {"thirty days in December", 12, 1, 1991, "30", "12-01-1991", "30\r\n01-01-1992\r\n", true,
       announcements("12", "January 1, 1992")},
      {"length corrected on the day", 3, 1, 1991, "45", "03-01-1991", "30\r\n04-01-1991\r\n", true,
       announcements("03", "April 1, 1991")},
      {"length text tidied on the day", 3, 1, 1991, "060", "03-01-1991", "60\r\n05-01-1991\r\n",
       true, announcements("04", "May 1, 1991")},
      {"not a date", 4, 10, 1991, "90", "xx-yy-zzzz", "90\r\n07-01-1991\r\n", true,
       announcements("06", "July 1, 1991")},
      {"four characters", 4, 10, 1991, "90", "1234", "90\r\n07-01-1991\r\n", true,
       announcements("06", "July 1, 1991")},
      {"five characters", 4, 10, 1991, "90", "03-01", "90\r\n07-01-1991\r\n", true,
       announcements("06", "July 1, 1991")},
      {"two-digit year", 4, 10, 1991, "90", "03-05-91", "90\r\n07-01-1991\r\n", true,
       announcements("06", "July 1, 1991")},
      {"first date", 11, 20, 1991, "90", "", "90\r\n02-01-1992\r\n", false,
       announcements("01", "February 1, 1992")},
      {"first date, no length", 5, 9, 1991, "", "", "30\r\n06-01-1991\r\n", false,
       announcements("05", "June 1, 1991")},
      {"first date on the first", 3, 1, 1991, "60", "", "60\r\n05-01-1991\r\n", false,
       announcements("04", "May 1, 1991")},
      {"first date into the next year", 10, 15, 1991, "120", "", "90\r\n01-01-1992\r\n", false,
       announcements("12", "January 1, 1992")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScheduleGame schedule(c.month, c.day, c.year, c.seasonLength, c.rolloverDate);
    checkRollover(schedule.run());
    GameDir& game = schedule.game;
    EXPECT_EQ(game.read("GRMAINT.CFG"), c.config.value_or(oldConfig));
    EXPECT_EQ(schedule.rolledOver(), c.rolledOver);
    EXPECT_EQ(game.exists("HELLO.TXT"), c.hello.has_value());
    if (c.hello && game.exists("HELLO.TXT")) {
      EXPECT_EQ(game.read("HELLO.TXT"), *c.hello);
    }
    if (c.config) {
      // The file is the two texts of the run state, each ended by CR LF, so both must agree after
      // a rewrite.
      EXPECT_EQ(schedule.run().seasonLengthText + "\r\n" + schedule.run().rolloverDate + "\r\n",
                *c.config);
    }
    EXPECT_FALSE(game.exists("GRMAINT.CFG.TMP"));
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

// These lengths lie between the empty text, which means no date yet, and four characters, which
// the table above treats as due. The failure comes before anything is written, and the run state
// keeps the date as it was.
TEST(CheckRolloverTest, DateOfOneToThreeCharactersIsOutOfRange) {
  for (const char* date : {"1", "12", "123"}) {
    SCOPED_TRACE(date);
    ScheduleGame schedule(4, 10, 1991, "90", date);
    try {
      checkRollover(schedule.run());
      ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::outOfRange);
      EXPECT_EQ(schedule.run().currentStep, stepLabel::rolloverCheck);
    }
    EXPECT_EQ(schedule.run().rolloverDate, date);
    EXPECT_EQ(schedule.game.read("GRMAINT.CFG"), oldConfig);
    EXPECT_FALSE(schedule.rolledOver());
  }
}

TEST(CheckRolloverTest, GabFileThatCannotBeDeletedIsPassedOver) {
  const struct {
    const char* name;
    bool gabFile;
    bool removeRefused;
  } cases[] = {{"no gab file", false, false}, {"deletion refused", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScheduleGame schedule(3, 1, 1991, "90", "03-01-1991");
    GameDir& game = schedule.game;
    if (!c.gabFile) std::filesystem::remove(game.path() + "/GAB.GRD");
    if (c.removeRefused) {
      game.platform().addFault(
          {Operation::remove, std::string("GAB.GRD"), {}, false, FailureCode::permissionDenied});
    }
    // Set beforehand to show that a check that succeeds gives the caller's step back.
    schedule.run().currentStep = stepLabel::recordDay;
    EXPECT_NO_THROW(checkRollover(schedule.run()));
    EXPECT_EQ(schedule.run().currentStep, stepLabel::recordDay);
    EXPECT_EQ(game.read("GRMAINT.CFG"), "90\r\n06-01-1991\r\n");
    // Compared directly, because rolledOver() would fail where the reset ran but the gab file
    // stayed.
    EXPECT_NE(game.read("GREEF.GRD"), oldState);
    EXPECT_EQ(game.exists("GAB.GRD"), c.gabFile);
    EXPECT_EQ(game.read("HELLO.TXT"), announcements("05", "June 1, 1991"));
  }
}

TEST(CheckRolloverTest, YearPastNineThousandNineHundredNinetyNineIsOutOfRangeBeforeTheReset) {
  // Three months after December 9999 is March 10000, too long for a four-digit year. The next date
  // is worked out before the reset, so the failure leaves the records, the configuration and
  // HELLO.TXT untouched.
  ScheduleGame schedule(12, 1, 9999, "90", "12-01-9999");
  GameDir& game = schedule.game;
  schedule.run().currentStep = stepLabel::recordDay;
  const auto failure = test::failureOf([&] { checkRollover(schedule.run()); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), FailureCode::outOfRange);
  EXPECT_EQ(schedule.run().currentStep, stepLabel::nextSeason);
  EXPECT_FALSE(schedule.rolledOver());
  EXPECT_EQ(game.read("GRMAINT.CFG"), oldConfig);
  EXPECT_FALSE(game.exists("HELLO.TXT"));
}

// The new configuration commits the rollover: the reset's record files are
// durable, the gab file gone and the announcements written before it.
TEST(CheckRolloverTest, EverythingElseOfTheRolloverIsDurableBeforeTheNewConfiguration) {
  ScheduleGame schedule(3, 1, 1991, "90", "03-01-1991");
  GameDir& game = schedule.game;
  checkRollover(schedule.run());
  std::vector<std::string> before;
  for (const auto& op : game.platform().operations()) {
    // This rename puts the new configuration in place. Collecting stops here, so anything done
    // later would be missing from the list.
    if (op.operation == Operation::rename && op.fileName == "GRMAINT.CFG") break;
    if (op.operation == Operation::sync || op.operation == Operation::remove ||
        op.operation == Operation::rename) {
      before.push_back(test::operationName(op.operation) + (" " + op.fileName));
    }
  }
  // The order among the four is left open; what counts is that they all precede the rename.
  std::sort(before.begin(), before.end());
  EXPECT_EQ(before, (std::vector<std::string>{"remove GAB.GRD", "rename HELLO.TXT",
                                              "sync GREEF.GRD", "sync WHO.GRD"}));
  EXPECT_EQ(game.read("GRMAINT.CFG"), "90\r\n06-01-1991\r\n");
}

TEST(CheckRolloverTest, FailedConfigWriteIsReportedWithItsStep) {
  const struct {
    const char* name;
    const char* rolloverDate;
    // A date of 06-15-1991 is not due but is corrected to 06-01-1991, and that write belongs to
    // the check's own step; 04-01-1991 is due today, so its write comes after the reset, under
    // rolloverConfig.
    Label label;
    bool reset;  // the reset ran before the failed write
  } cases[] = {
      {"corrected value", "06-15-1991", stepLabel::rolloverCheck, false},
      {"first date", "", stepLabel::rolloverCheck, false},
      {"after the reset", "04-01-1991", stepLabel::rolloverConfig, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScheduleGame schedule(4, 1, 1991, "90", c.rolloverDate);
    GameDir& game = schedule.game;
    // The new text goes to a temporary file that then replaces the old one, so a full disk here
    // must leave the old configuration whole and no temporary file behind.
    game.platform().addFault(
        {Operation::write, std::string("GRMAINT.CFG.TMP"), {}, false, FailureCode::diskFull});
    try {
      checkRollover(schedule.run());
      ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::diskFull);
      EXPECT_EQ(schedule.run().currentStep, c.label);
    }
    EXPECT_EQ(game.read("GRMAINT.CFG"), oldConfig);
    EXPECT_FALSE(game.exists("GRMAINT.CFG.TMP"));
    // After a reset, the gab file and the announcements come before the
    // configuration, which commits the rollover.
    EXPECT_EQ(game.read("GREEF.GRD") != oldState, c.reset);
    EXPECT_EQ(game.exists("GAB.GRD"), !c.reset);
    // A first date leaves no HELLO.TXT here, as its configuration is written before the
    // announcements; after a reset the order is reversed.
    EXPECT_EQ(game.exists("HELLO.TXT"), c.reset);
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

}  // namespace
}  // namespace grmaint::rolloverTest
