// grreport --html: the page of one game and of several, what it shows of the
// game and what a public page leaves out, hostile names as text, the page's
// own file, and a page of bounded size for the largest games.
#include "report/html_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "report/html_markup.h"
#include "report_fixtures.h"
#include "support/markup_check.h"
#include "undo/history_log.h"

namespace grmaint::reportTest {
namespace {

namespace fs = std::filesystem;

// Builds game directories on disk, runs the report on them through ReportHarness and searches the
// returned text for literal pieces of markup, so a changed attribute order fails here as changed
// data does. Tests fill the directory first, often with smallGame and then single files over it,
// and run the report afterwards. History lines start in night(), go through historyLine into
// GRMAINT.LOG and come back as marks that occurrences() counts. Tests of -o give the page a
// directory of its own, so that a leftover temporary file shows in a count of its files.
const std::string policyMeta =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
    "'unsafe-inline'\"/>";

// Counts the places where the piece starts, moving on by one character after a match, so
// overlapping matches count too: "aa" is found twice in "aaa". Callers often leave off the closing
// quote of a class, which makes the piece a prefix: '<rect class="cell' also counts the cells of
// class "cell holding".
std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// Makes one history entry with values the tests can search for: the time is fixed at 03:00:00 and
// two messages are erased. The reset flag is not a parameter; a caller that needs a rollover sets
// it on the result.
HistoryEntry night(std::string date, HistoryEntry::Outcome outcome, std::uint64_t before,
                   std::uint64_t after) {
  HistoryEntry entry;
  entry.date = std::move(date);
  entry.time = "03:00:00";
  entry.outcome = outcome;
  entry.counts.playersBefore = before;
  entry.counts.playersAfter = after;
  // The counts are unsigned, so a plain subtraction would wrap to a huge number when more players
  // are left than before. 6 before and 5 after give 1 removed; 5 and 5 give 0.
  entry.counts.removed = before > after ? before - after : 0;
  entry.counts.erased = 2;
  // A failure code and label go with a failed night alone. The page joins them to the outcome,
  // which is why the first test looks for "failed:71@3000".
  if (outcome == HistoryEntry::Outcome::failed) {
    entry.failureCode = 71;
    entry.failureLabel = 3000;
  }
  return entry;
}

// Four nights: a rollover, a failure, the undo of a rollover and an ordinary night.
std::string fourNights() {
  // One player fewer and the reset flag: the one night here that has to get a rollover mark.
  HistoryEntry rollover = night("04-06-1991", HistoryEntry::Outcome::done, 6, 5);
  rollover.counts.reset = true;
  // The undo of a rollover night puts the season back: no rollover of its own.
  HistoryEntry undone = night("04-08-1991", HistoryEntry::Outcome::undone, 5, 5);
  // The flag is set here as well, so a page that drew the rollover mark from the flag without
  // looking at the outcome would show two of them, and the first test expects one.
  undone.counts.reset = true;
  // Dates rise from 04-06 to 04-09 in file order. The outcomes add up to two done, one failed and
  // one undone, the numbers the first test counts.
  return historyLine(rollover) +
         historyLine(night("04-07-1991", HistoryEntry::Outcome::failed, 5, 5)) +
         historyLine(undone) + historyLine(night("04-09-1991", HistoryEntry::Outcome::done, 5, 4));
}

// Checks the full page piece by piece against smallGame and the four nights. Exact counts are used
// for the marks, because a mark drawn twice would pass a plain find.
TEST(HtmlPageTest, ShowsTheGameOnTheReefAndItsNights) {
  GameDir game;
  smallGame(game);
  game.write("GRMAINT.LOG", fourNights());
  ReportHarness harness(game);
  const ReportOutput page = harness.run({"--html"});
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(page.err, "");
  const std::string& html = page.out;
  const test::MarkupCheck check = test::checkMarkup(html);
  EXPECT_TRUE(check.wellFormed()) << check.problem;
  // rfind with a start position of 0 can match at the very beginning and nowhere else, so this is
  // a test for a prefix: the doctype, the root element, the charset and the policy have to open
  // the page in this order.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">"
                       "<head><meta charset=\"utf-8\"/>" +
                           policyMeta,
                       0),
            0u);
  // Nothing that a browser would fetch or run.
  for (const char* absent : {"<script", "<link", "<img", "<iframe", "src=", "href=\"http", "url(",
                             "@import", "onload=", "onerror="}) {
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  }
  // The grid is 16 by 16, which makes 256 cells. The open-ended class name takes in the holding
  // cell, which the next check then finds once at 9,10.
  EXPECT_EQ(occurrences(html, "<rect class=\"cell"), 256u);
  EXPECT_EQ(occurrences(html, "<rect class=\"cell holding\" data-cell=\"9,10\""), 1u);
  // One mark for each player, at the cell its state record holds.
  EXPECT_EQ(occurrences(html, "<circle class=\"player\""), 4u);
  for (const char* mark :
       {"data-player=\"1\" data-cell=\"3,5\"", "data-player=\"2\" data-cell=\"4,6\"",
        "data-player=\"3\" data-cell=\"9,10\"", "data-player=\"4\" data-cell=\"12,12\""}) {
    // The piece ties class, player number and cell together in one tag, so a right number at a
    // wrong cell is not counted.
    EXPECT_EQ(occurrences(html, "<circle class=\"player\" " + std::string(mark)), 1u) << mark;
  }
  EXPECT_NE(html.find("<title>1 Alice at (3,5)</title>"), std::string::npos);
  EXPECT_NE(html.find("<li data-player=\"2\">2 Bob at (4,6)</li>"), std::string::npos);
  // The ships of SHIPS.GRD on their cells, with their amounts.
  EXPECT_EQ(occurrences(html, "<g class=\"ship\""), 3u);
  EXPECT_NE(
      html.find(
          "<g class=\"ship\" data-cell=\"16,16\"><title>ship at (16,16), amount 25000</title>"),
      std::string::npos);
  EXPECT_NE(html.find("<li>(2,14) amount 2000</li>"), std::string::npos);
  // One point for each night, and the marks of the nights that were no
  // ordinary done.
  EXPECT_EQ(occurrences(html, "<circle class=\"point"), 4u);
  EXPECT_EQ(occurrences(html, "data-outcome=\"done\""), 2u);
  EXPECT_EQ(occurrences(html, "data-outcome=\"failed:71@3000\""), 1u);
  // The outcome of an undone night stands without a code, unlike that of the failed one.
  EXPECT_EQ(occurrences(html, "data-outcome=\"undone\""), 1u);
  // Two of the four entries carry the reset flag, yet one mark is right: the undone night gets the
  // undo mark instead.
  EXPECT_EQ(occurrences(html, "<g class=\"mark rollover\">"), 1u);
  EXPECT_EQ(occurrences(html, "<g class=\"mark failure\">"), 1u);
  EXPECT_EQ(occurrences(html, "<g class=\"mark undo\">"), 1u);
  // A bar is expected for each night, also for the failed and the undone one, where 5 players
  // before and 5 after make the removed count zero.
  EXPECT_EQ(occurrences(html, "<rect class=\"bar removed\""), 4u);
  EXPECT_EQ(occurrences(html, "<text class=\"date\""), 4u);
  // The label under a night is month and day without the year.
  EXPECT_NE(html.find(">04-06</text>"), std::string::npos);
  EXPECT_EQ(html.find("no history yet"), std::string::npos);
  // Tonight's run with the names, last night, the check and the heading.
  EXPECT_NE(html.find("<dt>Players removed</dt><dd>2 Bob</dd>"), std::string::npos);
  EXPECT_NE(html.find("<dt>Players let go</dt><dd>3 Cara</dd>"), std::string::npos);
  EXPECT_NE(html.find("<dt>Undo</dt><dd>nothing to undo"), std::string::npos);
  EXPECT_NE(html.find("<h3>The check (grreport --check)</h3>"), std::string::npos);
  EXPECT_NE(html.find("<footer>Made 1991-04-10 12:00:00 by grreport 2.0.0</footer>"),
            std::string::npos);
  // The page is the same, made again.
  EXPECT_EQ(harness.run({"--html"}).out, html);
}

