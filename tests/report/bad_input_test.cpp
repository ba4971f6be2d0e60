// Any content of the game files gives a report, never a crash: short files,
// NUL and 0xFF bytes, records cut short, and bytes at random. (The sanitizer
// build turns any undefined behaviour on the way into a failure.)
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <utility>
#include <vector>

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
// document that parses, and the directory as it was; the check gives 0, 2
// or 4 (never 1: bad input is a finding, not a check that could not be
// made) and its JSON parses too.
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
  EXPECT_TRUE(check.status == 0 || check.status == 2 || check.status == 4) << check.err;
  EXPECT_EQ(check.status == 0, check.out.empty()) << check.out;
  const ReportOutput checkJson = harness.run({"--check", "--json", "--date", date});
  EXPECT_EQ(checkJson.status, check.status) << checkJson.err;
  EXPECT_TRUE(parseJson(checkJson.out, &error)) << error;
  EXPECT_EQ(imageOf(game.path()), before);
  EXPECT_TRUE(harness.temporaryAreaEmpty());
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

// A file of as many records as a report reads is read (its records are free
// NUL bytes, so the run leaves them be); one more is refused, and nothing of
// the game is touched.
TEST(ReportBadInputTest, AFileOfMoreRecordsThanAReportReadsIsRefused) {
  ASSERT_EQ(recordsReadAtMost, 150'000);
  const struct {
    const char* name;
    std::size_t recordLength;
    const char* found;  // what the check of the file read finds
  } files[] = {
      {"SAILORS.GRD", playerRecord::recordLength,
       "warning SAILORS.GRD: holds 150000 player records"},
      {"GREEF.GRD", stateRecord::recordLength, "warning GREEF.GRD: holds 150000 player records"},
      {"TEAM.GRD", teamRecord::recordLength, "warning TEAM.GRD: holds 150000 team records"}};
  for (const auto& file : files) {
    for (const RecordNumber records : {recordsReadAtMost, recordsReadAtMost + 1}) {
      SCOPED_TRACE(std::string(file.name) + " of " + std::to_string(records) + " records");
      GameDir game;
      game.write("SAILORS.GRD", "");
      game.write(file.name, "");
      // Sparse: the records cost the disk nothing.
      std::filesystem::resize_file(game.path() + "/" + file.name,
                                   static_cast<std::uintmax_t>(records) * file.recordLength);
      const DirectoryImage before = imageOf(game.path());
      ReportHarness harness(game);
      for (const std::vector<std::string>& options :
           {std::vector<std::string>{}, {"--json"}, {"--check"}}) {
        const ReportOutput output = harness.run(options);
        if (records == recordsReadAtMost) {
          EXPECT_EQ(output.err, "");
          if (options == std::vector<std::string>{"--check"}) {
            EXPECT_NE(output.out.find(file.found), std::string::npos) << output.out;
          } else {
            EXPECT_EQ(output.status, 0);
          }
          continue;
        }
        EXPECT_EQ(output.status, 1);
        EXPECT_EQ(output.out, "");
        EXPECT_EQ(output.err, "grreport: cannot make the report: " + std::string(file.name) +
                                  " holds 150001 records, more than a report reads (150000)\n");
      }
      EXPECT_EQ(imageOf(game.path()), before);
      EXPECT_TRUE(harness.temporaryAreaEmpty());
    }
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

// Counts the reads of GAB.GRD made through the platform it wraps.
class ReadCounter final : public LoggingPlatform {
 public:
  ReadCounter(std::unique_ptr<Platform> target, long& reads)
      : LoggingPlatform(std::move(target)), reads_(reads) {}

 private:
  void beforeOperation(const OperationCall& call) override {
    if (call.operation == FileOperation::read && call.fileName == "GAB.GRD") ++reads_;
  }
  long& reads_;
};

// A sparse GAB.GRD, a few messages among long holes, and the same bytes
// written whole: the report counts the holes' records as in use and erases
// none of them, reads the file's holes not at all, and foresees what the run
// then does to either file, which ends the same, byte for byte.
TEST(ReportBadInputTest, ASparseMessageFileIsReportedAsTheSameBytesWrittenWhole) {
  constexpr std::size_t records = 36000;  // 8.4 MB
  const struct {
    std::size_t number;
    const char* code;
    const char* date;
  } messages[] = {{1, "AB", "01-01-1991"},     {2, "CD", "04-09-1991"},
                  {3000, "EF", "03-01-1991"},  {3001, "", "03-01-1991"},
                  {20000, "GH", "05-01-1991"}, {records, "IJ", "03-20-1991"}};
  constexpr std::size_t length = records * 233;
  GameDir::Pieces pieces;
  for (const auto& message : messages)
    pieces.emplace_back((message.number - 1) * 233, gabRec(message.code, message.date));
  std::optional<DirectoryImage> firstAfter;
  for (const bool sparse : {true, false}) {
    SCOPED_TRACE(sparse ? "sparse" : "written whole");
    GameDir game;
    smallGame(game);
    if (!game.writeNulBetween("GAB.GRD", length, pieces, sparse))
      GTEST_SKIP() << "the file system keeps no holes";
    ReportHarness harness(game);
    ReportSystem system = harness.system();
    long gameReads = 0;
    system.platformFor = [&, inner = system.platformFor](const std::string& directory) {
      std::unique_ptr<Platform> platform = inner(directory);
      if (directory != game.path()) return platform;
      return std::unique_ptr<Platform>(
          std::make_unique<ReadCounter>(std::move(platform), gameReads));
    };
    const ReportOutput output = runReport({"--json", game.path()}, system);
    // The file read before the run and by the run: a read for each stretch
    // of data, not for each block of the file.
    if (sparse) {
      EXPECT_LT(gameReads, 20);
    }
    ASSERT_EQ(output.status, 0) << output.err;
    std::optional<nlohmann::json> document = parseJson(output.out);
    ASSERT_TRUE(document);
    const nlohmann::json& gab = (*document)["gab"];
    EXPECT_EQ(gab["records"], records);
    EXPECT_EQ(gab["in_use"], records - 1);  // all but the free record 3001
    EXPECT_EQ(gab["erased_by_date"], 3);
    const nlohmann::json& tonight = (*document)["tonight"];
    EXPECT_EQ(tonight["outcome"], "done");
    EXPECT_EQ(recordNumbersOf(tonight["messages_erased"]),
              (std::vector<long>{1, 3000, static_cast<long>(records)}));
    // The message dated after the day is found among the holes.
    EXPECT_NE(output.out.find("dates after the report's date: message 20000 '05-01-1991'"),
              std::string::npos)
        << output.out;

    const DirectoryImage before = imageOf(game.path());
    game.platform().setDate(4, 10, 1991);
    ASSERT_EQ(game.run(), 0);
    const DirectoryImage after = imageOf(game.path());
    EXPECT_EQ(changesOf(before, after).messagesErased, recordNumbersOf(tonight["messages_erased"]));
    if (sparse) {
      EXPECT_LT(game.allocatedBytes("GAB.GRD"), length / 2);
    }
    if (!firstAfter) {
      firstAfter = after;
    } else {
      EXPECT_TRUE(after.at("GAB.GRD") == firstAfter->at("GAB.GRD"));
    }
  }
}

}  // namespace
}  // namespace grmaint::reportTest
