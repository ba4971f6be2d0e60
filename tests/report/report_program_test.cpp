// grreport's program entry and its command line: options, dates, what counts
// as a game directory, and the real program's exit statuses and output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/game_files.h"
#include "report/report_options.h"
#include "report_fixtures.h"
#include "support/program_run.h"

namespace grmaint::reportTest {
namespace {

const std::string tryHelp = "; try 'grreport --help'\n";

TEST(ReportCommandLineTest, HelpAndVersionGoToStandardOutput) {
  GameDir game;
  ReportHarness harness(game);
  const ReportOutput help = harness.runWithout({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, reportUsage());
  // A search with rfind from position 0 can match only at the start, so this tests that the output
  // begins with the text.
  EXPECT_EQ(help.out.rfind("Usage: grreport [--as USER] [--date DATE] [--json] [DIR]\n"
                           "       grreport --check [--as USER] [--date DATE] [--json] [DIR...]\n",
                           0),
            0u);
  EXPECT_EQ(help.err, "");
  const ReportOutput version = harness.runWithout({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "grreport 2.0.0\n");
  EXPECT_EQ(version.err, "");
  // Neither looks at a directory: none is needed, and nothing is made.
  EXPECT_TRUE(harness.temporaryAreaEmpty());
}

// Follows the quoted date in the message. The earlier cases below write the same words out in
// full, so a new wording must go into both.
const std::string dateHelp =
    ": give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a day of that month";

// `message` is the middle of the expected line: the test puts the program's name before it and
// tryHelp after it. The last argument labels a failure, so `arguments` must not be empty.
struct UsageCase {
  std::vector<std::string> arguments;
  std::string message;
};

TEST(ReportCommandLineTest, UsageErrorsEndWithStatus64AndOneLine) {
  // Many dates lie just outside the calendar: months 00 and 13, day 00, 04-31, and 02-29 in 1991
  // and in 1900, which is divisible by 100 but not by 400. Others have a wrong shape. A final
  // `--date` lacks its value, while `--date=` gives an empty one and so counts as malformed. Of
  // three directories the message names the first two. Each byte that is not printable ASCII
  // becomes one '?', so \xc3\xa9 gives two, and the option of 52 characters is cut after 40.
  const UsageCase cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-j"}, "unknown option '-j'"},
      {{"--json", "--date"}, "option '--date' needs a date MM-DD-YYYY or YYYY-MM-DD"},
      {{"a", "b"},
       "more than one directory given ('a' and 'b'); only --check and --html take several"},
      {{"--json", "a", "b", "c"},
       "more than one directory given ('a' and 'b'); only --check and --html take several"},
      {{"--date", "13-01-1991"},
       "malformed date '13-01-1991': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a "
       "day of that "
       "month"},
      {{"--date", "00-10-1991"},
       "malformed date '00-10-1991': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a "
       "day of that "
       "month"},
      {{"--date", "02-30-1991"},
       "malformed date '02-30-1991': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a "
       "day of that "
       "month"},
      {{"--date", "02-29-1991"},
       "malformed date '02-29-1991': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a "
       "day of that "
       "month"},
      {{"--date", "02-29-1900"},
       "malformed date '02-29-1900': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a "
       "day of that "
       "month"},
      {{"--date", "04-31-1991"},
       "malformed date '04-31-1991': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a "
       "day of that "
       "month"},
      {{"--date", "04-00-1991"},
       "malformed date '04-00-1991': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a "
       "day of that "
       "month"},
      {{"--date", "1-1-1991"},
       "malformed date '1-1-1991': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a day "
       "of that month"},
      {{"--date", "01-01-91"},
       "malformed date '01-01-91': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a day "
       "of that month"},
      {{"--date", "01/01/1991"},
       "malformed date '01/01/1991': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a "
       "day of that "
       "month"},
      {{"--date", " 1-01-1991"},
       "malformed date ' 1-01-1991': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a "
       "day of that "
       "month"},
      {{"--date", "01-01-0000"},
       "malformed date '01-01-0000': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a "
       "day of that "
       "month"},
      {{"--date", "garbage"},
       "malformed date 'garbage': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a day "
       "of that month"},
      {{"--date", "1991-02-29"}, "malformed date '1991-02-29'" + dateHelp},
      {{"--date", "1991-13-01"}, "malformed date '1991-13-01'" + dateHelp},
      {{"--date", "1991-04-31"}, "malformed date '1991-04-31'" + dateHelp},
      {{"--date", "0000-01-01"}, "malformed date '0000-01-01'" + dateHelp},
      {{"--date", "1991-4-10"}, "malformed date '1991-4-10'" + dateHelp},
      {{"--date", "1991-04-1x"}, "malformed date '1991-04-1x'" + dateHelp},
      {{"--date", "1991/04/10"}, "malformed date '1991/04/10'" + dateHelp},
      {{"--date", "19910-4-10"}, "malformed date '19910-4-10'" + dateHelp},
      {{"--date", "04-1991-10"}, "malformed date '04-1991-10'" + dateHelp},
      // Arguments are shown as grmaint shows them: printable, a long one cut short.
      {{"--b\x1bll\x7f\xc3\xa9"}, "unknown option '--b?ll" + std::string(3, '?') + "'"},
      {{"--date", "\x1b[2J"}, "malformed date '?[2J'" + dateHelp},
      {{"a\nb", "c\r"},
       "more than one directory given ('a?b' and 'c?'); only --check and --html take several"},
      {{"--" + std::string(50, 'x')}, "unknown option '--" + std::string(38, 'x') + "...'"},
      {{"--date="},
       "malformed date '': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to 12 and a day of that "
       "month"},
  };
  GameDir game;
  smallGame(game);
  for (const UsageCase& usage : cases) {
    SCOPED_TRACE(usage.arguments.back());
    ReportHarness harness(game);
    const ReportOutput output = harness.runWithout(usage.arguments);
    // 64 is EX_USAGE of sysexits.h. The exact comparison of both streams also fails on a partial
    // report or a second line of error.
    EXPECT_EQ(output.status, 64);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "grreport: " + usage.message + tryHelp);
  }
}

TEST(ReportCommandLineTest, DatesOfTheRealCalendarAreTaken) {
  GameDir game;
  smallGame(game);
  // The counterpart of the refused dates: 1992 is a leap year as a multiple of 4, 2000 as a
  // multiple of 400, and year 0001 is taken where 0000 is not.
  for (const std::string date :
       {"02-29-1992", "02-29-2000", "12-31-1991", "01-01-0001", "04-30-1991"}) {
    SCOPED_TRACE(date);
    ReportHarness harness(game);
    const ReportOutput output = harness.run({"--date", date});
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.out.rfind("Gullwind Reef report for " + date + " (grreport 2.0.0)\n", 0), 0u);
    const ReportOutput joined = harness.run({"--date=" + date});
    // The harness sets the same clock for each run, so the whole outputs can be compared, not just
    // the titles.
    EXPECT_EQ(joined.out, output.out);
    // The same day as ISO 8601 gives the same report.
    const std::string iso = date.substr(6) + "-" + date.substr(0, 5);
    EXPECT_EQ(harness.run({"--date", iso}).out, output.out) << iso;
    EXPECT_EQ(harness.run({"--date=" + iso}).out, output.out) << iso;
  }
}

TEST(ReportCommandLineTest, WithoutADateTheReportIsForTodayOnTheClock) {
  GameDir game;
  smallGame(game);
  ReportHarness harness(game);
  // Set before the run, because a platform gets its time when it is made. One second later would
  // be 03-01, so a report that slipped to the next day would show it in the title.
  harness.today = {1992, 2, 29, 23, 59, 59};
  const ReportOutput output = harness.run({});
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_EQ(output.out.rfind("Gullwind Reef report for 02-29-1992 (grreport 2.0.0)\n", 0), 0u);
}

TEST(ReportCommandLineTest, OnlyADirectoryWithAGameFileIsAGameDirectory) {
  namespace fs = std::filesystem;
  // The same game directories as grmaint's: any one of the game's files.
  GameDir game;
  // Neither this name nor the next makes a game directory. DATE.GRD.TMP merely begins with a game
  // file's name, so names must match as a whole.
  game.write("NOTES.TXT", "mine");
  game.write("DATE.GRD.TMP", "");
  fs::create_directory(fs::path(game.path()) / "sub");
  game.write("plain", "a plain file");
  // Starts with the quote that closes the directory's name. The game files are spelled out, so a
  // change to the list in the message must be made here too.
  const std::string notGame =
      "' is not a game directory (it holds none of DATE.GRD, SHIPS.GRD, SAILORS.GRD, GREEF.GRD, "
      "TEAM.GRD, WHO.GRD, GAB.GRD, GRMAINT.CFG, HELLO.TXT, GRMAINT.ERR); nothing was done\n"
      "grreport: to start a new game there, create an empty SAILORS.GRD first, as the game's "
      "user\n";
  // A directory with other files, an empty one, a plain file and a path that does not exist must
  // all get the same status and words.
  for (const std::string& directory :
       {game.path(), game.path() + "/sub", game.path() + "/plain", game.path() + "/missing"}) {
    SCOPED_TRACE(directory);
    ReportHarness harness(game);
    const ReportOutput output = harness.runWithout({directory});
    EXPECT_EQ(output.status, 3);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "grreport: '" + directory + notGame);
    EXPECT_TRUE(harness.temporaryAreaEmpty());
  }
  // The other way round: each name on its own, even as an empty file, makes a game directory, and
  // the report must succeed although the other files are missing.
  for (const std::string_view marker : gameFileNames) {
    SCOPED_TRACE(marker);
    GameDir one;
    one.write(std::string(marker), "");
    ReportHarness harness(one);
    EXPECT_EQ(harness.run({}).status, 0);
  }
}

