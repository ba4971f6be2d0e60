#include "players/day_count.h"

#include <gtest/gtest.h>

#include <string>

#include "data/run_state.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

using namespace std::string_literals;
using test::GameDir;

TEST(DaysSinceTest, CountsWholeDaysBackToTheDate) {
  const struct {
    int month, day, year;  // today
    std::string date;
    Number elapsedDays;
    Number dateMonth;
  } cases[] = {
      {4, 10, 1991, "04-10-1991", 0, 4},  // the text equals today's
      {4, 10, 1991, "04-03-1991", 7, 4},
      {4, 10, 1991, "04-09-1991", 1, 4},
      {4, 10, 1991, "04-25-1991", 0, 4},  // a later day of the month
      {4, 10, 1991, "03-31-1991", 10, 3},
      {4, 10, 1991, "03-20-1991", 21, 3},
      {4, 10, 1991, "03-05-1991", 36, 3},
      {4, 10, 1991, "02-10-1991", 31, 2},
      {4, 10, 1991, "01-10-1991", 31, 1},
      {4, 10, 1991, "07-01-1991", 0, 7},  // a later month
      {4, 10, 1991, "04-10-1992", 0, 4},  // a later year
      {4, 10, 1991, "04-10-1990", 31, 4},
      {4, 10, 1991, "12-31-1990", 31, 12},
      {4, 10, 1991, "13-01-1991", 0, 13},  // no month 13
      {4, 10, 1991, "13-01-1990", 0, 13},
      {4, 10, 1991, "Unknown   ", 0, 0},
      {4, 10, 1991, "          ", 0, 0},
      {4, 10, 1991, std::string(10, '\0'), 0, 0},
      {4, 10, 1991, "", 0, 0},
      {4, 10, 1991, "04", 31, 4},  // too short: the year reads as 4
      {4, 10, 1991, "\xff\xff-10-1991", 0, 0},
      {4, 1, 1991, "03-31-1991", 1, 3},
      {3, 1, 1991, "02-28-1991", 1, 2},
      {3, 1, 1992, "02-28-1992", 1, 2},  // February has 28 days in a leap year too
      {3, 1, 1992, "02-29-1992", 0, 2},
      {1, 1, 1991, "12-31-1990", 1, 12},
      {1, 10, 1991, "12-15-1990", 26, 12},
      {1, 10, 1991, "12-15-1989", 31, 12},
      {1, 10, 1991, "01-10-1990", 31, 1},
      {2, 1, 1991, "12-05-1990", 31, 12},
      {1, 1, 1991, "11-30-1990", 31, 11},
      {5, 31, 1991, "05-01-1991", 30, 5},
      {6, 1, 1991, "05-01-1991", 31, 5},
      {12, 31, 1991, "11-01-1991", 60, 11},  // the month before counts exactly, above 31
  };
  GameDir game;
  RunState& run = game.state();
  for (const auto& c : cases) {
    game.platform().setDate(c.month, c.day, c.year);
    const DayCount count = daysSince(run, c.date);
    EXPECT_EQ(count.elapsedDays, c.elapsedDays)
        << '"' << c.date << "\" on " << c.month << '-' << c.day << '-' << c.year;
    EXPECT_EQ(count.dateMonth, c.dateMonth)
        << '"' << c.date << "\" on " << c.month << '-' << c.day << '-' << c.year;
  }
  EXPECT_TRUE(game.platform().operations().empty());
}

TEST(DaysSinceTest, ReadsTheClockAtEachCallAndGivesTheCallerItsLabelBack) {
  GameDir game;
  RunState& run = game.state();
  run.currentStep = stepLabel::playerPass;
  game.platform().setDate(4, 10, 1991);
  EXPECT_EQ(daysSince(run, "04-10-1991").elapsedDays, 0);
  game.platform().setDate(4, 12, 1991);
  EXPECT_EQ(daysSince(run, "04-10-1991").elapsedDays, 2);
  EXPECT_EQ(run.currentStep, stepLabel::playerPass);
}

}  // namespace
}  // namespace grmaint