// A missing log and a missing SHIPS.GRD are ordinary states: the status stays 0 and the page says
// in words what is absent. The check for points makes sure that no empty chart is drawn beside the
// "no history yet" text.
TEST(HtmlPageTest, AGameWithoutHistoryOrShipsSaysSo) {
  GameDir game;
  smallGame(game);
  removeFile(game, "SHIPS.GRD");
  ReportHarness harness(game);
  const ReportOutput page = harness.run({"--html"});
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_NE(page.out.find("<p class=\"no-history\">no history yet</p>"), std::string::npos);
  EXPECT_NE(page.out.find("<h4>Ships (SHIPS.GRD)</h4><p>none (no SHIPS.GRD)</p>"),
            std::string::npos);
  EXPECT_EQ(page.out.find("<circle class=\"point"), std::string::npos);
  EXPECT_TRUE(test::checkMarkup(page.out).wellFormed());
}

// Pairs the raw bytes of a name with their escaped form. A byte outside printable ASCII turns into
// one question mark, so the two bytes of an e with an accent in UTF-8 become two; a single quote
// stays as it is.
struct HostileName {
  std::string stored;  // as the player file holds it
  std::string shown;   // as the page's text holds it
};

TEST(HtmlPageTest, HostileNamesShowAsText) {
  // The last name already holds "&amp;", which has to come out as "&amp;amp;": text from a game is
  // escaped even where it looks escaped, or the reader would see a different name than the file
  // holds.
  const HostileName names[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"q\" & 'a' <b>", "&quot;q&quot; &amp; 'a' &lt;b&gt;"},
      {"\x01\x1b[31mred\x7f", "??[31mred?"},
      {"caf\xc3\xa9 \xff", "caf?? ?"},
      {"&amp; ]]> <!--", "&amp;amp; ]]&gt; &lt;!--"},
  };
  GameDir game;
  smallGame(game);
  std::vector<std::string> players;
  std::vector<std::string> states;
  for (const HostileName& name : names) {
    players.push_back(playerRec(name.stored, "04-09-1991"));
    // All five players stand on the same cell, so the expected titles below differ in number and
    // name and share the ending "at (7,7)".
    states.push_back(stateRec("0707"));
  }
  std::string playerFile;
  std::string stateFile;
  for (std::size_t k = 0; k < players.size(); ++k) {
    playerFile += players[k];
    stateFile += states[k];
  }
  // The player file and the state file are matched by position, record k of one with record k of
  // the other, so both are replaced together and with the same number of records.
  game.write("SAILORS.GRD", playerFile);
  game.write("GREEF.GRD", stateFile);
  // Ship lines with markup and quotes where numbers belong. If the page quoted such a line
  // unescaped, the search for "<b>" below would find it, as it would for the second name.
  game.write("SHIPS.GRD", crlfLines({"<b>,1,2", "7,7,\"3\""}));
  ReportHarness harness(game);
  // Both kinds of page run through the same checks for markup and bytes, since a public page is
  // built from the same hostile files.
  for (const bool publicPage : {false, true}) {
    std::vector<std::string> arguments = {"--html"};
    if (publicPage) arguments.push_back("--public");
    const ReportOutput page = harness.run(arguments);
    ASSERT_EQ(page.status, 0) << page.err;
    const test::MarkupCheck check = test::checkMarkup(page.out);
    EXPECT_TRUE(check.wellFormed()) << check.problem;
    EXPECT_EQ(page.out.find("<script"), std::string::npos);
    EXPECT_EQ(page.out.find("<b>"), std::string::npos);
    for (const char c : page.out) {
      // A plain char may be signed, and 0xff would then compare as -1. The conversion makes the
      // range test right on any platform; a newline is the one control character let through.
      const auto byte = static_cast<unsigned char>(c);
      ASSERT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7f)) << static_cast<int>(byte);
    }
    // A public page holds no names, so the search for their escaped forms is for the full page
    // alone.
    if (publicPage) continue;
    for (std::size_t k = 0; k < std::size(names); ++k) {
      // Players are numbered from 1 by their place in the file, while the array counts from 0.
      const std::string number = std::to_string(k + 1);
      EXPECT_NE(page.out.find("<title>" + number + " " + names[k].shown + " at (7,7)</title>"),
                std::string::npos)
          << names[k].shown;
    }
  }
}

