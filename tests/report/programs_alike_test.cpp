// grmaint and grreport as the operator meets them, the real programs in
// child processes: the options they share, bad usage and the refusal of a
// directory that is no game, byte for byte on both streams and the status;
// the check of several games in one call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "json_document.h"
#include "report/report_options.h"
#include "report_fixtures.h"
#include "run/command_line.h"
#include "support/program_run.h"

namespace grmaint::reportTest {
namespace {

using test::ProgramRun;
using test::runProgram;

// Where a case runs: in a game, in a directory that holds no game file, or
// in a directory whose subdirectory "sub" holds none.
enum class Place { game, empty, emptySub };

struct Case {
  const char* program;  // "grmaint" or "grreport"
  std::vector<std::string> arguments;
  Place place;
  int status;
  std::string out;
  std::string err;  // "{DIR}" stands for the path of the directory that is no game
};

std::string programPath(const std::string& program) {
  return program == "grmaint" ? GRMAINT_PROGRAM : GRREPORT_PROGRAM;
}

std::string refusal(const std::string& program) {
  return program +
         ": '{DIR}' is not a game directory (it holds none of DATE.GRD, SHIPS.GRD, SAILORS.GRD, "
         "GREEF.GRD, TEAM.GRD, WHO.GRD, GAB.GRD, GRMAINT.CFG, HELLO.TXT, GRMAINT.ERR); nothing "
         "was done\n" +
         program +
         ": to start a new game there, create an empty SAILORS.GRD first, as the game's "
         "user\n";
}

std::string withDirectory(std::string text, const std::string& directory) {
  const std::string marker = "{DIR}";
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    text.replace(at, marker.size(), directory);
    at += directory.size();
  }
  return text;
}

TEST(ProgramsAlikeTest, OptionsBadUsageAndRefusalsByteForByte) {
  const std::string version = "2.0.0";
  const std::string maint = "grmaint";
  const std::string report = "grreport";
  const Case cases[] = {
      {"grmaint", {"--help"}, Place::game, 0, maintenanceUsage(false), ""},
      {"grmaint", {"-h"}, Place::game, 0, maintenanceUsage(false), ""},
      {"grreport", {"--help"}, Place::game, 0, reportUsage(), ""},
      {"grreport", {"-h"}, Place::game, 0, reportUsage(), ""},
      {"grmaint", {"--version"}, Place::game, 0, "grmaint " + version + "\n", ""},
      {"grmaint", {"-V"}, Place::game, 0, "grmaint " + version + "\n", ""},
      {"grreport", {"--version"}, Place::game, 0, "grreport " + version + "\n", ""},
      {"grreport", {"-V"}, Place::game, 0, "grreport " + version + "\n", ""},
      // Help and version need no game.
      {"grreport", {"-V"}, Place::empty, 0, "grreport " + version + "\n", ""},
      {"grmaint", {"-h"}, Place::empty, 0, maintenanceUsage(false), ""},
      // Bad usage: one line naming the problem and where the help is.
      {"grmaint",
       {"--frob"},
       Place::game,
       64,
       "",
       "grmaint: unknown option '--frob'; try 'grmaint --help'\n"},
      {"grreport",
       {"--frob"},
       Place::game,
       64,
       "",
       "grreport: unknown option '--frob'; try 'grreport --help'\n"},
      {"grmaint",
       {"-x"},
       Place::empty,
       64,
       "",
       "grmaint: unknown option '-x'; try 'grmaint --help'\n"},
      {"grreport",
       {"-x"},
       Place::empty,
       64,
       "",
       "grreport: unknown option '-x'; try 'grreport --help'\n"},
      {"grmaint",
       {"-h", "-V"},
       Place::game,
       64,
       "",
       "grmaint: too many arguments (2); give at most one option; try 'grmaint --help'\n"},
      {"grreport",
       {"--date"},
       Place::game,
       64,
       "",
       "grreport: option '--date' needs a date MM-DD-YYYY or YYYY-MM-DD; try 'grreport --help'\n"},
      {"grreport",
       {"--date", "1991-02-29"},
       Place::game,
       64,
       "",
       "grreport: malformed date '1991-02-29': give MM-DD-YYYY or YYYY-MM-DD, a month from 01 to "
       "12 and a day of that month; try 'grreport --help'\n"},
      {"grreport",
       {".", "sub"},
       Place::emptySub,
       64,
       "",
       "grreport: more than one directory given ('.' and 'sub'); only --check and --html take "
       "several; try "
       "'grreport --help'\n"},
      // A directory that holds no game file: status 3 and the same message.
      {"grmaint", {}, Place::empty, 3, "", refusal(maint)},
      {"grmaint", {"-n"}, Place::empty, 3, "", refusal(maint)},
      {"grreport", {}, Place::empty, 3, "", refusal(report)},
      {"grreport", {"."}, Place::empty, 3, "", refusal(report)},
      {"grreport", {"--check"}, Place::empty, 3, "", refusal(report)},
      {"grreport", {"--check", "--json"}, Place::empty, 3, "", refusal(report)},
      // A relative directory is named by its path.
      {"grreport", {"sub"}, Place::emptySub, 3, "", refusal(report)},
      {"grreport", {"--date", "2026-02-28", "sub"}, Place::emptySub, 3, "", refusal(report)},
  };
  for (const Case& each : cases) {
    std::string trace = each.program;
    for (const std::string& argument : each.arguments) trace += " " + argument;
    SCOPED_TRACE(trace);
    GameDir directory;
    std::string refused = directory.path();
    if (each.place == Place::game) directory.write("SAILORS.GRD", "");
    if (each.place == Place::emptySub) {
      directory.write("SAILORS.GRD", "");
      refused += "/sub";
      std::filesystem::create_directory(refused);
    }
    const std::vector<std::string> before = directory.names();
    const ProgramRun run = runProgram(programPath(each.program), each.arguments, directory.path());
    EXPECT_EQ(run.status, each.status);
    EXPECT_EQ(run.out, each.out);
    EXPECT_EQ(run.err, withDirectory(each.err, refused));
    EXPECT_EQ(directory.names(), before);
  }
}

// A game the check finds nothing wrong with, and one with a warning.
void cleanGame(const GameDir& game) { game.write("SAILORS.GRD", ""); }
void gameWithAWarning(const GameDir& game) {
  game.write("SAILORS.GRD", "");
  game.write("GRMAINT.CFG", "9O\r\n01-01-2999\r\n");
}

TEST(ProgramsAlikeTest, TheCheckOfSeveralGamesGivesABlockEachAndTheHighestStatus) {
  GameDir clean;
  cleanGame(clean);
  GameDir warned;
  gameWithAWarning(warned);
  GameDir none;
  const ProgramRun alone = runProgram(GRREPORT_PROGRAM, {"--check", warned.path()});
  ASSERT_EQ(alone.status, 2);
  ASSERT_NE(alone.out.find("warning GRMAINT.CFG: "), std::string::npos) << alone.out;
  const ProgramRun cleanAlone = runProgram(GRREPORT_PROGRAM, {"--check", clean.path()});
  ASSERT_EQ(cleanAlone.status, 0);
  ASSERT_EQ(cleanAlone.out, "");

  // Each game's findings, headed by its directory; a directory that cannot
  // be checked is said on standard error and raises the status.
  const ProgramRun both = runProgram(GRREPORT_PROGRAM, {clean.path(), "--check", warned.path()});
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.out, clean.path() + ":\nnothing found\n\n" + warned.path() + ":\n" + alone.out);
  EXPECT_EQ(both.err, "");
  const ProgramRun three =
      runProgram(GRREPORT_PROGRAM, {"--check", warned.path(), none.path(), clean.path()});
  EXPECT_EQ(three.status, 3);
  EXPECT_EQ(three.out,
            warned.path() + ":\n" + alone.out + "\n" + clean.path() + ":\nnothing found\n");
  EXPECT_EQ(three.err, withDirectory(refusal("grreport"), none.path()));
  const ProgramRun twoClean = runProgram(GRREPORT_PROGRAM, {"--check", clean.path(), clean.path()});
  EXPECT_EQ(twoClean.status, 0);