TEST(ReportCommandLineTest, ADirectoryThatCannotBeReadIsAFailureNotADirectoryWithoutAGame) {
  // When the listing fails, a game cannot be told from an empty directory. Both must end with 1,
  // not with the 3 of a directory without a game, and so must the check.
  for (const bool withGame : {false, true}) {
    for (const char* check : {"", "--check"}) {
      SCOPED_TRACE(std::string(withGame ? "game " : "empty ") + check);
      GameDir game;
      if (withGame) smallGame(game);
      ReportHarness harness(game);
      // The harness calls this hook when the report asks for its platform, so the fault is in
      // place before the listing. It matches because run passes the harness's own path unchanged.
      harness.onGameDirectory = [](TestPlatform& platform) {
        platform.addFault({test::Operation::list, {}, {}, false, FailureCode::ioError});
      };
      std::vector<std::string> arguments;
      if (*check != '\0') arguments.push_back(check);
      const ReportOutput output = harness.run(arguments);
      EXPECT_EQ(output.status, 1);
      EXPECT_EQ(output.out, "");
      EXPECT_EQ(output.err, "grreport: cannot read the directory '" + game.path() +
                                "': injected list failure\n");
      EXPECT_TRUE(harness.temporaryAreaEmpty());
    }
  }
}

TEST(ReportCommandLineTest, OptionsMayComeInAnyOrderAndADashDashEndsThem) {
  namespace fs = std::filesystem;
  GameDir game;
  smallGame(game);
  // A game directory whose name looks like an option.
  const fs::path dashed = fs::path(game.path()) / "--json";
  fs::create_directory(dashed);
  std::ofstream(dashed / "DATE.GRD") << "04-09-1991\r\n";
  ReportHarness harness(game);
  // Both runs have an option after the directory, so parsing must go on past the first plain
  // argument.
  const ReportOutput first = harness.runWithout({"--json", game.path(), "--date", "04-10-1991"});
  const ReportOutput second = harness.runWithout({"--date", "04-10-1991", game.path(), "--json"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, second.out);
  // Two equal text reports would also pass the comparison above; the brace shows that `--json`
  // took effect.
  EXPECT_EQ(first.out.front(), '{');
  // The name must be given bare, since a path before it would keep it from looking like an option,
  // so the test has to stand in the game directory. The working directory belongs to the whole
  // process and is put back for the tests that follow.
  const fs::path previous = fs::current_path();
  fs::current_path(game.path());
  const ReportOutput dashedDirectory = harness.runWithout({"--date", "04-10-1991", "--", "--json"});
  fs::current_path(previous);
  EXPECT_EQ(dashedDirectory.status, 0) << dashedDirectory.err;
  // The title of the text report shows that `--json` after the dashes was taken as the directory,
  // not as the option.
  EXPECT_EQ(dashedDirectory.out.rfind("Gullwind Reef report", 0), 0u);
}

using test::ProgramRun;

// Starts the built program as a process of its own, so the tests see its real exit status and
// output streams.
ProgramRun runGrreport(const std::vector<std::string>& arguments) {
  return test::runProgram(GRREPORT_PROGRAM, arguments);
}

TEST(ReportCommandLineTest, TheProgramGivesTheLibrarysOutputAndStatus) {
  GameDir game;
  smallGame(game);
  GameDir scratch;
  const ReportSystem real = realReportSystem();
  // Program and library get the same arguments over the same directory. The date is given, so that
  // midnight passing between the two runs does not change the report's day.
  const ProgramRun text = runGrreport({"--date", "04-10-1991", game.path()});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, runReport({"--date", "04-10-1991", game.path()}, real).out);
  EXPECT_EQ(text.err, "");
  const ProgramRun json = runGrreport({"--json", "--date", "04-10-1991", game.path()});
  EXPECT_EQ(json.out, runReport({"--json", "--date", "04-10-1991", game.path()}, real).out);
  EXPECT_EQ(runGrreport({"--version"}).out, "grreport 2.0.0\n");
  EXPECT_EQ(runGrreport({"--help"}).status, 0);
  const ProgramRun bad = runGrreport({"--date", "02-30-1991", game.path()});
  EXPECT_EQ(bad.status, 64);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("malformed date '02-30-1991'"), std::string::npos);
  // Nothing was written to `scratch`, so it holds no game file, and the library's status 3 must
  // arrive as the exit status.
  EXPECT_EQ(runGrreport({scratch.path()}).status, 3);
}

}  // namespace
}  // namespace grmaint::reportTest