TEST(HtmlPageTest, APublicPageLeavesOutLocationsAmountsAndNames) {
  GameDir game;
  smallGame(game);
  game.write("GRMAINT.LOG", fourNights());
  ReportHarness harness(game);
  // The full page of the same game is the control: each piece has to be found there before its
  // absence from the public page means anything. Without it, a reworded page would let the test
  // pass while checking nothing.
  const ReportOutput full = harness.run({"--html"});
  const ReportOutput page = harness.run({"--html", "--public"});
  ASSERT_EQ(page.status, 0) << page.err;
  const std::string& html = page.out;
  EXPECT_TRUE(test::checkMarkup(html).wellFormed());
  // What the full page shows and the public one does not.
  for (const char* left : {"Alice", "Bob", "Cara", "Dan", "<circle class=\"player\"", "amount ",
                           "25000", "data-player", ": 1 player</title>", "Held at"}) {
    EXPECT_NE(full.out.find(left), std::string::npos) << left;
    EXPECT_EQ(html.find(left), std::string::npos) << left;
  }
  // What it still shows: the grid, the holding cell, where ships lie, the
  // nights and tonight's counts by number.
  EXPECT_EQ(occurrences(html, "<rect class=\"cell"), 256u);
  EXPECT_EQ(occurrences(html, "<rect class=\"cell holding\""), 1u);
  EXPECT_EQ(occurrences(html, "<g class=\"ship\""), 3u);
  EXPECT_EQ(occurrences(html, "<circle class=\"point"), 4u);
  // Bob is player 2, and the full page has "2 Bob" at this place. The number stays and the name
  // goes.
  EXPECT_NE(html.find("<dt>Players removed</dt><dd>2</dd>"), std::string::npos);
  EXPECT_NE(html.find("<p class=\"public\">"), std::string::npos);
}

