// Any content of the game files gives a report, never a crash: short files,
// NUL and 0xFF bytes, records cut short, and bytes at random. (The sanitizer
// build turns any undefined behaviour on the way into a failure.)
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "json_document.h"
#include "report/game_snapshot.h"
#include "report_fixtures.h"

namespace grmaint::reportTest {
namespace {

const char* const gameFiles[] = {"SAILORS.GRD", "GREEF.GRD",   "TEAM.GRD", "WHO.GRD",
                                 "GAB.GRD",     "GRMAINT.CFG", "DATE.GRD", "SHIPS.GRD",
                                 "HELLO.TXT",   "GRMAINT.ERR"};

// Both forms of the report: status 0, lines of at most 80 columns, a JSON
// document that parses, and the directory as it was; the check gives 0 or 1
// and its JSON parses too.
void expectReports(const GameDir& game, const std::string& date) {
  const DirectoryImage before = imageOf(game.path());
  ReportHarness harness(game);
  const ReportOutput text = harness.run({"--date", date});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(firstLongLine(text.out), "");
  EXPECT_NE(text.out.find("\nTonight's run on " + date + "\n"), std::string::npos);
  const ReportOutput json = harness.run({"--json", "--date", date});
  EXPECT_EQ(json.status, 0) << json.err;
  std::string error;
  EXPECT_TRUE(parseJson(json.out, &error)) << error;
  const ReportOutput check = harness.run({"--check", "--date", date});
  EXPECT_TRUE(check.status == 0 || check.status == 1) << check.err;
  EXPECT_EQ(check.status == 0, check.out.empty()) << check.out;
  const ReportOutput checkJson = harness.run({"--check", "--json", "--date", date});
  EXPECT_EQ(checkJson.status, check.status) << checkJson.err;
  EXPECT_TRUE(parseJson(checkJson.out, &error)) << error;
  EXPECT_EQ(imageOf(game.path()), before);
  EXPECT_TRUE(harness.privateDirectoriesGone());
}

TEST(ReportBadInputTest, ShortAndFilledFiles) {
  const std::string contents[] = {
      "",
      "\n",
      std::string(1, '\0'),
      std::string(67, '\0'),
      std::string(68, '\xff'),
      std::string(1000, '\xff'),
      std::string(500, ' '),
      std::string(233 * 3 + 117, 'A'),
      "12-31-9999\r\n",
      "99,99,99\r\n,,\r\n1,2\r\n",
      "NO",
      "0910091009100910",
  };
  for (std::size_t i = 0; i < std::size(contents); ++i) {
    SCOPED_TRACE(i);
    GameDir game;
    for (const char* name : gameFiles) game.write(name, contents[i]);
    expectReports(game, "04-10-1991");
  }
}

TEST(ReportBadInputTest, AFileOfMoreRecordsThanAReportReadsIsRefused) {
  const struct {
    const char* name;
    std::size_t recordLength;
  } files[] = {{"SAILORS.GRD", playerRecord::recordLength},
               {"GREEF.GRD", stateRecord::recordLength},
               {"TEAM.GRD", teamRecord::recordLength}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    GameDir game;
    game.write("SAILORS.GRD", "");
    game.write(file.name, "");
    // Sparse: the records cost the disk nothing.
    std::filesystem::resize_file(game.path() + "/" + file.name,
                                 (recordsReadAtMost + 1) * file.recordLength);
    const DirectoryImage before = imageOf(game.path());
    ReportHarness harness(game);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--json"}, {"--check"}}) {
      const ReportOutput output = harness.run(options);
      EXPECT_EQ(output.status, 1);
      EXPECT_EQ(output.out, "");
      EXPECT_EQ(output.err, "grreport: cannot make the report: " + std::string(file.name) +
                                " holds 1000001 records, more than a report reads (1000000)\n");
    }
    EXPECT_EQ(imageOf(game.path()), before);
    EXPECT_TRUE(harness.privateDirectoriesGone());
  }
}

TEST(ReportBadInputTest, RecordsCutShortAtEveryLength) {
  GameDir reference;
  smallGame(reference, crlfLines({"30", "04-01-1991"}));
  for (const char* name : {"SAILORS.GRD", "GREEF.GRD", "TEAM.GRD", "GAB.GRD"}) {
    const std::string whole = reference.read(name);
    for (std::size_t cut = 0; cut < whole.size(); cut += 37) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      GameDir game;
      smallGame(game, crlfLines({"30", "04-01-1991"}));
      game.write(name, whole.substr(0, cut));
      expectReports(game, "04-10-1991");
    }
  }
}

TEST(ReportBadInputTest, BytesAtRandom) {
  std::mt19937 random(20240917);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    GameDir game;
    for (const char* name : gameFiles) {
      if (random() % 4 == 0) continue;
      std::string bytes(random() % 900, '\0');
      for (char& c : bytes) c = static_cast<char>(random() % 256);
      game.write(name, bytes);
    }
    if (!game.exists("DATE.GRD")) game.write("DATE.GRD", "");
    const int month = static_cast<int>(random() % 12) + 1;
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", month, static_cast<int>(random() % 28) + 1,
                  1989 + static_cast<int>(random() % 5));
    expectReports(game, date);
  }
}

}  // namespace
}  // namespace grmaint::reportTest
