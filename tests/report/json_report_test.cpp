// The JSON report: its exact form for a tiny game, its escaping of any bytes,
// and documents that parse for the games of the other tests.
#include "report/json_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "json_document.h"
#include "report/json_writer.h"
#include "report_fixtures.h"

namespace grmaint::reportTest {
namespace {

// Runs the report with --json on game directories built for the purpose and judges the text it
// prints. Callers fill the directory, get the document from jsonFor and either compare it whole or
// read it with parseJson, which also refuses a name given twice. The date is passed in, so ages,
// removals and the days to a rollover do not depend on the clock. A failed run is recorded here
// without ending the test, and the text is returned all the same, so callers check for themselves
// that it parses. The last test checks parseJson itself.
std::string jsonFor(const GameDir& game, const std::string& date = "04-10-1991") {
  ReportHarness harness(game);
  const ReportOutput output = harness.run({"--json", "--date", date});
  EXPECT_EQ(output.status, 0) << output.err;
  return output.out;
}

// One held player in a team who goes tonight, one player who leaves, one old message.
void tinyGame(const GameDir& game) {
  // The quotes in the first name force an escape in the three places where the document repeats
  // it. Ann was active the day before the report's date and stays; Old is the one who leaves.
  game.write("SAILORS.GRD", records({playerRec("Ann \"the\" Reef", "04-09-1991"),
                                     playerRec("Old", "02-01-1991")}));
  // Ann stands on the holding cell 9,10 and is held since 04-08, which puts her under "held" with
  // 04-10 as the day she is let go. Old is at 2,14 and not held.
  game.write("GREEF.GRD", records({stateRec("0910", "1", "04-08-1991", "1"), stateRec("0214")}));
  // The members are four slots of two digits: 01 and 02 name players 1 and 2, and the two slots of
  // 00 are empty and left out of the document.
  game.write("TEAM.GRD", teamRec("Reefers", "Alpha", "01020000", "500"));
  game.write("GAB.GRD",
             test::record(gabRecord::widths, {"AB", "C", "DE", "FG", "Hi", "", "", "03-01-1991"}));
  game.write("SHIPS.GRD", crlfLines({"1,13,1000"}));
  game.write("DATE.GRD", "04-09-1991\r\n");
  // A season of 60 days with its rollover set for 06-01. From 04-10 that is 20 days to the end of
  // April, 31 in May and 1 more, the 52 of "days_to_go".
  game.write("GRMAINT.CFG", crlfLines({"60", "06-01-1991"}));
}

TEST(ReportJsonTest, TinyGameByteForByte) {
  GameDir game;
  tinyGame(game);
  // The exact text fixes what a parser would not notice: the order of the names, the indentation,
  // null for what is absent, and the newline at the end. The directory is the one part that
  // changes from run to run, so it goes through jsonString. Old leaving makes 2 players into 1,
  // and as 1 of 2 is half of them, the mass-removal warning is due. The team keeps Ann and so is
  // not among those emptied.
  const std::string expected =
      "{\n"
      "  \"program\": \"grreport\",\n"
      "  \"version\": \"2.0.0\",\n"
      "  \"date\": \"04-10-1991\",\n"
      "  \"date_iso\": \"1991-04-10\",\n"
      "  \"directory\": " +
      jsonString(game.path()) +
      ",\n"
      "  \"last_run\": \"04-09-1991\",\n"
      "  \"last_run_iso\": \"1991-04-09\",\n"
      "  \"undo\": {\n"
      "    \"status\": \"nothing\",\n"
      "    \"date\": null,\n"
      "    \"date_iso\": null,\n"
      "    \"reason\": \"there is no undo data (GRMAINT.UND) in this directory\",\n"
      "    \"changed\": []\n"
      "  },\n"
      "  \"left_out\": [],\n"
      "  \"player_file\": true,\n"
      "  \"players\": [\n"
      "    {\n"
      "      \"number\": 1,\n"
      "      \"name\": \"Ann \\\"the\\\" Reef\",\n"
      "      \"last_active\": \"04-09-1991\",\n"
      "      \"last_active_iso\": \"1991-04-09\",\n"
      "      \"days\": 1,\n"
      "      \"status\": \"active\",\n"
      "      \"damaged\": false\n"
      "    },\n"
      "    {\n"
      "      \"number\": 2,\n"
      "      \"name\": \"Old\",\n"
      "      \"last_active\": \"02-01-1991\",\n"
      "      \"last_active_iso\": \"1991-02-01\",\n"
      "      \"days\": 31,\n"
      "      \"status\": \"due for removal\",\n"
      "      \"damaged\": false\n"
      "    }\n"
      "  ],\n"
      "  \"players_total\": 2,\n"
      "  \"teams\": [\n"
      "    {\n"
      "      \"number\": 1,\n"
      "      \"name\": \"Reefers\",\n"
      "      \"second_text\": \"Alpha\",\n"
      "      \"members\": [\n"
      "        {\n"
      "          \"slot\": 1,\n"
      "          \"player\": 1,\n"
      "          \"name\": \"Ann \\\"the\\\" Reef\"\n"
      "        },\n"
      "        {\n"
      "          \"slot\": 2,\n"
      "          \"player\": 2,\n"
      "          \"name\": \"Old\"\n"
      "        }\n"
      "      ],\n"
      "      \"damaged\": false\n"
      "    }\n"
      "  ],\n"
      "  \"teams_total\": 1,\n"
      "  \"held\": [\n"
      "    {\n"
      "      \"number\": 1,\n"
      "      \"name\": \"Ann \\\"the\\\" Reef\",\n"
      "      \"held_since\": \"04-08-1991\",\n"
      "      \"held_since_iso\": \"1991-04-08\",\n"
      "      \"let_go_on\": \"04-10-1991\",\n"
      "      \"let_go_on_iso\": \"1991-04-10\"\n"
      "    }\n"
      "  ],\n"
      "  \"held_total\": 1,\n"
      "  \"gab\": {\n"
      "    \"records\": 1,\n"
      "    \"in_use\": 1,\n"
      "    \"erased_by_date\": 1\n"
      "  },\n"
      "  \"season\": {\n"
      "    \"state\": \"scheduled\",\n"
      "    \"length_text\": \"60\",\n"
      "    \"length_days\": 60,\n"
      "    \"configured_date\": \"06-01-1991\",\n"
      "    \"configured_date_iso\": \"1991-06-01\",\n"
      "    \"rollover_date\": \"06-01-1991\",\n"
      "    \"rollover_date_iso\": \"1991-06-01\",\n"
      "    \"overdue\": false,\n"
      "    \"days_to_go\": 52\n"
      "  },\n"
      "  \"ships\": {\n"
      "    \"file\": true,\n"
      "    \"rows\": [\n"
      "      {\n"
      "        \"first\": 1,\n"
      "        \"second\": 13,\n"
      "        \"amount\": 1000\n"
      "      }\n"
      "    ],\n"
      "    \"damaged_lines\": 0,\n"
      "    \"more_lines\": 0\n"
      "  },\n"
      "  \"map\": {\n"
      "    \"size\": 16,\n"
      "    \"holding_cell\": {\n"
      "      \"first\": 9,\n"
      "      \"second\": 10\n"
      "    },\n"
      "    \"players\": [\n"
      "      {\n"
      "        \"number\": 1,\n"
      "        \"first\": 9,\n"
      "        \"second\": 10\n"
      "      },\n"
      "      {\n"
      "        \"number\": 2,\n"
      "        \"first\": 2,\n"
      "        \"second\": 14\n"
      "      }\n"
      "    ],\n"
      "    \"players_total\": 2,\n"
      "    \"off_grid\": [],\n"
      "    \"off_grid_total\": 0\n"
      "  },\n"
      "  \"tonight\": {\n"
      "    \"outcome\": \"done\",\n"
      "    \"exit_status\": 0,\n"
      "    \"players_removed\": [\n"
      "      2\n"
      "    ],\n"
      "    \"players_removed_total\": 1,\n"
      "    \"teams_emptied\": [],\n"
      "    \"teams_emptied_total\": 0,\n"
      "    \"players_let_go\": [\n"
      "      1\n"
      "    ],\n"
      "    \"players_let_go_total\": 1,\n"
      "    \"messages_erased\": {\n"
      "      \"count\": 1,\n"
      "      \"ranges\": [\n"
      "        {\n"
      "          \"first\": 1,\n"
      "          \"last\": 1\n"
      "        }\n"
      "      ],\n"
      "      \"complete\": true\n"
      "    },\n"
      "    \"moved_by_reset\": 0,\n"
      "    \"held_moved_by_reset\": [],\n"
      "    \"held_moved_by_reset_total\": 0,\n"
      "    \"messages_deleted_with_gab\": 0,\n"
      "    \"players_before\": 2,\n"
      "    \"players_after\": 1,\n"
      "    \"rollover\": false,\n"
      "    \"wiped\": false,\n"
      "    \"season_off\": false,\n"
      "    \"next_rollover\": \"06-01-1991\",\n"
      "    \"next_rollover_iso\": \"1991-06-01\",\n"
      "    \"error_log\": [],\n"
      "    \"failure\": null,\n"
      "    \"files_written\": [\n"
      "      \"DATE.GRD\",\n"
      "      \"GREEF.GRD\",\n"
      "      \"GRMAINT.LOG\",\n"
      "      \"GRMAINT.UND\",\n"
      "      \"SAILORS.GRD\",\n"
      "      \"SHIPS.GRD\",\n"
      "      \"WHO.GRD\"\n"
      "    ],\n"
      "    \"files_deleted\": [\n"
      "      \"GAB.GRD\"\n"
      "    ],\n"
      "    \"undo_data\": {\n"
      "      \"kept\": true,\n"
      "      \"moves_deleted\": true,\n"
      "      \"reason\": null\n"
      "    }\n"
      "  },\n"
      "  \"past_errors\": {\n"
      "    \"file\": false,\n"
      "    \"last_run_normal\": true,\n"
      "    \"since_last_run\": 0,\n"
      "    \"records\": []\n"
      "  },\n"
      "  \"history\": {\n"
      "    \"unreadable\": null,\n"
      "    \"unparsed\": 0,\n"
      "    \"lines\": []\n"
      "  },\n"
      "  \"next_step\": null,\n"
      "  \"last_night\": null,\n"
      "  \"findings\": [\n"
      "    {\n"
      "      \"severity\": \"warning\",\n"
      "      \"kind\": \"mass-removal\",\n"
      "      \"file\": \"SAILORS.GRD\",\n"
      "      \"message\": \"tonight's run removes 1 of the 2 players, half of them or more\",\n"
      "      \"code\": null,\n"
      "      \"label\": null\n"
      "    }\n"
      "  ]\n"
      "}\n";
  EXPECT_EQ(jsonFor(game), expected);
}

// The erased messages are a set: their count, their first runs and whether
// those are all. Every other one of 100 messages goes: 50 runs of one, of
// which the first ones are listed; 200 in a row are one run.
TEST(ReportJsonTest, ErasedMessagesAreACountWithTheFirstRuns) {
  // The table sets the number of messages and their pattern against the runs expected. In the
  // first row the list of runs is cut at RecordRanges::runsKept, so "complete" has to be false
  // although the count of 50 is still exact.
  const struct {
    const char* name;
    std::size_t messages;
    std::size_t every;  // one message in `every` is old
    std::size_t count;
    std::size_t runs;
    bool complete;
  } cases[] = {
      {"every other one", 100, 2, 50, RecordRanges::runsKept, false},
      {"all in a row", 200, 1, 200, 1, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    smallGame(game);
    std::string gab;
    // Message 1 is old in both rows. With every = 2 the test is g % 2 == 1, the odd numbers; with
    // every = 1 both sides are 0 and all messages match. A plain comparison with 1 would match
    // none in that second row.
    for (std::size_t g = 1; g <= each.messages; ++g)
      gab += gabRec("AB", g % each.every == 1 % each.every ? "01-01-1991" : "04-09-1991");
    game.write("GAB.GRD", gab);
    std::optional<nlohmann::json> document = parseJson(jsonFor(game));
    ASSERT_TRUE(document);
    const nlohmann::json& erased = (*document)["tonight"]["messages_erased"];
    EXPECT_EQ(erased["count"], each.count);
    EXPECT_EQ(erased["complete"], each.complete);
    // Has to hold before the ranges are indexed below, so a wrong number of runs ends the test
    // here.
    ASSERT_EQ(erased["ranges"].size(), each.runs);
    EXPECT_EQ(erased["ranges"][0]["first"], 1);
    // A complete list ends at the last old message, 200 in the second row. In the first row run n
    // is the single message 2n - 1, so the third run is message 5, and the last run kept follows
    // the same rule.
    EXPECT_EQ(erased["ranges"][each.runs - 1]["last"],
              each.complete ? each.count : 2 * each.runs - 1);
  }
}

TEST(ReportJsonTest, AnyBytesAreEscapedAndReadBack) {
  GameDir game;
  smallGame(game);
  // The lengths are given because a string made from a plain literal would end at the first NUL.
  // The 14 bytes take in both characters that JSON must escape, a slash that needs no escape,
  // control bytes, 0x7f and two bytes above it.
  const std::string name =
      std::string("A\"B\\C/\x01\t\x1f\x7f\x80\xff", 12) + std::string("\0Z", 2);
  game.write("SAILORS.GRD", records({playerRec(name, "04-09-1991")}));
  // This is no date at all, and its bytes mix UTF-8 with a lone 0xe9. The document has to pass the
  // text on byte for byte even so.
  game.write("DATE.GRD", std::string("\xc3\xa9t\xe9\r\n"));
  const std::string json = jsonFor(game);
  // Fixes the form of the escapes: four digits in upper-case hex, also for the tab, for which JSON
  // has a shorter one, and for 0x7f, which JSON would allow as it is.
  EXPECT_NE(
      json.find("\"name\": \"A\\\"B\\\\C/\\u0001\\u0009\\u001F\\u007F\\u0080\\u00FF\\u0000Z\""),
      std::string::npos)
      << json;
  std::string error;
  std::optional<nlohmann::json> document = parseJson(json, &error);
  ASSERT_TRUE(document) << error;
  // The reader hands U+00FF back as two bytes of UTF-8, so comparing its string with the name
  // directly would fail; bytesOf turns such characters back into single bytes first.
  EXPECT_EQ(bytesOf((*document)["players"][0]["name"]), name);
  EXPECT_EQ((*document)["players"][0]["damaged"], true);
  EXPECT_EQ(bytesOf((*document)["last_run"]), "\xc3\xa9t\xe9");
  EXPECT_EQ(jsonString(std::string("\0", 1)), "\"\\u0000\"");
}

// A record is damaged when any of its bytes is neither text nor NUL: every
// byte value, each at another place of the record (so at each place of the
// groups of bytes judged together, and in the record's last bytes).
TEST(ReportJsonTest, EveryByteValueAtAnyPlaceIsJudgedAsTheRecordsDamage) {
  // The 256 values are spread over four games of 64 players each. The size check below makes sure
  // that all 64 are listed, so no value goes untested.
  for (int first = 0; first < 256; first += 64) {
    SCOPED_TRACE(first);
    GameDir game;
    smallGame(game);
    std::string players;
    for (int value = first; value < first + 64; ++value) {
      std::string record = playerRec("Player", "04-09-1991");
      // The place moves on by 7 with each value and wraps at the record's 68 bytes: value 10 lands
      // at place 2, value 127 at place 5. Since 7 and 68 share no factor, 68 values in a row touch
      // 68 different places, and the 256 values reach them all.
      record[static_cast<std::size_t>(value * 7 % 68)] = static_cast<char>(value);
      players += record;
    }
    game.write("SAILORS.GRD", players);
    const std::optional<nlohmann::json> document = parseJson(jsonFor(game));
    ASSERT_TRUE(document);
    const nlohmann::json& shown = (*document)["players"];
    ASSERT_EQ(shown.size(), 64u);
    for (int value = first; value < first + 64; ++value) {
      // NUL counts as undamaged, as do 0x20 to 0x7e. Damage is 1 to 0x1f and everything from 0x7f
      // up, wherever in the record it stands.
      const bool damaged = (value > 0 && value < 0x20) || value >= 0x7f;
      EXPECT_EQ(shown[static_cast<std::size_t>(value - first)]["damaged"], damaged)
          << "byte " << value << " at " << value * 7 % 68;
    }
  }
}

// Tries the interpreter once through the shell with its output hidden. Where there is none, the
// second opinion is left out and the test goes on with parseJson alone.
bool pythonAvailable() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }

// Whether Python's own JSON reader takes the document.
bool pythonReads(const std::string& json, const std::string& scratch) {
  const std::string path = scratch + "/document.json";
  // The stream is a temporary that is closed at the end of this statement, so the file is complete
  // before Python opens it.
  std::ofstream(path, std::ios::binary) << json;
  // Reading as ASCII makes Python refuse any raw byte above 127 as well, so this also checks that
  // such bytes were written as escapes. Any error it raises gives a status other than 0.
  const std::string command =
      "python3 -c 'import json,sys; json.load(open(sys.argv[1], encoding=\"ascii\"))' " + path;
  return std::system(command.c_str()) == 0;
}

TEST(ReportJsonTest, DocumentsOfManyGamesAreValidJson) {
  const bool python = pythonAvailable();
  // Python's input lies in a directory of its own, so the games under test hold nothing but what
  // their functions wrote.
  GameDir scratch;
  // One function for each game, run on a fresh directory. They go from ordinary games to ones with
  // a single file, a player file of nothing but 0xff, and files of arbitrary bytes.
  const std::function<void(const GameDir&)> games[] = {
      [](const GameDir& g) { smallGame(g); },
      [](const GameDir& g) { tinyGame(g); },
      [](const GameDir& g) {
        // A rollover date before both of the dates tried below, so the season part of the document
        // is written for a rollover that is already past.
        smallGame(g, crlfLines({"90", "04-01-1991"}));
      },
      [](const GameDir& g) {
        // "1-1" stands where a whole date belongs.
        smallGame(g, crlfLines({"30", "1-1"}));
      },
      [](const GameDir& g) { g.write("DATE.GRD", "04-10-1991\r\n"); },
      [](const GameDir& g) { g.write("SAILORS.GRD", std::string(300, '\xff')); },
      [](const GameDir& g) {
        std::string bytes;
        // Because 7 is odd, i * 7 runs through all 256 byte values before it repeats, so the 4096
        // bytes hold each value 16 times, with quotes, backslashes, line ends and NULs among them.
        for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>(i * 7));
        for (const char* name : {"SAILORS.GRD", "GREEF.GRD", "TEAM.GRD", "WHO.GRD", "GAB.GRD",
                                 "GRMAINT.CFG", "DATE.GRD", "SHIPS.GRD", "HELLO.TXT"}) {
          g.write(name, bytes);
        }
      },
  };
  for (std::size_t i = 0; i < std::size(games); ++i) {
    SCOPED_TRACE(i);
    GameDir game;
    games[i](game);
    // The second date lies almost nine months after the first, which changes the ages and the
    // season's state without a change to the files.
    for (const std::string date : {"04-10-1991", "01-01-1992"}) {
      const std::string json = jsonFor(game, date);
      std::string error;
      EXPECT_TRUE(parseJson(json, &error)) << error;
      if (python) {
        EXPECT_TRUE(pythonReads(json, scratch.path()));
      }
    }
  }
}

TEST(ReportJsonTest, TheTestReaderRejectsWhatIsNotJson) {
  // The checks above lean on this reader; it must not take broken documents.
  for (const std::string bad :
       {"", "{", "{\"a\": 1,}", "[1 2]", "\"\x01\"", "\"\xff\"", "{\"a\": 01}", "{\"a\": .5}",
        "{\"a\" 1}", "nul", "{} {}", "\"\\x\"", "{\"a\": 1, \"a\": 2}", "[\"\\u12\"]"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseJson(bad));
  }
  // A reader that refused everything would pass the loop above. This document, with nesting, a
  // negative fraction, the three literals and an escape, shows that valid text still gets through.
  EXPECT_TRUE(parseJson("{\"a\": [1, -2.5, true, false, null, \"\\u00e9\"], \"b\": {}}"));
}

}  // namespace
}  // namespace grmaint::reportTest