// The morning after a night that removed two players: the page names them
// from the undo data, as the text report does; the public page gives the
// count only.
TEST(HtmlPageTest, LastNightNamesThePlayersItRemovedButNotOnAPublicPage) {
  // Two real maintenance runs make the undo data and the log here, in place of files written by
  // hand, because the names of removed players are no longer in the player file afterwards.
  GameDir game;
  game.write("GRMAINT.CFG", crlfLines({"NO"}));
  game.write("SAILORS.GRD", records({playerRec("Ann", "03-31-1991"), playerRec("Bob", "03-01-1991"),
                                     playerRec("Cy", "03-01-1991")}));
  game.write("GREEF.GRD", records({stateRec("0406"), stateRec("1212"), stateRec("1213")}));
  // Bob and Cy were last active on 03-01, which is 30 days before the first run and 31 before the
  // second. The page is expected to put their removal under the second night, so the order of the
  // two runs matters.
  for (const DateTime& night : {DateTime{1991, 3, 31, 3, 0, 0}, DateTime{1991, 4, 1, 3, 0, 0}}) {
    game.platform().setNow(night);
    // A night that failed would leave no removal to report, so the test stops here and does not go
    // on to confusing failures below.
    ASSERT_EQ(runMaintenance(game.platform(), nullptr, true, game.path()), 0);
  }
  ReportHarness harness(game);
  const ReportOutput full = harness.run({"--html", "--date", "04-01-1991"});
  ASSERT_EQ(full.status, 0) << full.err;
  EXPECT_NE(full.out.find("<dt>Night of</dt><dd>04-01-1991 03:00</dd>"), std::string::npos);
  EXPECT_NE(full.out.find("<dt>Players removed</dt><dd>2 Bob, 3 Cy</dd>"), std::string::npos)
      << full.out;
  const ReportOutput page = harness.run({"--html", "--public", "--date", "04-01-1991"});
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(page.out.find("Bob"), std::string::npos);
  // The two entries are searched as one piece because tonight's section has a "Players removed"
  // entry too. The 2 is a count this time: the full page lists players 2 and 3.
  EXPECT_NE(
      page.out.find("<dt>Night of</dt><dd>04-01-1991 03:00</dd><dt>Players removed</dt><dd>2</dd>"),
      std::string::npos)
      << page.out;
}

