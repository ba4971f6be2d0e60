// The nights behind the game in the report: whether the last run can be
// taken back (grmaint --undo's own judgement), the "no run since" line, and
// the history's last lines as a table, in text and JSON.
#include "report/last_night.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "json_document.h"
#include "platform/platform_wrapper.h"
#include "report/dry_run.h"
#include "report_fixtures.h"
#include "run/command_line.h"
#include "run/run_sequence.h"
#include "run/undo_program.h"

namespace grmaint::reportTest {
namespace {

// The lines from the one starting with `label` up to the next label.
std::string entry(const std::string& text, const std::string& label) {
  // `found` is also the state: while it is empty the label is looked for, and after that only
  // lines indented by 21 blanks, the width of the label column, are taken. The first other line
  // ends the entry.
  std::istringstream lines(text);
  std::string line;
  std::string found;
  while (std::getline(lines, line)) {
    if (found.empty() ? line.rfind(label, 0) == 0 : line.rfind(std::string(21, ' '), 0) == 0)
      found += line + "\n";
    else if (!found.empty())
      break;
  }
  return found;
}

// The lines of a section: from its heading to the blank line after it.
std::string section(const std::string& text, const std::string& heading) {
  // The line feed in front ties the heading to the start of a line, so the same word inside a line
  // does not match. A heading on the very first line would not be found either.
  const std::size_t start = text.find("\n" + heading);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find("\n\n", start + 1);
  // Counting from start + 1, a length of end - start takes in the first of the two line feeds: the
  // section keeps its last line end but not the blank line.
  return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

// Runs the real undo on the game, with a callback that answers true to every text. The tests
// expect 0 from an undo that completes and 1 from one that a failed rename stops.
int undoAll(GameDir& game) {
  LockRequest lock;
  lock.use = LockUse::run;
  return undoProgram(game.platform(), false, lock, [](std::string_view) { return true; });
}

// The undo stopped by a failed move back, part-way.
void stopUndo(GameDir& game) {
  game.platform().addFault(
      {test::Operation::rename, std::nullopt, {}, false, FailureCode::ioError});
  // ASSERT_EQ leaves only this function, so a calling test goes on after a failure here.
  ASSERT_EQ(undoAll(game), 1);
  // The fault must be gone before the game is used again, or later renames could fail too.
  game.platform().clearFaults();
}

// Every case starts from a fresh game, runs one night unless `after` is empty, changes the game
// through `after`, and then compares the text report and the JSON document of the same state.
TEST(LastNightTest, TheReportTellsWhetherTheLastRunCanBeUndone) {
  struct Case {
    const char* name;
    std::function<void(GameDir&)> after;  // after the night's run; nullptr: no run
    std::string status;
    std::string text;
  };
  const Case cases[] = {
      {"nothing to undo", nullptr, "nothing",
       "  Undo               nothing to undo: there is no undo data (GRMAINT.UND) in\n"
       "                     this directory\n"},
      {"can be undone", [](GameDir&) {}, "ready",
       "  Undo               the run of 04-10-1991 can be taken back: grmaint --undo\n"
       "                     takes this night back until the next run\n"},
      {"a file changed since", [](GameDir& g) { g.write("WHO.GRD", g.read("WHO.GRD") + "x"); },
       "changed",
       "  Undo               cannot be taken back: changed since the run of 04-10-1991:\n"
       "                     WHO.GRD\n"},
      {"already undone", [](GameDir& g) { ASSERT_EQ(undoAll(g), 0); }, "undone",
       "  Undo               cannot be taken back: the run of 04-10-1991 was already\n"
       "                     taken back\n"},

      {"an undo stopped part-way", stopUndo, "stopped",
       "  Undo               an undo stopped part-way: the game is between last night\n"
       "                     and the night before; grmaint --undo finishes it\n"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    smallGame(game);
    // An empty std::function tests false, so the first case has no run and therefore no undo data.
    // In the others the date is set before the run, because the expected texts name the run of
    // 04-10-1991.
    if (each.after) {
      game.platform().setDate(4, 10, 1991);
      ASSERT_EQ(runMaintenance(game.platform(), nullptr, true), 0);
      each.after(game);
    }
    // Taken after the set-up and before the first report, so the comparison at the end covers the
    // text run and the JSON run together.
    const auto before = imageOf(game.path());
    ReportHarness harness(game);
    EXPECT_EQ(entry(harness.run({}).out, "  Undo "), each.text);
    const std::optional<nlohmann::json> document = parseJson(harness.run({"--json"}).out);
    ASSERT_TRUE(document);
    const nlohmann::json& undo = (*document)["undo"];
    EXPECT_EQ(undo["status"], each.status);
    // The list is an empty array, not null, when no file has changed.
    EXPECT_EQ(undo["changed"], each.status == "changed" ? nlohmann::json::array({"WHO.GRD"})
                                                        : nlohmann::json::array());
    // A reason is given for "nothing", "changed" and "undone". The two states in which grmaint
    // --undo still has work to do, "ready" and "stopped", have null.
    EXPECT_EQ(undo["reason"].is_null(), each.status == "ready" || each.status == "stopped");
    // Reading the undo data changes nothing that the undo itself would see.
    EXPECT_EQ(imageOf(game.path()), before);
  }
}

TEST(LastNightTest, AJournalThatIsALinkIsNotFollowed) {
  GameDir game;
  smallGame(game);
  game.write("elsewhere", "not undo data");
  // The relative target is resolved from the link's own directory, so the link leads to a file
  // that exists. Checking the reason as well as the status shows that the link itself was refused,
  // not the bad content behind it.
  std::filesystem::create_symlink("elsewhere", std::filesystem::path(game.path()) / "GRMAINT.UND");
  ReportHarness harness(game);
  const std::optional<nlohmann::json> document = parseJson(harness.run({"--json"}).out);
  ASSERT_TRUE(document);
  EXPECT_EQ((*document)["undo"]["status"], "damaged");
  EXPECT_EQ(bytesOf((*document)["undo"]["reason"]),
            "GRMAINT.UND is no file (a link or a directory)");
}

TEST(LastNightTest, ALastRunBeforeYesterdayIsNoRunSince) {
  // The report's day is 04-10-1991, so a run on 04-09 is last night's and gets the ordinary line.
  // From 02-26 it is 2 days to the end of February, 31 for March and 10 in April: 43.
  const std::pair<const char*, std::string> cases[] = {
      {"04-09-1991", "  Last run           04-09-1991, ended normally\n"},
      {"04-08-1991", "  Last run           no run since 04-08-1991, 2 days before this report\n"},
      {"02-26-1991", "  Last run           no run since 02-26-1991, 43 days before this report\n"},
  };
  for (const auto& [date, line] : cases) {
    SCOPED_TRACE(date);
    GameDir game;
    smallGame(game);
    game.write("DATE.GRD", std::string(date) + "\r\n");
    EXPECT_EQ(entry(ReportHarness(game).run({}).out, "  Last run "), line);
  }
}

// Builds one log line as the history has it, CR LF included; the time is the same for all, so
// lines differ only in what the caller passes.
std::string historyLine(const char* date, const char* outcome, const char* counts) {
  return std::string(date) + " 02:00:01 " + outcome + " " + counts + "\r\n";
}

const char* const ordinary =
    "players=4->3 removed=1 teams-emptied=1 released=1 erased=2 reset=no wiped=no undo=kept "
    "ms=12";

// The log has 15 lines: nine good nights, then garbage, one with fields missing, a failed run, an
// undone one, a good one and one cut short. The last 14 leave out 04-01; three of those do not
// parse, so 11 rows remain. Unparsed lines thus use up places among the 14 and are not replaced by
// older ones.
TEST(LastNightTest, TheHistoryTableShowsWhatParses) {
  GameDir game;
  smallGame(game);
  std::string log;
  for (int day = 1; day <= 9; ++day) {
    // The fixed zero in the date holds for days 1 to 9 only.
    const std::string date = "04-0" + std::to_string(day) + "-1991";
    log += historyLine(date.c_str(), "done", ordinary);
  }
  log += "garbage \xff\r\n";
  log += historyLine("04-09-1991", "done", "players=4->3 removed=1");  // fields missing
  log += historyLine("04-09-1991", "failed:6@2000",
                     "players=4->4 removed=0 teams-emptied=0 released=0 erased=0 reset=no "
                     "wiped=no undo=none ms=3");
  log +=
      "04-09-1991 09:30:00 undone players=3->4 removed=1 teams-emptied=1 released=1 "
      "erased=2 reset=yes wiped=yes undo=none ms=40\r\n";
  log += historyLine("04-09-1991", "done", ordinary);
  // Thirty characters end inside the word "players" and drop the CR LF, so the log's last line has
  // no line end; it still counts as a line.
  log += historyLine("04-09-1991", "done", ordinary).substr(0, 30);  // cut short
  game.write("GRMAINT.LOG", log);
  ReportHarness harness(game);
  const std::string text = harness.run({}).out;
  EXPECT_EQ(section(text, "History"),
            "History (GRMAINT.LOG, the last 14): Rem removed, Emp teams emptied, Rel let go\n"
            "  Date       Time     Outcome       Players Rem Emp Rel Erased Reset Wiped Undo\n"
            "  04-02-1991 02:00:01 done             4->3   1   1   1      2 no    no    kept\n"
            "  04-03-1991 02:00:01 done             4->3   1   1   1      2 no    no    kept\n"
            "  04-04-1991 02:00:01 done             4->3   1   1   1      2 no    no    kept\n"
            "  04-05-1991 02:00:01 done             4->3   1   1   1      2 no    no    kept\n"
            "  04-06-1991 02:00:01 done             4->3   1   1   1      2 no    no    kept\n"
            "  04-07-1991 02:00:01 done             4->3   1   1   1      2 no    no    kept\n"
            "  04-08-1991 02:00:01 done             4->3   1   1   1      2 no    no    kept\n"
            "  04-09-1991 02:00:01 done             4->3   1   1   1      2 no    no    kept\n"
            "  04-09-1991 02:00:01 failed:6@2000    4->4   0   0   0      0 no    no    none\n"
            "  04-09-1991 09:30:00 undone           3->4   1   1   1      2 yes   yes   none\n"
            "  04-09-1991 02:00:01 done             4->3   1   1   1      2 no    no    kept\n"
            "  Not shown          3 lines that are no history line\n");

  const std::optional<nlohmann::json> document = parseJson(harness.run({"--json"}).out);
  ASSERT_TRUE(document);
  const nlohmann::json& history = (*document)["history"];
  EXPECT_EQ(history["unparsed"], 3);
  EXPECT_TRUE(history["unreadable"].is_null());
  ASSERT_EQ(history["lines"].size(), 11U);
  // Index 8 follows the eight good nights from 04-02 to 04-09. The line's fields come apart here:
  // 4->4 becomes two numbers, yes and no become booleans, and undo=none becomes undo_kept false.
  EXPECT_EQ(history["lines"][8], nlohmann::json::parse(R"({
    "date": "04-09-1991", "date_iso": "1991-04-09", "time": "02:00:01",
    "outcome": "failed:6@2000", "players_before": 4, "players_after": 4, "removed": 0,
    "teams_emptied": 0, "released": 0, "erased": 0, "reset": false, "wiped": false,
    "undo_kept": false, "ms": 3})"));
  EXPECT_EQ(history["lines"][9]["outcome"], "undone");
  EXPECT_EQ(history["lines"][9]["reset"], true);
}

TEST(LastNightTest, AHugeHistoryIsReadOnlyAtItsEnd) {
  GameDir game;
  smallGame(game);
  const std::filesystem::path log = std::filesystem::path(game.path()) / "GRMAINT.LOG";
  { std::ofstream out(log, std::ios::binary); }
  // Eight GiB of nothing (a hole the file system does not store), then the lines.
  std::filesystem::resize_file(log, 8ULL << 30);
  {
    // Append mode is needed: opening for output alone would cut the file back to nothing and lose
    // the hole.
    std::ofstream out(log, std::ios::binary | std::ios::app);
    // Ends the long run of zero bytes, so that the first history line stands on a line of its own.
    out << "\r\n";
    // More lines than the report shows, so the hole need not be reached; had it been read as a
    // line, the unparsed count below would not be 0.
    for (int i = 0; i < 20; ++i) out << historyLine("04-09-1991", "done", ordinary);
  }
  ReportHarness harness(game);
  // The platform that counted the reads is asked for its count after the run.
  harness.keepGamePlatform = true;
  const ReportOutput output = harness.run({"--json"});
  const std::optional<nlohmann::json> document = parseJson(output.out);
  ASSERT_TRUE(document) << output.err;
  EXPECT_EQ((*document)["history"]["lines"].size(), historyLinesShown);
  EXPECT_EQ((*document)["history"]["unparsed"], 0);
  // The bytes asked of GRMAINT.LOG.
  const std::uint64_t bytesAsked = harness.gamePlatform().bytesAsked(historyLogName);
  // Without this, a count that was never made would meet the upper limit as 0.
  EXPECT_GT(bytesAsked, 0U);
  // The limit rests on the number and length of lines, with room for one more line and one byte,
  // and not on the size of the file.
  EXPECT_LE(bytesAsked, (historyLinesShown + 1) * longestHistoryLine + 1);
}

// The check and the dry run foresee tonight's refusal: an error of its own
// kind, status 4.
TEST(LastNightTest, AnUndoStoppedPartWayIsAnErrorTonight) {
  GameDir game;
  smallGame(game);
  // The night of 04-10 runs and its undo is stopped; the check and the dry run then look at the
  // game on 04-11, the night that would be refused.
  game.platform().setDate(4, 10, 1991);
  ASSERT_EQ(runMaintenance(game.platform(), nullptr, true), 0);
  stopUndo(game);
  const auto before = imageOf(game.path());
  ReportHarness harness(game);
  // The harness and the game's platform have separate clocks. This one serves the reports, and
  // setNow below gives the dry run the same moment.
  harness.today = {1991, 4, 11, 4, 5, 6};
  const std::string error =
      "error GRMAINT.UND: tonight's run is refused (Error 8 in line 4): an undo stopped "
      "part-way: the game is between last night and the night before; grmaint --undo "
      "finishes it\n";
  const ReportOutput check = harness.run({"--check"});
  EXPECT_EQ(check.status, 4);
  EXPECT_NE(check.out.find(error), std::string::npos) << check.out;
  const ReportOutput json = harness.run({"--check", "--json"});
  EXPECT_EQ(json.status, 4);
  const std::optional<nlohmann::json> document = parseJson(json.out);
  ASSERT_TRUE(document);
  ASSERT_TRUE((*document)["findings"].is_array()) << json.out;
  const nlohmann::json& first = (*document)["findings"].at(0);
  EXPECT_EQ(first["kind"], "undo-stopped");
  EXPECT_EQ(first["code"], 8);
  EXPECT_EQ(first["label"], 4);
  EXPECT_EQ(first["file"], "GRMAINT.UND");
  EXPECT_EQ(bytesOf((*parseJson(harness.run({"--json"}).out))["undo"]["status"]), "stopped");

  MaintenanceSystem system = previewingSystem(harness, game.path());
  game.platform().setNow({1991, 4, 11, 4, 5, 6});
  // The dry run goes through the maintenance program itself, so its message is looked for on the
  // game platform's console and not in a harness output.
  EXPECT_EQ(maintenanceProgram({"--dry-run"}, game.platform(), system), 4);
  EXPECT_NE(game.platform().console().find(error), std::string::npos) << game.platform().console();
  // Covers the checks, the report and the dry run at once: none of them may move the half-undone
  // game, which grmaint --undo still has to finish.
  EXPECT_EQ(imageOf(game.path()), before);
}

}  // namespace
}  // namespace grmaint::reportTest
