#include "players/day_count.h"

#include <gtest/gtest.h>

#include <array>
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
  for (const auto& c : cases) {
    GameDir game;
    RunState& run = game.state();
    game.platform().setDate(c.month, c.day, c.year);
    const DayCount count = daysSince(run, c.date);
    EXPECT_EQ(count.elapsedDays, c.elapsedDays)
        << '"' << c.date << "\" on " << c.month << '-' << c.day << '-' << c.year;
    EXPECT_EQ(count.dateMonth, c.dateMonth)
        << '"' << c.date << "\" on " << c.month << '-' << c.day << '-' << c.year;
    EXPECT_TRUE(game.platform().operations().empty());
  }
}

// A run counts every record against one day: the clock is read at its first
// count, and a run that passes midnight meanwhile still counts against the
// day it began counting on. A repeated text gives the count of the last one,
// and a text after it is counted anew.
TEST(DaysSinceTest, TakesTodayOnceARunAndGivesTheCallerItsLabelBack) {
  GameDir game;
  RunState& run = game.state();
  run.currentStep = stepLabel::playerPass;
  int reads = 0;
  game.platform().setClock([&reads](int read) {
    reads = read;
    return read == 1 ? DateTime{1991, 4, 10, 23, 59, 59} : DateTime{1991, 4, 11, 0, 0, 1};
  });
  const struct {
    const char* date;
    Number elapsedDays;
  } counts[] = {
      {"04-03-1991", 7}, {"04-03-1991", 7}, {"04-04-1991", 6}, {"04-03-1991", 7},
      {"04-10-1991", 0}, {"04-11-1991", 0}, {"04-10-1991", 0},
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(daysSince(run, c.date).elapsedDays, c.elapsedDays);
    EXPECT_EQ(run.currentStep, stepLabel::playerPass);
  }
  EXPECT_EQ(reads, 1);
}

// The digit-by-digit reading of a well-formed date gives numericValue's
// numbers, and every text that is not one takes numericValue's road: the
// odd dates at the border of the two.
TEST(DateNumbersTest, EveryTextGivesNumericValuesNumbers) {
  const struct {
    std::string text;
    Number month, day, year;
  } cases[] = {
      {"04-10-1991", 4, 10, 1991},
      {"00-00-0000", 0, 0, 0},
      {"99-99-9999", 99, 99, 9999},
      {"04/10/1991", 4, 10, 1991},  // characters 3 and 6 are never read
      {"04x10\0001991"s, 4, 10, 1991},
      {" 4-10-1991", 4, 10, 1991},
      {"4 -10-1991", 4, 10, 1991},
      {"+4-10-1991", 4, 10, 1991},
      {"-4-10-1991", -4, 10, 1991},
      {"4.-10-1991", 4, 10, 1991},
      {".5-10-1991", 0.5, 10, 1991},
      {"04-1.-1991", 4, 1, 1991},
      {"04-10-1e91", 4, 10, 1},
      {"04-10- 991", 4, 10, 991},
      {"04-10-+991", 4, 10, 991},
      {"04-10-19.1", 4, 10, static_cast<Number>(19.1)},
      {"04-10-199", 4, 10, -199},    // nine characters: the year from "-199"
      {"04-10-19911", 4, 10, 9911},  // eleven: the year from the last four
      {"0a-10-1991", 0, 10, 1991},
      {"\xff"
       "4-10-1991",
       0, 10, 1991},
      {"\0\0\0\0\0\0\0\0\0\0"s, 0, 0, 0},
      {"", 0, 0, 0},
      {"04", 4, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const DateNumbers fast = dateNumbers(c.text);
    const DateNumbers general = dateNumbersByValue(c.text);
    const auto numbers = [](const DateNumbers& n) { return std::array{n.month, n.day, n.year}; };
    EXPECT_EQ(numbers(fast), (std::array{c.month, c.day, c.year}));
    EXPECT_EQ(numbers(general), numbers(fast));
  }
}

}  // namespace
}  // namespace grmaint