TEST(HtmlPageTest, SeveralGamesGiveOnePageWithASummaryRowEach) {
  GameDir first;
  smallGame(first);
  GameDir second;
  smallGame(second);
  // The check finds something wrong with the second game: a directory in
  // the place of SHIPS.GRD.
  removeFile(second, "SHIPS.GRD");
  fs::create_directory(second.path() + "/SHIPS.GRD");
  GameDir notAGame;
  notAGame.write("notes.txt", "nothing of a game\n");
  ReportHarness harness(first);
  const ReportOutput page =
      harness.runWithout({"--html", first.path(), notAGame.path(), second.path()});
  // The page is still made in full and goes to standard output; the status is that of the
  // directory which is no game.
  EXPECT_EQ(page.status, 3);
  // What a report alone on each says on standard error, and the check's status.
  EXPECT_EQ(page.err, harness.runWithout({notAGame.path()}).err);
  // The number is taken from a check of the second game alone and not fixed here. Either 2 or 4
  // will do, but it must be a finding, and the summary row has to show the same one.
  const int secondStatus = harness.runWithout({"--check", second.path()}).status;
  EXPECT_TRUE(secondStatus == 2 || secondStatus == 4) << secondStatus;
  const std::string& html = page.out;
  EXPECT_TRUE(test::checkMarkup(html).wellFormed());
  EXPECT_EQ(occurrences(html, "<tr class=\"summary-row"), 3u);
  // Sections are numbered from 1 in the order of the arguments, and a directory that could not be
  // read keeps its number, so the third argument is still game-3.
  EXPECT_NE(html.find("<tr class=\"summary-row status-0\"><td><a href=\"#game-1\">" + first.path() +
                      "</a></td><td data-status=\"0\">0 nothing found</td>"),
            std::string::npos)
      << html.substr(0, 4000);
  EXPECT_NE(
      html.find("<tr class=\"summary-row status-3\"><td><a href=\"#game-2\">" + notAGame.path() +
                "</a></td><td data-status=\"3\">3 not a game directory</td>"),
      std::string::npos);
  EXPECT_NE(
      html.find("<a href=\"#game-3\">" + second.path() + "</a></td><td data-status=\"" +
                std::to_string(secondStatus) + "\">" + checkStatusText(secondStatus) + "</td>"),
      std::string::npos);
  EXPECT_EQ(occurrences(html, "<section class=\"game\""), 3u);
  // The game not read tells why in its section, as its standard error does.
  EXPECT_NE(html.find("<p class=\"not-made\">'" + htmlText(notAGame.path()) +
                      "' is not a game directory"),
            std::string::npos);
  EXPECT_NE(html.find("nothing was done; to start a new game there"), std::string::npos);
  // Three sections but two maps: the directory that is no game has nothing to draw.
  EXPECT_EQ(occurrences(html, "<rect class=\"cell holding\""), 2u);
  EXPECT_NE(html.find("<h1>Gullwind Reef: 3 games</h1>"), std::string::npos);
}

// Holds the middle part of the error line; the test puts the program's name before it and the hint
// to try --help after it.
struct UsageCase {
  std::vector<std::string> arguments;
  std::string message;
};

TEST(HtmlPageTest, OptionsThatDoNotGoWithThePageAreUsageErrors) {
  // The message names --html first even when --check was typed first, and speaks of '-o' when the
  // long form --output= was given with nothing after it.
  const UsageCase cases[] = {
      {{"--html", "--json"}, "options '--html' and '--json' do not go together"},
      {{"--check", "--html"}, "options '--html' and '--check' do not go together"},
      {{"--public"}, "option '--public' is for --html only"},
      {{"-o", "page.html"}, "option '-o' is for --html only"},
      {{"--html", "-o"}, "option '-o' needs a file"},
      {{"--html", "--output="}, "option '-o' needs a file"},
  };
  GameDir game;
  smallGame(game);
  ReportHarness harness(game);
  for (const UsageCase& usage : cases) {
    // Wrong options end the run with 64 and nothing on standard output, so a caller who redirects
    // it never takes half a page for a whole one.
    const ReportOutput output = harness.runWithout(usage.arguments);
    EXPECT_EQ(output.status, 64);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "grreport: " + usage.message + "; try 'grreport --help'\n");
  }
}