  // With --json, an array of the documents each game alone gives.
  const ProgramRun json =
      runProgram(GRREPORT_PROGRAM, {"--check", "--json", clean.path(), none.path(), warned.path()});
  EXPECT_EQ(json.status, 3);
  EXPECT_EQ(json.err, withDirectory(refusal("grreport"), none.path()));
  std::string error;
  const std::optional<nlohmann::json> array = parseJson(json.out, &error);
  ASSERT_TRUE(array) << error << json.out;
  ASSERT_TRUE(array->is_array());
  ASSERT_EQ(array->size(), 2u);
  for (const auto& [index, game] : {std::pair{0, &clean}, std::pair{1, &warned}}) {
    const ProgramRun single = runProgram(GRREPORT_PROGRAM, {"--check", "--json", game->path()});
    const std::optional<nlohmann::json> document = parseJson(single.out, &error);
    ASSERT_TRUE(document) << error;
    EXPECT_EQ((*array)[static_cast<std::size_t>(index)], *document);
    EXPECT_EQ((*document)["exit_status"], 2 * index);
  }
  const ProgramRun noGame =
      runProgram(GRREPORT_PROGRAM, {"--check", "--json", none.path(), "."}, none.path());
  EXPECT_EQ(noGame.status, 3);
  EXPECT_EQ(noGame.out, "[]\n");
}

TEST(ProgramsAlikeTest, AnIsoDateGivesTheSameReportAsMonthDayYear) {
  GameDir game;
  smallGame(game);
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{}, {"--json"}, {"--check"}, {"--check", "--json"}}) {
    SCOPED_TRACE(form.empty() ? "text" : form.back());
    std::vector<std::string> us = form;
    std::vector<std::string> iso = form;
    us.insert(us.end(), {"--date", "02-29-1992", game.path()});
    iso.insert(iso.end(), {"--date=1992-02-29", game.path()});
    const ProgramRun byUs = runProgram(GRREPORT_PROGRAM, us);
    const ProgramRun byIso = runProgram(GRREPORT_PROGRAM, iso);
    EXPECT_EQ(byIso.status, byUs.status);
    EXPECT_EQ(byIso.out, byUs.out);
    EXPECT_EQ(byIso.err, "");
    // The check's text names no date; the others do.
    if (form != std::vector<std::string>{"--check"}) {
      EXPECT_NE(byIso.out.find("02-29-1992"), std::string::npos) << byIso.out;
    }
  }
}

// A directory named with a line end, a control byte and a byte that is no
// UTF-8: the refusal is the same two lines, the name shown with '?' for each,
// so that no name can add a line of its own to the mail or the log.
TEST(ProgramsAlikeTest, TheRefusalShowsAnOddDirectoryNameOnItsOwnLines) {
  GameDir parent;
  const std::string odd = parent.path() + "/a\ngrmaint: done\x1b[2J\xff";
  std::filesystem::create_directory(odd);
  const std::string shown = parent.path() + "/a?grmaint: done?[2J?";
  for (const std::string program : {"grmaint", "grreport"}) {
    SCOPED_TRACE(program);
    const ProgramRun run = runProgram(programPath(program), {}, odd);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, withDirectory(refusal(program), shown));
  }
}

}  // namespace
}  // namespace grmaint::reportTest
