// The text report: its exact form for a small game, its sections for the
// cases they tell apart, and its width.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "json_document.h"
#include "report/calendar.h"
#include "report_fixtures.h"
#include "run/run_sequence.h"

namespace grmaint::reportTest {
namespace {

// Runs the report in the harness and returns its standard output. The date is passed with --date,
// so the counts of days do not depend on the day the tests run; the default is the day after the
// small game's last run. Each call also checks for status 0 and an empty standard error, but the
// text is returned even when those checks fail, so a comparison in the caller may then fail as
// well.
std::string textFor(const GameDir& game, const std::string& date = "04-10-1991") {
  ReportHarness harness(game);
  const ReportOutput output = harness.run({"--date", date});
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_EQ(output.err, "");
  return output.out;
}

// The lines of a section: from its heading to the blank line after it.
std::vector<std::string> section(const std::string& text, const std::string& heading) {
  // The heading line itself is not part of the result. A heading that is not found gives an empty
  // vector, and the last section of the report ends with the text, as no blank line follows it.
  std::istringstream lines(text);
  std::vector<std::string> result;
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    // rfind with position 0 looks only at the start of the line, so "Players" finds "Players (4
    // records)" but not "  Players removed". Lines in a section that begin with blanks cannot be
    // taken for a heading; one that began with the heading's own text would be dropped from the
    // result.
    if (line.rfind(heading, 0) == 0)
      inside = true;
    else if (inside && line.empty())
      break;
    else if (inside)
      result.push_back(line);
  }
  return result;
}

TEST(ReportTextTest, SmallGameByteForByte) {
  GameDir game;
  smallGame(game);
  // The text is joined around game.path(), the one part that differs from run to run. The numbers
  // can be checked by hand: Bob was last active on 03-01, which is 31 days to 04-01 and 9 more to
  // 04-10, so 40. In the grid the first coordinate picks the column and the second the row: the
  // holding cell (9,10) is the ninth cell of row 10, where Cara makes it H1.
  const std::string expected =
      "Gullwind Reef report for 04-10-1991 (grreport 2.0.0)\n"
      "  Directory          " +
      game.path() +
      "\n"
      "  Last run           04-09-1991, ended normally\n"
      "  Undo               nothing to undo: there is no undo data (GRMAINT.UND) in\n"
      "                     this directory\n"
      "\n"
      "Players (4 records)\n"
      "   No  Name                           Last active Days  Status\n"
      "    1  Alice                          04-09-1991     1  active\n"
      "    2  Bob                            03-01-1991    40  due for removal\n"
      "    3  Cara                           04-05-1991     5  active\n"
      "    4  Dan                                           0  unknown date\n"
      "\n"
      "Teams (2 records)\n"
      "   No  Team                      Second text   Members\n"
      "    1  Reefers                   Alpha          1 Alice\n"
      "    2  Gulls                     Beta           2 Bob\n"
      "\n"
      "Held at the holding cell (9,10)\n"
      "   No  Name                           Held since   Let go on\n"
      "    3  Cara                           04-01-1991   04-10-1991\n"
      "\n"
      "Gab messages\n"
      "  Records            3\n"
      "  In use             3\n"
      "  Erased by date     2 (in use and more than 14 days old)\n"
      "\n"
      "Season\n"
      "  Rollover           off (GRMAINT.CFG line 1 is NO)\n"
      "\n"
      "Grid (first coordinate across, second down)\n"
      "        1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16\n"
      "    1   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "    2   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "    3   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "    4   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "    5   .  .  1  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "    6   .  .  .  1  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "    7   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "    8   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "    9   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "   10   .  .  .  .  .  .  .  . H1  .  .  .  .  .  .  .\n"
      "   11   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "   12   .  .  .  .  .  .  .  .  .  .  .  1  .  .  .  .\n"
      "   13   S  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "   14   .  S  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "   15   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .\n"
      "   16   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  S\n"
      "  S ship, H holding cell (9,10), a digit: players in the cell (+: ten or\n"
      "  more), . nothing\n"
      "  Ships              (1,13) 1000, (2,14) 2000, (16,16) 25000\n"
      "\n"
      "Past errors (GRMAINT.ERR, the last 5)\n"
      "  Records            none (no GRMAINT.ERR)\n"
      "\n"
      "History (GRMAINT.LOG, the last 14): Rem removed, Emp teams emptied, Rel let go\n"
      "  Lines              none\n"
      "\n"
      "Last night (GRMAINT.LOG, and the undo data for the names)\n"
      "  When               not known: GRMAINT.LOG holds no night\n"
      "\n"
      "Tonight's run on 04-10-1991\n"
      "  Outcome            done: \"Files Updated for 04-10-1991\"\n"
      "  Players removed    2 Bob\n"
      "  Teams emptied      2 Gulls\n"
      "  Players let go     3 Cara\n"
      "  Messages erased    records 2, 3\n"
      "  Season rollover    no\n"
      "  Next rollover      off\n"
      "  Game wiped         no\n"
      "  Files written      DATE.GRD, GAB.GRD, GREEF.GRD, GRMAINT.LOG, GRMAINT.UND,\n"
      "                     SAILORS.GRD, SHIPS.GRD, TEAM.GRD, WHO.GRD\n"
      "  Files deleted      none\n"
      "  Undo data          GRMAINT.UND; grmaint --undo takes this night back until the\n"
      "                     next run\n";
  // The whole output is compared, so a change of wording, width or order in any section has to be
  // made in the text above too.
  EXPECT_EQ(textFor(game), expected);
}

// Checks the section on tonight's run for a refused, a wiped, a failed and a rollover night. Each
// case builds its game with make, then sets the report's date; the two together decide the
// outcome.
TEST(ReportTextTest, OtherOutcomesOfTonightsRun) {
  struct Case {
    const char* name;
    std::string date;
    std::function<void(const GameDir&)> make;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"refused",
       "04-09-1991",
       [](const GameDir& g) { smallGame(g); },
       {"  Outcome            refused: grmaint has already run on 04-09-1991 (DATE.GRD);",
        "                     nothing changes"}},
      {"wiped",
       "04-10-1991",
       [](const GameDir& g) {
         // One player, last active on 01-01, is removed and leaves the game without players, which
         // is what wipes it. The message is a day old, so none is erased by date; it goes with
         // GAB.GRD and is counted as deleted instead. With no DATE.GRD or TEAM.GRD in this game,
         // only two files are listed as deleted.
         g.write("GRMAINT.CFG", crlfLines({"NO"}));
         g.write("SAILORS.GRD", playerRec("Gone", "01-01-1991"));
         g.write("GAB.GRD", gabRec("AB", "04-09-1991"));
       },
       {"  Outcome            no player is left: every *.GRD file is deleted",
        "  Players removed    1 Gone", "  Teams emptied      none", "  Players let go     none",
        "  Messages erased    none", "  Messages deleted   1 message in use, with GAB.GRD",
        "  Season rollover    no", "  Next rollover      off", "  Game wiped         yes",
        "  Files written      GRMAINT.LOG, GRMAINT.UND",
        "  Files deleted      GAB.GRD, SAILORS.GRD",
        "  Undo data          GRMAINT.UND, and the deleted files moved beside it",
        "                     (GRMAINT.UND.N); grmaint --undo takes this night back until",
        "                     the next run"}},
      {"failed",
       "04-10-1991",
       [](const GameDir& g) {
         // "1-1" has no year, so the rollover check stops the run with Error 6. The steps after it
         // are shown as not done: Bob, removed on the same date in the plain small game, stays
         // here, and SAILORS.GRD is not among the files written.
         smallGame(g, crlfLines({"30", "1-1"}));
       },
       {"  Outcome            fails through the error trap; GRMAINT.ERR gets:",
        "                     04-10-1991, 12:00:00: Error 6 in line 2000",
        "  Failure            Error 6: a number or index out of range; line 2000: the",
        "                     rollover check",
        "  Cause              GRMAINT.CFG line 2 (the rollover date) holds '1-1', which",
        "                     the rollover cannot read as a month, day and year up to",
        "                     9999", "  Players removed    none", "  Teams emptied      none",
        "  Players let go     none", "  Messages erased    none", "  Season rollover    no",
        "  Next rollover      1-1", "  Game wiped         no",
        "  Files written      DATE.GRD, GRMAINT.ERR, GRMAINT.LOG, GRMAINT.UND, SHIPS.GRD",
        "  Files deleted      none",
        "  Undo data          GRMAINT.UND; grmaint --undo takes this night back until the",
        "                     next run"}},
      {"rollover",
       "04-10-1991",
       [](const GameDir& g) {
         // The rollover date is nine days past on 04-10, so the season turns. Cara is then moved
         // by the reset rather than let go from the cell, and the three messages go with GAB.GRD,
         // so none is counted as erased by date.
         smallGame(g, crlfLines({"90", "04-01-1991"}));
       },
       {"  Outcome            done: \"Files Updated for 04-10-1991\"", "  Players removed    2 Bob",
        "  Teams emptied      2 Gulls", "  Players let go     none",
        "  Moved by reset     4 state records to a new location", "  Held, now moved    3 Cara",
        "  Messages erased    none", "  Messages deleted   3 messages in use, with GAB.GRD",
        "  Season rollover    yes: a new season starts", "  Next rollover      07-01-1991",
        "  Game wiped         no",
        "  Files written      DATE.GRD, GREEF.GRD, GRMAINT.CFG, GRMAINT.LOG, GRMAINT.UND,",
        "                     HELLO.TXT, SAILORS.GRD, SHIPS.GRD, TEAM.GRD, WHO.GRD",
        "  Files deleted      GAB.GRD",
        "  Undo data          GRMAINT.UND, and the deleted files moved beside it",
        "                     (GRMAINT.UND.N); grmaint --undo takes this night back until",
        "                     the next run"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    each.make(game);
    // The heading carries the date, so a report made for another day would give an empty section
    // and fail here.
    EXPECT_EQ(section(textFor(game, each.date), "Tonight's run on " + each.date), each.expected);
  }
}

// The schedule is shown as the run takes it, with the configured value in brackets where the two
// differ. A length of 120 is taken as 90 days, and 07-15 as the first of its month, 07-01.
TEST(ReportTextTest, TheSeasonAsTheNextRunReadsIt) {
  struct Case {
    const char* config;  // nullptr: no GRMAINT.CFG
    // False removes DATE.GRD, which makes a difference where the configuration has no date of its
    // own.
    bool dayMarker;
    std::string date;
    std::vector<std::string> expected;
  };
  // The days to go can be checked by hand. From 04-10 to 07-01 there are 20 days left in April, 31
  // in May, 30 in June and 1 more: 82. From 04-10-1991 to 05-01-1992 there are 366 to the same day
  // next year, because of 02-29-1992, and 21 more: 387. For 04-11 seen from 03-31 the count is 1,
  // not 11, as it runs to the first of the month. A date that has come is told as today or
  // overdue, with no count.
  const Case cases[] = {
      {nullptr,
       true,
       "04-10-1991",
       {"  Schedule           no GRMAINT.CFG: tonight's run writes the default"}},
      {"no\r\n", true, "04-10-1991", {"  Rollover           off (GRMAINT.CFG line 1 is no)"}},
      {"90\r\n07-01-1991\r\n",
       true,
       "04-10-1991",
       {"  Season length      90 days", "  Rollover date      07-01-1991, 82 days to go"}},
      {"120\r\n07-15-1991\r\n",
       true,
       "04-10-1991",
       {"  Season length      90 days (configured 120)",
        "  Rollover date      07-01-1991 (configured 07-15-1991), 82 days to go"}},
      {"30\r\n05-01-1992\r\n",
       true,
       "04-10-1991",
       {"  Season length      30 days", "  Rollover date      05-01-1992, 387 days to go"}},
      {"30\r\n04-11-1991\r\n",
       true,
       "03-31-1991",
       {"  Season length      30 days",
        "  Rollover date      04-01-1991 (configured 04-11-1991), 1 day to go"}},
      {"30\r\n04-01-1991\r\n",
       true,
       "04-01-1991",
       {"  Season length      30 days",
        "  Rollover date      04-01-1991, today: the season rolls over tonight"}},
      {"30\r\n04-01-1991\r\n",
       true,
       "04-10-1991",
       {"  Season length      30 days",
        "  Rollover date      04-01-1991, overdue: the season rolls over tonight"}},
      {"60\r\n",
       true,
       "04-10-1991",
       {"  Season length      60 days",
        "  Rollover date      04-01-1991 (configured 04-09-1991), overdue: the season",
        "                     rolls over tonight"}},
      {"60\r\n",
       false,
       "04-10-1991",
       {"  Season length      60 days",
        "  Rollover date      none yet: tonight's run schedules the first"}},
      {"30\r\n13-01-1991\r\n",
       true,
       "04-10-1991",
       {"  Season length      30 days", "  Rollover date      13-01-1991, not a date"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.config == nullptr ? "none" : each.config);
    GameDir game;
    smallGame(game);
    if (each.config == nullptr)
      removeFile(game, "GRMAINT.CFG");
    else
      game.write("GRMAINT.CFG", each.config);
    // With only a season length configured, the day in DATE.GRD, 04-09-1991, serves as the
    // configured rollover date and is taken as 04-01. Without that file there is no day to start
    // from, and the report says that tonight's run schedules the first.
    if (!each.dayMarker) removeFile(game, "DATE.GRD");
    EXPECT_EQ(section(textFor(game, each.date), "Season"), each.expected);
  }
}

// The day shown for a held player is the first day on which a real run lets
// the player go: a run the day before keeps the player held.
TEST(ReportTextTest, HeldPlayersGoOnTheDayShown) {
  // heldSince is the text put in Cara's state record, date is the day of the report, and shown is
  // the day expected in the last column.
  struct Case {
    std::string heldSince;
    std::string date;
    std::string shown;
  };
  // The day shown is the second after heldSince, by a count that gives February 28 days in a leap
  // year too: 02-28 leads to 03-02 in 1991 and in 1992, and 02-29-1992 to 03-03. Even 02-30, which
  // is no real day, leads to 03-04 by the same count. A player long overdue, as from 01-01-1980,
  // goes on the report's own day, never on an earlier one. An empty or unreadable date never comes
  // due.
  const Case cases[] = {
      {"04-08-1991", "04-10-1991", "04-10-1991"}, {"04-09-1991", "04-10-1991", "04-11-1991"},
      {"04-10-1991", "04-10-1991", "04-12-1991"}, {"03-31-1991", "04-01-1991", "04-02-1991"},
      {"06-15-1991", "04-10-1991", "06-17-1991"}, {"12-31-1991", "12-31-1991", "01-02-1992"},
      {"02-28-1991", "02-27-1991", "03-02-1991"}, {"02-28-1992", "02-27-1992", "03-02-1992"},
      {"02-29-1992", "02-29-1992", "03-03-1992"}, {"02-30-1991", "02-27-1991", "03-04-1991"},
      {"01-01-1980", "04-10-1991", "04-10-1991"}, {"", "04-10-1991", "never"},
      {"Unknown", "04-10-1991", "never"},         {"13-01-1991", "04-10-1991", "never"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.heldSince + " on " + each.date);
    GameDir game;
    smallGame(game);
    // Only the third record stands in the holding cell, 0910, so Cara is the one player in the
    // section whatever her date is.
    game.write("GREEF.GRD", records({stateRec("0305"), stateRec("0406"),
                                     stateRec("0910", "0", each.heldSince), stateRec("1212")}));
    const std::vector<std::string> held = section(textFor(game, each.date), "Held at");
    // One line of column titles and one for Cara. The check has to stop the test, since held[1] is
    // read next.
    ASSERT_EQ(held.size(), 2u);
    // The date column is filled up with blanks and cut at 11, so the empty date and "Unknown" keep
    // the last column in its place.
    EXPECT_EQ(held[1], "    3  Cara                           " +
                           (each.heldSince + "           ").substr(0, 11) + "  " + each.shown);
    // "never" is no date, and parseCalendarDate would give nothing to take a value from on the
    // next line.
    if (each.shown == "never") continue;
    const CalendarDate day = *parseCalendarDate(each.shown);
    // Offset -1 is the day before the one shown, when Cara must still be held, and 0 the day
    // itself, when she must be gone from the cell. Both are needed: the second alone would also
    // pass if the report named a day too late.
    for (const long offset : {-1L, 0L}) {
      const CalendarDate run = addDays(day, offset);
      // Days before the report's date are not tried, since the day shown is never earlier than
      // that. For 01-01-1980 the day before would let Cara go as well, and the check would fail
      // although the report is right.
      if (dayNumber(run) < dayNumber(*parseCalendarDate(each.date))) continue;
      GameDir real;
      real.write("GRMAINT.CFG", crlfLines({"NO"}));
      // Cara was active on the day of the run itself, so she is not removed for being away, and
      // with the rollover off no reset moves her. Only the holding rule can change her record.
      real.write("SAILORS.GRD", playerRec("Cara", calendarText(run)));
      real.write("GREEF.GRD", stateRec("0910", "0", each.heldSince));
      real.platform().setDate(run.month, run.day, run.year);
      EXPECT_EQ(real.run(), 0);
      // The file holds this one record, whose first four characters are the cell. They must still
      // be 0910 on the day before and must not be on the day itself.
      EXPECT_EQ(real.read("GREEF.GRD").substr(0, 4) == "0910", offset < 0) << calendarText(run);
    }
  }
}

TEST(ReportTextTest, DamagedRecordsAreShownAsDamaged) {
  GameDir game;
  smallGame(game);
  // The bytes 01 and ff are not text, and each is shown as one "?". The date after them can still
  // be read, so the player is counted as active and only marked as damaged.
  std::string bad = playerRec("Bad\x01Name\xff", "04-09-1991");
  // A record is 68 bytes long. The third, 29 zero bytes and 39 blanks, is free and not called
  // damaged. The fourth ends after 40 bytes, which leaves its name but no date. It has to come
  // last, or the records after it would be read from the wrong place.
  game.write("SAILORS.GRD",
             records({playerRec("Alice", "04-09-1991"), bad, std::string(29, '\0') + blanks(39),
                      playerRec("Cut", "04-09-1991").substr(0, 40)}));
  // The members are pairs of digits: 01 is Alice, 99 is a number no player has, and 00 is an empty
  // place that is not shown.
  game.write("TEAM.GRD", teamRec("Reef\x7f", "Alpha", "01990000"));
  const std::string text = textFor(game);
  EXPECT_EQ(section(text, "Players"),
            (std::vector<std::string>{
                "   No  Name                           Last active Days  Status",
                "    1  Alice                          04-09-1991     1  active",
                "    2  Bad?Name?                      04-09-1991     1  active, damaged",
                "    3                                                   free",
                "    4  Cut                                           0  unknown date, damaged",
                "  damaged: cut short by the end of its file, or holding bytes that are not",
                "  text (shown as ?)"}));
  EXPECT_EQ(section(text, "Teams"),
            (std::vector<std::string>{
                "   No  Team                      Second text   Members",
                "    1  Reef?                     Alpha          1 Alice",
                "                                               99 (no player)",
                "                                               (damaged record)"}));
}

TEST(ReportTextTest, ADateBeforeLastMonthCounts31AndANoteUnderThePlayersSaysSo) {
  const std::string heading = "   No  Name                           Last active Days  Status";
  // The two notes are expected when a count of 31 is on show, since that number can stand for any
  // date before last month as well as for exactly 31 days.
  const std::string note1 =
      "  Days as the maintenance counts them: every date before last month counts";
  const std::string note2 = "  31 days, however long ago it is";
  // The first case has two counts that stand for more than 31 days. In the second, 31 is exact,
  // yet the notes still appear. The third has no 31 and so no notes. Together they also show the
  // limit: 30 days is active and 31 is due for removal.
  const struct {
    std::vector<std::string> players;
    std::vector<std::string> section;
  } cases[] = {
      // 61 days back, and a year back: both count 31, as the run counts them.
      {{playerRec("Ann", "04-09-1991"), playerRec("Ben", "02-08-1991"),
        playerRec("Col", "04-10-1990")},
       {heading, "    1  Ann                            04-09-1991     1  active",
        "    2  Ben                            02-08-1991    31  due for removal",
        "    3  Col                            04-10-1990    31  due for removal", note1, note2}},
      // Last month is counted exactly, 31 days included.
      {{playerRec("Ann", "03-10-1991"), playerRec("Ben", "03-01-1991")},
       {heading, "    1  Ann                            03-10-1991    31  due for removal",
        "    2  Ben                            03-01-1991    40  due for removal", note1, note2}},
      // No 31 shown, no note; a free record shows no count.
      {{playerRec("Ann", "03-11-1991"), std::string(68, ' '), playerRec("Dan", "")},
       {heading, "    1  Ann                            03-11-1991    30  active",
        "    2                                                   free",
        "    3  Dan                                           0  unknown date"}},
  };
  for (const auto& each : cases) {
    // The first player's line tells the cases apart; the line before it is the same heading in all
    // of them.
    SCOPED_TRACE(each.section[1]);
    GameDir game;
    smallGame(game);
    std::string players;
    for (const std::string& player : each.players) players += player;
    game.write("SAILORS.GRD", players);
    EXPECT_EQ(section(textFor(game), "Players"), each.section);
  }
}

TEST(ReportTextTest, TheGridShowsShipsPlayersAndTheHoldingCell) {
  GameDir game;
  smallGame(game);
  std::vector<std::string> players, states;
  // Ten players go to (1,13), the eleventh to the holding cell (9,10), and the twelfth, P11, to
  // 1799, which lies outside the 16 by 16 grid. Q follows at (2,14), and Nowhere, the fourteenth,
  // has no state record at all.
  for (int n = 0; n < 12; ++n) {
    players.push_back(playerRec("P" + std::to_string(n), "04-09-1991"));
    states.push_back(stateRec(n < 10 ? "0113" : n == 10 ? "0910" : "1799"));
  }
  players.push_back(playerRec("Q", "04-09-1991"));
  states.push_back(stateRec("0214"));
  players.push_back(playerRec("Nowhere", "04-09-1991"));  // no state record
  std::string sailors, greef;
  for (const auto& p : players) sailors += p;
  for (const auto& s : states) greef += s;
  game.write("SAILORS.GRD", sailors);
  game.write("GREEF.GRD", greef);
  // The third line does not have the form of a ship and is only counted. The last one does, but 17
  // is off the grid, so it is listed among the ships and not drawn.
  game.write("SHIPS.GRD", crlfLines({"1,13,1000", "2,14,2000", "x,1,1", "16,16,25000", "17,1,5"}));
  const std::vector<std::string> grid = section(textFor(game), "Grid");
  ASSERT_EQ(grid.size(), 22u);
  EXPECT_EQ(grid[10], "   10   .  .  .  .  .  .  .  . H1  .  .  .  .  .  .  .");
  // A cell has room for one digit, so ten players are shown as "+", here behind the S of the ship
  // in the same cell.
  EXPECT_EQ(grid[13], "   13  S+  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .");
  EXPECT_EQ(grid[14], "   14   . S1  .  .  .  .  .  .  .  .  .  .  .  .  .  .");
  EXPECT_EQ(grid[16], "   16   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  S");
  EXPECT_EQ(grid[19], "  Ships              (1,13) 1000, (2,14) 2000, (16,16) 25000, (17,1) 5");
  EXPECT_EQ(grid[20],
            "                     1 line of SHIPS.GRD not of the form first,second,amount");
  // Players are listed with their record number, which counts from 1, so P11 is number 12.
  EXPECT_EQ(grid[21], "  Off the grid       12 P11, 14 Nowhere");
}

// Runs of erased messages are joined and a long list ends with its count;
// a list of more runs than the report keeps (every other one of 100
// messages) shows the first ones, then "..." and the count.
TEST(ReportTextTest, ALongListOfErasedMessagesIsShownAsRanges) {
  // Among the first 40, record 5 and those from 31 on are new and stay, which leaves the ranges
  // 1-4 and 6-30, or 29 records. From 41 to 80 old and new take turns, which adds 20 single
  // records up to 79 and makes 49.
  std::string runs;
  for (int g = 1; g <= 40; ++g)
    runs += gabRec("AB", g == 5 || g > 30 ? "04-09-1991" : "01-01-1991");
  for (int g = 41; g <= 80; g += 2) runs += gabRec("AB", "01-01-1991") + gabRec("AB", "04-09-1991");
  // The 50 odd records are old and none touches another, so each is a run of its own. The list
  // stops after 63, the 32nd of them, but the count still covers all 50.
  std::string everyOther;
  for (int g = 1; g <= 100; ++g)
    everyOther += gabRec("AB", g % 2 == 1 ? "01-01-1991" : "04-09-1991");
  const struct {
    std::string gab;
    // The line on the season rollover is expected too, which shows that the list ends where it
    // should and no further line of it follows.
    std::vector<std::string> shown;
  } cases[] = {
      {runs,
       {"  Messages erased    1-4, 6-30, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59, 61, 63,",
        "                     65, 67, 69, 71, 73, 75, 77, 79 (49 records)",
        "  Season rollover    no"}},
      {everyOther,
       {"  Messages erased    1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31,",
        "                     33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59, 61,",
        "                     63, ... (50 records)", "  Season rollover    no"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.shown.front());
    GameDir game;
    smallGame(game);
    game.write("GAB.GRD", each.gab);
    const std::vector<std::string> tonight = section(textFor(game), "Tonight's run on 04-10-1991");
    const auto erased = std::find_if(tonight.begin(), tonight.end(), [](const std::string& line) {
      return line.starts_with("  Messages erased");
    });
    ASSERT_LE(erased + static_cast<std::ptrdiff_t>(each.shown.size()), tonight.end());
    EXPECT_EQ(
        std::vector<std::string>(erased, erased + static_cast<std::ptrdiff_t>(each.shown.size())),
        each.shown);
  }
}

// Fills the game with long names, long lists and overlong settings, so that the report has to wrap
// or cut in many sections at once.
TEST(ReportTextTest, EveryLineFitsEightyColumns) {
  GameDir game;
  const std::string longName(29, 'N');
  std::string sailors, greef, teams;
  for (int n = 1; n <= 120; ++n) {
    // Every third player is long away, which makes 40 to remove on 04-10, and every fifth is held
    // in the cell, which makes 24. The lists of removed and held players are thus both long.
    sailors += playerRec(longName, n % 3 == 0 ? "01-01-1991" : "04-09-1991", longName);
    greef += stateRec(n % 5 == 0 ? "0910" : "0101", "1", n % 5 == 0 ? "04-09-1991" : "", "1");
  }
  for (int t = 1; t <= 12; ++t)
    teams += teamRec(std::string(24, 'T'), std::string(12, 'S'), "01020304");
  game.write("SAILORS.GRD", sailors);
  game.write("GREEF.GRD", greef);
  game.write("TEAM.GRD", teams);
  std::string ships, gab;
  for (int s = 1; s <= 300; ++s) ships += std::to_string(s % 16 + 1) + ",16,999999999\r\n";
  for (int g = 0; g < 500; ++g) gab += gabRec("AB", "01-01-1991");
  game.write("SHIPS.GRD", ships);
  game.write("GAB.GRD", gab);
  // Neither line can be read as a season length or a date. The report may quote them, but has to
  // keep within its width when it does; the 300 letters in DATE.GRD do the same for the day of the
  // last run.
  game.write("GRMAINT.CFG", crlfLines({std::string(200, '9'),
                                       std::string(100, 'x') + " " + std::string(100, 'y')}));
  game.write("DATE.GRD", std::string(300, 'd') + "\r\n");
  // The later the date, the more is due: on 12-31 every player and message in this game is more
  // than a month old.
  for (const std::string date : {"04-10-1991", "04-09-1991", "12-31-1991"}) {
    SCOPED_TRACE(date);
    const std::string text = textFor(game, date);
    EXPECT_EQ(firstLongLine(text), "");
    // An empty text has no long line either, so this makes sure that there was a report to
    // measure.
    EXPECT_NE(text.find("Players (120 records)"), std::string::npos);
  }
}

// The morning after: the report names the players the night removed, from
// the undo data, and says whether grmaint --undo takes the night back; after
// a wipe, the top says so instead of "none".
TEST(ReportTextTest, TheMorningAfterNamesTheNightsPlayers) {
  // Writes four records of which the third is free, so the numbers shown are 1, 2 and 4. The
  // quotes in Cy's name have to come through both the text and the JSON. lastActive is the date of
  // Bob and Cy, and decides when they are removed.
  const auto threePlayers = [](const GameDir& game, const std::string& lastActive) {
    game.write("GRMAINT.CFG", crlfLines({"NO"}));
    game.write("SAILORS.GRD",
               records({playerRec("Ann", "03-31-1991"), playerRec("Bob", lastActive),
                        std::string(68, ' '), playerRec("Cy \"the\" Reef", lastActive)}));
    // Ann held since 03-30, Bob alone in the Gulls.
    game.write("GREEF.GRD",
               records({stateRec("0910", "0", "03-30-1991"), stateRec("0406", "1", "", "2", "b"),
                        stateRec("1212"), stateRec("1213")}));
    game.write("TEAM.GRD", records({teamRec("Reefers", "Alpha", "00000000"),
                                    teamRec("Gulls", "Beta", "02000000", "75")}));
  };
  const struct {
    const char* name;
    std::string bobAndCy;
    // The nights are run in this order. The first removes nobody and sets the day from which the
    // days without a run are counted for the second, which is the one reported.
    std::vector<DateTime> nights;
    std::string reportDate;
    std::string lastRun;
    std::vector<std::string> expected;
  } cases[] = {
      {"two of three removed",
       "03-01-1991",
       {{1991, 3, 31, 3, 0, 0}, {1991, 4, 1, 3, 0, 0}},
       "04-01-1991",
       "  Last run           04-01-1991, ended normally",
       {"  When               04-01-1991 03:00", "  Outcome            done",
        "  Players            3 before, 1 after", "  Players removed    2 Bob, 4 Cy \"the\" Reef",
        "  Players let go     1 Ann", "  Teams emptied      2 Gulls",
        "  Undo               grmaint --undo takes it back"}},
      {"a wipe after 61 days without a run",
       "03-31-1991",
       {{1991, 3, 31, 3, 0, 0}, {1991, 5, 31, 3, 0, 0}},
       "05-31-1991",
       "  Last run           last night (05-31-1991 03:00) wiped the game: 3 players\n"
       "                     removed after 61 days without a run; grmaint --undo takes\n"
       "                     it back",
       {"  When               05-31-1991 03:00", "  Outcome            wiped the game",
        "  Players            3 before, 0 after",
        "  Players removed    1 Ann, 2 Bob, 4 Cy \"the\" Reef", "  Players let go     none",
        "  Teams emptied      2 Gulls", "  Undo               grmaint --undo takes it back"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    threePlayers(game, c.bobAndCy);
    for (const DateTime& night : c.nights) {
      game.platform().setNow(night);
      // A real run writes the log and the undo data that the report reads afterwards. Its failure
      // ends the test, since the report would then tell of another night.
      ASSERT_EQ(runMaintenance(game.platform(), nullptr, true, game.path()), 0);
    }
    const std::string text = textFor(game, c.reportDate);
    EXPECT_EQ(section(text, "Last night"), c.expected) << text;
    // The newlines on both sides make this match whole lines, with nothing before or after the
    // expected text.
    EXPECT_NE(text.find("\n" + c.lastRun + "\n"), std::string::npos) << text;

    ReportHarness harness(game);
    // The same night is read again as JSON, from the same directory, to check that both forms of
    // the report agree.
    const ReportOutput output = harness.run({"--json", "--date", c.reportDate});
    ASSERT_EQ(output.status, 0) << output.err;
    const std::optional<nlohmann::json> document = parseJson(output.out);
    ASSERT_TRUE(document);
    const nlohmann::json& night = (*document)["last_night"];
    std::vector<std::string> names;
    for (const nlohmann::json& player : night["players_removed"])
      names.push_back(std::to_string(player["number"].get<int>()) + " " +
                      player["name"].get<std::string>());
    // Only the second case ends in May, so the month tells the wipe from the ordinary night.
    const bool wipe = c.nights.back().month == 5;
    const std::vector<std::string> removed =
        wipe ? std::vector<std::string>{"1 Ann", "2 Bob", "4 Cy \"the\" Reef"}
             : std::vector<std::string>{"2 Bob", "4 Cy \"the\" Reef"};
    EXPECT_EQ(names, removed);
    // In the wipe Ann is among the removed players, so she is not named as let go as well.
    EXPECT_EQ(night["players_let_go"],
              wipe ? nlohmann::json::array()
                   : nlohmann::json::parse(R"([{"number": 1, "name": "Ann"}])"));
    // The Reefers had no members before the night, so only the Gulls count as emptied, in both
    // cases.
    EXPECT_EQ(night["teams_emptied_named"],
              nlohmann::json::parse(R"([{"number": 2, "name": "Gulls"}])"));
    EXPECT_EQ(night["wiped"], wipe);
    EXPECT_EQ(night["days_without_run"], wipe ? 61 : 1);
    EXPECT_EQ(night["undo_ready"], true);
    EXPECT_TRUE(night["undone"].is_null());
  }
}

// A good night, then one that failed before it could record its day: the
// failure is told against its own night, as the history dates it, not
// against the day DATE.GRD still holds.
TEST(ReportTextTest, AFailureIsToldAgainstItsOwnNight) {
  GameDir game;
  smallGame(game, crlfLines({"NO"}));
  // DATE.GRD stays at 01-08, the last night that recorded its day, while the history below ends
  // with a failed night on 01-09.
  game.write("DATE.GRD", "01-08-2027\r\n");
  game.write("GRMAINT.LOG",
             "01-08-2027 03:00:00 done players=4->4 removed=0 teams-emptied=0 released=0 "
             "erased=0 reset=no wiped=no undo=none ms=20\r\n"
             "01-09-2027 03:00:00 failed:4@6 players=4->4 removed=0 teams-emptied=0 released=0 "
             "erased=0 reset=no wiped=no undo=none ms=5\r\n");
  game.write("GRMAINT.ERR",
             std::string(51, '*') + "\r\n01-09-2027, 03:00:00: Error 4 in line 6 \r\n");
  const std::string text = textFor(game, "01-09-2027");
  EXPECT_NE(
      text.find(
          "\n  Last run           01-08-2027; the night of 01-09-2027 03:00 failed (see Past\n"
          "                     errors)\n"),
      std::string::npos)
      << text;
  // The failed night changed no player, so 4 stand before and after. There is no GRMAINT.UND in
  // this game, so the report gives the reason why the night cannot be taken back.
  EXPECT_EQ(section(text, "Last night"),
            (std::vector<std::string>{
                "  When               01-09-2027 03:00",
                "  Outcome            failed with Error 4 in line 6 (see Past errors)",
                "  Players            4 before, 4 after", "  Players removed    none",
                "  Players let go     none", "  Teams emptied      none",
                "  Undo               grmaint --undo cannot take it back: nothing to undo: there",
                "                     is no undo data (GRMAINT.UND) in this directory"}));
}

}  // namespace
}  // namespace grmaint::reportTest