TEST(HtmlPageFileTest, ThePageIsWrittenWholeUnderATemporaryNameAndRenamed) {
  GameDir game;
  smallGame(game);
  GameDir site;
  ReportHarness harness(game);
  const std::string target = site.path() + "/reef.html";
  // A link in the page's place is replaced, never written through.
  site.write("elsewhere.html", "keep me\n");
  // Opening the target for writing would follow this link and overwrite elsewhere.html, whereas a
  // rename puts the new file in place of the link itself.
  fs::create_symlink(site.path() + "/elsewhere.html", target);
  std::vector<std::string> seen;
  // Notes the directories the report works in. The site has to be among them, or the faults
  // planted further down would never be reached and the failure cases would test nothing.
  harness.onAnyDirectory = [&](const std::string& directory, TestPlatform&) {
    seen.push_back(directory);
  };
  const ReportOutput written = harness.run({"--html", "-o", target});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(written.err, "");
  EXPECT_EQ(fileBytes(target), harness.run({"--html"}).out);
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(fileBytes(site.path() + "/elsewhere.html"), "keep me\n");
  // Two entries are right: the page and elsewhere.html. A temporary file left behind would make a
  // third.
  EXPECT_EQ(imageOf(site.path()).size(), 2u);  // no temporary file left
  EXPECT_NE(std::find(seen.begin(), seen.end(), site.path()), seen.end());

  // A failure on the way leaves the old page and no temporary file.
  const std::string before = fileBytes(target);
  // Each of the three steps of writing a page fails in turn: making the temporary file, filling it
  // and moving it into place.
  for (const test::Operation failing :
       {test::Operation::open, test::Operation::write, test::Operation::rename}) {
    harness.onAnyDirectory = [&](const std::string& directory, TestPlatform& platform) {
      // The fault is planted for the site alone, so the game is still read normally and the
      // failure can come from nothing but the writing.
      if (directory == site.path()) {
        test::FaultRule rule;
        rule.operation = failing;
        platform.addFault(rule);
      }
    };
    // Another date gives a page that differs from the old one. With the same date, unchanged bytes
    // would not show whether the old page was kept or replaced by an equal one.
    const ReportOutput failed = harness.run({"--html", "--date", "04-11-1991", "-o", target});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    // The beginning of the line is compared and the reason after the colon is left open, since it
    // depends on the step that failed.
    EXPECT_EQ(failed.err.rfind("grreport: cannot write the page to '" + target + "': ", 0), 0u)
        << failed.err;
    EXPECT_EQ(fileBytes(target), before);
    EXPECT_EQ(imageOf(site.path()).size(), 2u) << test::operationName(failing);
  }
}

TEST(HtmlPageFileTest, APageInsideAGameDirectoryItReadsIsRefused) {
  GameDir game;
  smallGame(game);
  fs::create_directory(game.path() + "/sub");
  GameDir other;
  smallGame(other);
  GameDir aliases;
  fs::create_directory_symlink(game.path(), aliases.path() + "/alias");
  ReportHarness harness(game);
  // Four ways into the same directory: directly, in a subdirectory, through a link elsewhere and
  // by way of "..". The third does not begin with the game's path, so comparing the paths as text
  // would miss it.
  const std::string targets[] = {game.path() + "/page.html", game.path() + "/sub/page.html",
                                 aliases.path() + "/alias/page.html",
                                 game.path() + "/sub/../page.html"};
  const DirectoryImage before = imageOf(game.path());
  for (const std::string& target : targets) {
    // The game that holds the target is given last, so a refusal shows that the directories after
    // the first are looked at too. The message names that game and repeats the target as it was
    // typed.
    const ReportOutput refused =
        harness.runWithout({"--html", "-o", target, other.path(), game.path()});
    EXPECT_EQ(refused.status, 1) << target;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "grreport: will not write the page to '" + target +
                               "': it lies inside the game directory '" + game.path() +
                               "', which the page reads\n");
  }
  // The image of the whole directory is compared, which also rules out a temporary file made
  // before the refusal.
  EXPECT_EQ(imageOf(game.path()), before);
  // Beside the game, and in a game it does not read, the page is written.
  EXPECT_EQ(harness.run({"--html", "-o", other.path() + "/page.html"}).status, 0);
  // This directory holds a link to the game but does not lie inside it, so writing there is
  // allowed.
  EXPECT_EQ(harness.run({"--html", "-o", aliases.path() + "/page.html"}).status, 0);
  // A missing directory is reported by name and not created.
  const ReportOutput noFolder = harness.run({"--html", "-o", aliases.path() + "/none/page.html"});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_EQ(noFolder.err, "grreport: cannot write the page to '" + aliases.path() +
                              "/none/page.html': no directory '" + aliases.path() + "/none'\n");
}

TEST(HtmlPageTest, ALargeGameGivesAPageOfBoundedSize) {
  constexpr std::size_t count = 150000;
  GameDir game;
  smallGame(game);
  std::string players;
  std::string states;
  std::size_t inFirstCell = 0;
  // Room for all records at 68 bytes a player and 84 a state, to avoid growing the strings again
  // and again.
  players.reserve(count * 68);
  states.reserve(count * 84);
  for (std::size_t k = 0; k < count; ++k) {
    players += playerRec("Sailor " + std::to_string(k + 1), "04-09-1991");
    // Every tenth player off the grid, the rest spread over it.
    const std::size_t cell = k % 256;
    char location[8];
    std::snprintf(location, sizeof location, "%02zu%02zu", cell / 16 + 1, cell % 16 + 1);
    // Players 10, 20, 30 and so on get "9999", which lies off the grid. That makes 15,000 of them
    // and leaves 135,000 on it.
    states += stateRec(k % 10 == 9 ? "9999" : location);
    // Counts with the same two conditions that place the players, so the expected title follows if
    // the numbers above change. As they stand it comes to 586: the multiples of 256 are even and
    // so never end in 9.
    if (cell == 0 && k % 10 != 9) ++inFirstCell;
  }
  game.write("SAILORS.GRD", players);
  game.write("GREEF.GRD", states);
  HistoryEntry entry = night("04-09-1991", HistoryEntry::Outcome::done, count, count);
  std::string log;
  for (int k = 0; k < 40; ++k) log += historyLine(entry);
  game.write("GRMAINT.LOG", log);
  ReportHarness harness(game);
  const ReportOutput page = harness.run({"--html"});
  ASSERT_EQ(page.status, 0) << page.err;
  const test::MarkupCheck check = test::checkMarkup(page.out);
  EXPECT_TRUE(check.wellFormed()) << check.problem;
  // 256 KiB is 262,144 bytes, less than two bytes for each of the 150,000 players, so a page that
  // wrote anything for every player could not stay below it.
  EXPECT_LT(page.out.size(), 256u * 1024) << page.out.size();
  EXPECT_LT(check.elements, 3000u) << check.elements;
  EXPECT_EQ(occurrences(page.out, "<circle class=\"player\""), listItemsKept);
  EXPECT_EQ(occurrences(page.out, "<circle class=\"point"), historyLinesShown);
  // The rest of each list is counted and not shown: 135,000 on the grid less the 100 listed gives
  // 134,900, and 15,000 off it less 100 gives 14,900.
  EXPECT_NE(page.out.find("<p class=\"more\">... and 134,900 more players</p>"), std::string::npos);
  EXPECT_NE(page.out.find("<p class=\"more\">... and 14,900 more players</p>"), std::string::npos);
  EXPECT_NE(page.out.find("<title>(1,1): " + std::to_string(inFirstCell) + " players</title>"),
            std::string::npos);
}

}  // namespace
}  // namespace grmaint::reportTest
