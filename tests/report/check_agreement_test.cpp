// grreport --check against the real run that follows it. Each arranged game
// gets the check and the report for the user the run will be, then the real
// grmaint as that user: every failure of the run is an error finding with its
// code and label, the preview's outcome and exit status are the run's, and
// the report shows the players that the run works on.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "json_document.h"
#include "report_fixtures.h"
#include "support/program_run.h"

namespace grmaint::reportTest {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::runProgram;

constexpr std::uint32_t nobody = 65534;

bool runningAsRoot() { return ::geteuid() == 0; }

struct Failure {
  int code = 0;
  int label = 0;
  bool operator==(const Failure&) const = default;
};

// Whose game it is, whom the check speaks for, and as whom the run starts.
enum class Setting {
  ownGame,          // the tester's own, checked and run by the tester
  nobodysForRoot,   // nobody's, root's check without --as and root's run (as nobody)
  nobodysAsNobody,  // nobody's, root's check --as nobody and the run as nobody
  nobodysAsRoot,    // nobody's, root's check --as root and root's run (as nobody)
  rootsAsNobody,    // root's, which nobody's group may write: --as nobody, the run as nobody
};

struct AgreementCase {
  std::string name;
  Setting setting = Setting::ownGame;
  std::function<void(const GameDir&)> arrange;
  std::optional<Failure> failure;  // the run's, none when it ends normally
  std::string finding;             // a line of the check holds it; "" for no finding
  std::size_t players = 3;         // what the report shows
};

void becomeNobody() {
  if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
    std::_Exit(104);
}

void giveToNobody(const GameDir& game) {
  ASSERT_EQ(::chown(game.path().c_str(), nobody, nobody), 0);
  for (const auto& entry : fs::directory_iterator(game.path()))
    ASSERT_EQ(::lchown(entry.path().c_str(), nobody, nobody), 0);
}

// Root's game, administered through its group by nobody.
void shareWithNobodysGroup(const GameDir& game) {
  ASSERT_EQ(::chown(game.path().c_str(), 0, nobody), 0);
  ASSERT_EQ(::chmod(game.path().c_str(), 0770), 0);
  for (const auto& entry : fs::directory_iterator(game.path())) {
    ASSERT_EQ(::lchown(entry.path().c_str(), 0, nobody), 0);
    ASSERT_EQ(::chmod(entry.path().c_str(), 0660), 0);
  }
}

bool runsAsNobody(Setting setting) {
  return setting == Setting::nobodysAsNobody || setting == Setting::rootsAsNobody;
}

// "Error C in line number L" of the run's console.
std::optional<Failure> consoleFailure(const std::string& console) {
  static const std::regex failure("Error ([0-9]+) in line number ([0-9]+) ");
  std::smatch match;
  if (!std::regex_search(console, match, failure)) return std::nullopt;
  return Failure{std::stoi(match[1]), std::stoi(match[2])};
}

nlohmann::json document(const ProgramRun& run) {
  std::string error;
  std::optional<nlohmann::json> parsed = parseJson(run.out, &error);
  EXPECT_TRUE(parsed) << error << run.out << run.err;
  return parsed.value_or(nlohmann::json::object());
}

// The check's error findings that carry a label.
std::vector<Failure> labelledErrors(const nlohmann::json& check) {
  std::vector<Failure> errors;
  for (const nlohmann::json& finding : check["findings"]) {
    if (finding["severity"] == "error" && finding["label"].is_number())
      errors.push_back({finding["code"].get<int>(), finding["label"].get<int>()});
  }
  return errors;
}

// The check, the report and the real run on the game in `directory`;
// returns what the check wrote.
std::string expectAgreement(const AgreementCase& each, const std::string& directory) {
  SCOPED_TRACE(each.name);
  std::vector<std::string> options;
  if (runsAsNobody(each.setting)) options = {"--as", "nobody"};
  if (each.setting == Setting::nobodysAsRoot) options = {"--as", "root"};
  const auto report = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(directory);
    return runProgram(GRREPORT_PROGRAM, arguments);
  };
  const ProgramRun text = report({"--check"});
  const ProgramRun check = report({"--check", "--json"});
  const ProgramRun shown = report({"--json"});
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(shown.status, 0) << shown.err;
  const nlohmann::json findings = document(check);
  if (each.finding.empty()) {
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "");
  } else {
    // The most serious finding decides: an error 4, warnings only 2.
    const bool error =
        std::any_of(findings["findings"].begin(), findings["findings"].end(),
                    [](const nlohmann::json& finding) { return finding["severity"] == "error"; });
    EXPECT_EQ(text.status, error ? 4 : 2);
    EXPECT_NE(text.out.find(each.finding), std::string::npos) << text.out;
  }
  EXPECT_EQ(findings["exit_status"], text.status);
  const nlohmann::json whole = document(shown);
  EXPECT_EQ(whole["players"].size(), each.players) << shown.out;

  const ProgramRun run = runProgram(
      GRMAINT_PROGRAM, {}, directory, test::StandardOutput::file,
      runsAsNobody(each.setting) ? std::function<void()>(becomeNobody) : std::function<void()>());
  const std::optional<Failure> failed = consoleFailure(run.out);
  EXPECT_EQ(failed, each.failure) << run.out << run.err;
  EXPECT_EQ(whole["tonight"]["exit_status"], run.status) << run.out;
  EXPECT_EQ(findings["tonight"], failed ? "failed" : "done");
  const std::vector<Failure> errors = labelledErrors(findings);
  if (failed) {
    EXPECT_NE(std::find(errors.begin(), errors.end(), *failed), errors.end()) << text.out;
  } else {
    // A night that ends normally has no error of any kind foreseen.
    EXPECT_EQ(text.out.find("error "), std::string::npos) << text.out;
  }
  return text.out;
}

std::string expectAgreement(const AgreementCase& each) {
  GameDir game;
  liveGame(game);
  if (each.setting == Setting::rootsAsNobody) {
    shareWithNobodysGroup(game);
  } else if (each.setting != Setting::ownGame) {
    giveToNobody(game);
  }
  each.arrange(game);
  return expectAgreement(each, game.path());
}

void link(const GameDir& game, const std::string& name, const std::string& other) {
  ASSERT_EQ(::link((game.path() + "/" + name).c_str(), (game.path() + "/" + other).c_str()), 0);
}

TEST(CheckAgreementTest, WhatStandsInThePlaceOfTheRunsOwnFiles) {
  const std::vector<AgreementCase> cases = {
      {"a clean game", Setting::ownGame, [](const GameDir&) {}, std::nullopt, ""},
      {"DATE.GRD.TMP a directory", Setting::ownGame,
       [](const GameDir& g) { fs::create_directory(g.path() + "/DATE.GRD.TMP"); }, Failure{2, 6},
       "error DATE.GRD.TMP: tonight's run fails with Error 2 in line 6"},
      {"GRMAINT.LCK with two links", Setting::ownGame,
       [](const GameDir& g) {
         g.write("GRMAINT.LCK", "");
         link(g, "GRMAINT.LCK", "LOCK.BAK");
       },
       // The run replaces it by a lock file of its own.
       std::nullopt, ""},
      {"GRMAINT.LCK a FIFO", Setting::ownGame,
       [](const GameDir& g) { ASSERT_EQ(::mkfifo((g.path() + "/GRMAINT.LCK").c_str(), 0600), 0); },
       Failure{2, 4}, "GRMAINT.LCK is a device, socket or FIFO, not a regular file"},
      {"GRMAINT.LCK a symbolic link", Setting::ownGame,
       [](const GameDir& g) {
         g.write("LOCK.OLD", "");
         fs::create_symlink("LOCK.OLD", g.path() + "/GRMAINT.LCK");
       },
       Failure{2, 4}, "GRMAINT.LCK is a symbolic link, not a regular file"},
      {"a torn WHO.GRD the run passes over", Setting::ownGame,
       [](const GameDir& g) {
         g.write("WHO.GRD",
                 records({whoRec("0305", "Alice"), whoRec("0406", "Bob"), whoRec("0910", "Cara")}) +
                     "xy");
       },
       std::nullopt,
       "warning WHO.GRD: 248 bytes, no whole number of 82-byte records: the last record is torn"},
  };
  for (const AgreementCase& each : cases) expectAgreement(each);
}

TEST(CheckAgreementTest, FilesWithOtherLinksAndOtherUsers) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root: the rule on hard links is root's";
  const std::vector<AgreementCase> cases = {
      {"root's game with a hard-linked SAILORS.GRD", Setting::ownGame,
       [](const GameDir& g) { link(g, "SAILORS.GRD", "SAILORS.BAK"); }, Failure{2, 1380},
       "error SAILORS.GRD: tonight's run fails with Error 2 in line 1380 (a directory or other "
       "non-file stands in the place of a file, in opening SAILORS.GRD, the player file): "
       "SAILORS.GRD has other links (hard links)",
       0},
      {"nobody's game with a hard-linked SAILORS.GRD, root's report", Setting::nobodysForRoot,
       [](const GameDir& g) { link(g, "SAILORS.GRD", "SAILORS.BAK"); }, std::nullopt, ""},
      {"nobody's game with a hard-linked SAILORS.GRD, --as nobody", Setting::nobodysAsNobody,
       [](const GameDir& g) { link(g, "SAILORS.GRD", "SAILORS.BAK"); }, std::nullopt, ""},
      // Root reads through a link only what the user it reads for may read:
      // the run's refusal, which the report's own is told with.
      {"nobody's SAILORS.GRD a link to a file of root's", Setting::nobodysForRoot,
       [](const GameDir& g) {
         g.write("ROOTS.DAT", records({playerRec("Secret", daysAgo(1))}));
         ASSERT_EQ(::chmod((g.path() + "/ROOTS.DAT").c_str(), 0600), 0);
         fs::remove(g.path() + "/SAILORS.GRD");
         link(g, "ROOTS.DAT", "SAILORS.GRD");
       },
       Failure{3, 1380},
       "error SAILORS.GRD: tonight's run fails with Error 3 in line 1380 (permission denied, or a "
       "read-only file system, in opening SAILORS.GRD, the player file): nobody cannot read and "
       "write SAILORS.GRD (owner root, group root, mode 0600)",
       0},
      // Root's own run becomes the game's owner, whether --as names root or not.
      {"nobody's game with a SAILORS.GRD of root's, --as root", Setting::nobodysAsRoot,
       [](const GameDir& g) { ASSERT_EQ(::chown((g.path() + "/SAILORS.GRD").c_str(), 0, 0), 0); },
       Failure{3, 1380},
       "error SAILORS.GRD: tonight's run fails with Error 3 in line 1380 (permission denied, or a "
       "read-only file system, in opening SAILORS.GRD, the player file): nobody cannot read and "
       "write SAILORS.GRD"},
      {"nobody's game with a hard-linked SAILORS.GRD, --as root", Setting::nobodysAsRoot,
       [](const GameDir& g) { link(g, "SAILORS.GRD", "SAILORS.BAK"); }, std::nullopt, ""},
      // A co-admin's run takes a hard-linked file of root's that the group
      // may write, and the report reads it for them.
      {"root's shared game with a hard-linked SAILORS.GRD, --as nobody", Setting::rootsAsNobody,
       [](const GameDir& g) { link(g, "SAILORS.GRD", "SAILORS.BAK"); }, std::nullopt, ""},
      {"a torn WHO.GRD that the run fails on", Setting::nobodysAsNobody,
       [](const GameDir& g) {
         g.write("WHO.GRD", records({whoRec("0305", "Alice")}) + "xy");
         ASSERT_EQ(::chmod((g.path() + "/WHO.GRD").c_str(), 0444), 0);
       },
       Failure{3, 1300}, "error WHO.GRD: 84 bytes, no whole number of 82-byte records"},
  };
  for (const AgreementCase& each : cases) expectAgreement(each);
}

// A night on which no player leaves and none is let go: the run opens
// neither WHO.GRD nor TEAM.GRD.
void quietNight(const GameDir& game) {
  game.write("SAILORS.GRD", records({playerRec("Alice", daysAgo(1)), playerRec("Bob", daysAgo(2)),
                                     playerRec("Cara", daysAgo(5))}));
  game.write("GREEF.GRD", records({stateRec("0305", "1", "", "1"), stateRec("0406", "1", "", "2"),
                                   stateRec("1011", "0", "")}));
}

// A file of root's in nobody's game, which nobody may read and not write.
void givenToRoot(const GameDir& game, const std::string& name, mode_t bits) {
  const std::string path = game.path() + "/" + name;
  ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(path.c_str(), bits), 0);
}

// The lines of the check that concern `file`.
std::size_t linesOn(const std::string& check, const std::string& file) {
  std::size_t lines = 0;
  std::istringstream in(check);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("error " + file + ": ") || line.starts_with("warning " + file + ": "))
      ++lines;
  }
  return lines;
}

// What is wrong with a file is an error when tonight's run meets it and a
// warning that says when a run will when tonight's does not, one finding per
// file and cause. Tonight's run removes Bob (in a team) and lets Cara go
// from the holding location, unless the night is quiet.
TEST(CheckAgreementTest, AFindingIsAnErrorOnlyWhenTonightsRunMeetsIt) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to give files to another user";
  const std::string notTonightWho =
      ": not tonight; WHO.GRD is written the first night a player is removed or released, and at "
      "a rollover: fix the owner or the bits";
  const std::vector<std::pair<AgreementCase, std::string>> cases = {
      {{"WHO.GRD of root's on a quiet night", Setting::nobodysAsNobody,
        [](const GameDir& g) {
          quietNight(g);
          givenToRoot(g, "WHO.GRD", 0644);
        },
        std::nullopt,
        "warning WHO.GRD: nobody cannot read and write WHO.GRD (owner root, group root, mode "
        "0644)" +
            notTonightWho + "\n"},
       "WHO.GRD"},
      {{"WHO.GRD of root's on a night that removes a player", Setting::nobodysAsNobody,
        [](const GameDir& g) { givenToRoot(g, "WHO.GRD", 0644); }, Failure{3, 1300},
        "error WHO.GRD: tonight's run fails with Error 3 in line 1300"},
       "WHO.GRD"},
      {{"TEAM.GRD of root's on a quiet night", Setting::nobodysAsNobody,
        [](const GameDir& g) {
          quietNight(g);
          givenToRoot(g, "TEAM.GRD", 0644);
        },
        std::nullopt,
        ": not tonight; TEAM.GRD is written the first night a player in a team is removed, and at "
        "a rollover: fix the owner or the bits\n"},
       "TEAM.GRD"},
      {{"TEAM.GRD of root's when a player in a team leaves", Setting::nobodysAsNobody,
        [](const GameDir& g) { givenToRoot(g, "TEAM.GRD", 0644); }, Failure{3, 1280},
        "error TEAM.GRD: tonight's run fails with Error 3 in line 1280"},
       "TEAM.GRD"},
      {{"GAB.GRD of root's, which every night expires", Setting::nobodysAsNobody,
        [](const GameDir& g) {
          quietNight(g);
          givenToRoot(g, "GAB.GRD", 0644);
        },
        Failure{3, 1390}, "error GAB.GRD: tonight's run fails with Error 3 in line 1390"},
       "GAB.GRD"},
      {{"GRMAINT.ERR of root's on a night that ends normally", Setting::nobodysAsNobody,
        [](const GameDir& g) {
          quietNight(g);
          g.write("GRMAINT.ERR", "");
          givenToRoot(g, "GRMAINT.ERR", 0644);
        },
        std::nullopt, ": not tonight; GRMAINT.ERR is written the first night a run fails"},
       "GRMAINT.ERR"},
      {{"GRMAINT.ERR of root's on a night that fails", Setting::nobodysAsNobody,
        [](const GameDir& g) {
          g.write("GRMAINT.ERR", "");
          givenToRoot(g, "GRMAINT.ERR", 0644);
          givenToRoot(g, "WHO.GRD", 0644);
        },
        Failure{3, 1300},
        "error GRMAINT.ERR: nobody cannot write GRMAINT.ERR (owner root, group root, mode 0644), "
        "which tonight's run needs to record its failure: fix the owner or the bits\n"},
       "GRMAINT.ERR"},
      {{"HELLO.TXT that nobody may not read, between rollovers", Setting::nobodysAsNobody,
        [](const GameDir& g) {
          g.write("HELLO.TXT", crlfLines({"Welcome"}));
          givenToRoot(g, "HELLO.TXT", 0600);
        },
        std::nullopt,
        ": not tonight; HELLO.TXT is written anew at a rollover, and when GRMAINT.CFG is missing; "
        "a run that cannot read it leaves it as it is"},
       "HELLO.TXT"},
      {{"HELLO.TXT that nobody may not read, at a rollover", Setting::nobodysAsNobody,
        [](const GameDir& g) {
          const CalendarDate past = addDays(today(), -40);
          g.write("GRMAINT.CFG", crlfLines({"90", calendarText({past.year, past.month, 1})}));
          g.write("HELLO.TXT", crlfLines({"Welcome"}));
          givenToRoot(g, "HELLO.TXT", 0600);
        },
        std::nullopt,
        "(owner root, group root, mode 0600): tonight's run leaves it as it is, without the next "
        "rollover's announcement; fix the owner or the bits\n"},
       "HELLO.TXT"},
      {{"SAILORS.GRD of root's, which every night opens", Setting::nobodysAsNobody,
        [](const GameDir& g) {
          quietNight(g);
          givenToRoot(g, "SAILORS.GRD", 0644);
        },
        Failure{3, 1380}, "error SAILORS.GRD: tonight's run fails with Error 3 in line 1380"},
       "SAILORS.GRD"},
      {{"a torn TEAM.GRD on a quiet night", Setting::nobodysAsNobody,
        [](const GameDir& g) {
          quietNight(g);
          g.write("TEAM.GRD", records({teamRec("Reefers", "Alpha", "01000000", "500")}) + "x");
        },
        std::nullopt, "warning TEAM.GRD: 85 bytes, no whole number of 84-byte records"},
       "TEAM.GRD"},
      {{"WHO.GRD with another link in root's game, on a quiet night", Setting::ownGame,
        [](const GameDir& g) {
          quietNight(g);
          link(g, "WHO.GRD", "WHO.BAK");
        },
        std::nullopt,
        "warning WHO.GRD: has other links (hard links), which a run as root refuses; not "
        "tonight; WHO.GRD is written the first night a player is removed or released, and at a "
        "rollover: give the game a copy of its own\n"},
       "WHO.GRD"},
      {{"WHO.GRD with another link in root's game, on a night that removes a player",
        Setting::ownGame, [](const GameDir& g) { link(g, "WHO.GRD", "WHO.BAK"); }, Failure{2, 1300},
        "error WHO.GRD: tonight's run fails with Error 2 in line 1300"},
       "WHO.GRD"},
      {{"WHO.GRD a directory on a quiet night", Setting::ownGame,
        [](const GameDir& g) {
          quietNight(g);
          fs::remove(g.path() + "/WHO.GRD");
          fs::create_directory(g.path() + "/WHO.GRD");
        },
        std::nullopt,
        "warning WHO.GRD: is a directory in the place of a game file; not tonight; WHO.GRD is "
        "written the first night a player is removed or released, and at a rollover: move it out "
        "of the way\n"},
       "WHO.GRD"},
  };
  for (const auto& [each, file] : cases) {
    const std::string check = expectAgreement(each);
    // One finding for the file, whatever else it would have been told by.
    EXPECT_EQ(linesOn(check, file), 1u) << each.name << "\n" << check;
  }
}

// The text and the JSON of the check, byte for byte, for a file of root's in
// nobody's game: a warning on a night whose run does not open it, the error
// of tonight's failure on one whose run does, then the real run as nobody
// and grmaint's own dry run. Owners and groups are named as the platform
// names them, and by number where it gives no name.
TEST(CheckAgreementTest, TheCheckOfAFileOfAnotherOwnerReadsSoOnEachNight) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to give files to another user";
  const std::string cause =
      "nobody cannot read and write WHO.GRD (owner root, group wheel, mode 0644)";
  const struct {
    const char* name;
    bool quiet;
    std::string text;
    std::string json;  // from "tonight" on
    std::optional<Failure> failure;
  } nights[] = {
      {"a quiet night", true,
       "warning WHO.GRD: " + cause +
           ": not tonight; WHO.GRD is written the first night a player is removed or released, "
           "and at a rollover: fix the owner or the bits\n",
       "  \"tonight\": \"done\",\n"
       "  \"exit_status\": 2,\n"
       "  \"next_step\": null,\n"
       "  \"findings\": [\n"
       "    {\n"
       "      \"severity\": \"warning\",\n"
       "      \"kind\": \"not-writable\",\n"
       "      \"file\": \"WHO.GRD\",\n"
       "      \"message\": \"" +
           cause +
           ": not tonight; WHO.GRD is written the first night a player is removed or released, "
           "and at a rollover: fix the owner or the bits\",\n"
           "      \"code\": 3,\n"
           "      \"label\": null\n"
           "    }\n"
           "  ]\n"
           "}\n",
       std::nullopt},
      {"a night that removes a player", false,
       "error WHO.GRD: tonight's run fails with Error 3 in line 1300 (permission denied, or a "
       "read-only file system, in opening WHO.GRD, the who file): " +
           cause + "; give the user who runs grmaint that access, or run it as the game's owner\n",
       "  \"tonight\": \"failed\",\n"
       "  \"exit_status\": 4,\n"
       "  \"next_step\": \"in <dir>: take this night back with grmaint --undo, fix the cause, "
       "start grmaint again; if the undo refuses (the game changed since), fix the cause, remove "
       "DATE.GRD and start grmaint again\",\n"
       "  \"findings\": [\n"
       "    {\n"
       "      \"severity\": \"error\",\n"
       "      \"kind\": \"tonight-fails\",\n"
       "      \"file\": \"WHO.GRD\",\n"
       "      \"message\": \"tonight's run fails with Error 3 in line 1300 (permission denied, "
       "or a read-only file system, in opening WHO.GRD, the who file): " +
           cause +
           "; give the user who runs grmaint that access, or run it as the game's owner\",\n"
           "      \"code\": 3,\n"
           "      \"label\": 1300\n"
           "    }\n"
           "  ]\n"
           "}\n",
       Failure{3, 1300}},
  };
  for (const auto& night : nights) {
    SCOPED_TRACE(night.name);
    GameDir game;
    liveGame(game);
    if (night.quiet) quietNight(game);
    giveToNobody(game);
    givenToRoot(game, "WHO.GRD", 0644);
    ReportHarness harness(game);
    const CalendarDate now = today();
    harness.today = {now.year, now.month, now.day, 12, 0, 0};
    harness.onGameDirectory = [](TestPlatform& platform) {
      platform.setUserName(0, "root");
      platform.setGroupName(0, "wheel");
      platform.setUserName(nobody, "nobody");
    };
    const ReportOutput text = harness.run({"--check", "--as", "nobody"});
    EXPECT_EQ(text.out, night.text);
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.status, night.failure ? 4 : 2);
    const ReportOutput json = harness.run({"--check", "--json", "--as", "nobody"});
    const std::size_t tail = json.out.find("  \"tonight\"");
    ASSERT_NE(tail, std::string::npos) << json.out;
    // The next step names the game's own directory.
    std::string expected = night.json;
    if (const std::size_t at = expected.find("<dir>"); at != std::string::npos)
      expected.replace(at, 5, game.path());
    EXPECT_EQ(json.out.substr(tail), expected);
    // The group without a name in the platform is shown by its number.
    harness.onGameDirectory = nullptr;
    game.write("GRMAINT.ERR", "");
    EXPECT_NE(harness.run({"--check", "--as", "nobody"})
                  .out.find("nobody cannot write GRMAINT.ERR (owner 0, group 0, mode 0644)"),
              std::string::npos);
    fs::remove(game.path() + "/GRMAINT.ERR");

    // grmaint's dry run foresees the same as the user the run will be.
    const ProgramRun dryRun = runProgram(GRMAINT_PROGRAM, {"--dry-run"}, game.path(),
                                         test::StandardOutput::file, becomeNobody);
    const std::string findings =
        dryRun.out.substr(std::min(dryRun.out.find("\nFindings\n"), dryRun.out.size()));
    EXPECT_EQ(findings, "\nFindings\n" +
                            std::regex_replace(night.text, std::regex("group wheel"), "group root"))
        << dryRun.out;
    const ProgramRun run =
        runProgram(GRMAINT_PROGRAM, {}, game.path(), test::StandardOutput::file, becomeNobody);
    EXPECT_EQ(consoleFailure(run.out), night.failure) << run.out;
    EXPECT_EQ(run.status, night.failure ? 1 : 0);
  }
}

// A bind mount of the game's directory, read-only, for as long as it lives.
class ReadOnlyView {
 public:
  ReadOnlyView(const std::string& source, const std::string& target) : target_(target) {
    mounted_ = ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (mounted_ &&
        ::mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      readOnly_ = false;
    }
  }
  ~ReadOnlyView() {
    if (mounted_) ::umount(target_.c_str());
  }
  ReadOnlyView(const ReadOnlyView&) = delete;
  ReadOnlyView& operator=(const ReadOnlyView&) = delete;
  bool ready() const { return mounted_ && readOnly_; }

 private:
  std::string target_;
  bool mounted_ = false;
  bool readOnly_ = true;
};

TEST(CheckAgreementTest, AReadOnlyMountIsOneFindingForTheDirectory) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to mount";
  GameDir game;
  GameDir view;
  liveGame(game);
  giveToNobody(game);
  const ReadOnlyView mounted(game.path(), view.path());
  if (!mounted.ready()) GTEST_SKIP() << "this system allows no bind mount here";
  const AgreementCase readOnly{
      "nobody's game on a read-only mount", Setting::nobodysForRoot, [](const GameDir&) {},
      Failure{3, 4}, "error .: the file system is mounted read-only: mount it read-write"};
  expectAgreement(readOnly, view.path());
  const ProgramRun text = runProgram(GRREPORT_PROGRAM, {"--check", view.path()});
  EXPECT_EQ(text.out.find("owner or bits"), std::string::npos) << text.out;
  std::size_t told = 0;
  for (std::size_t at = text.out.find("mounted read-only"); at != std::string::npos;
       at = text.out.find("mounted read-only", at + 1))
    ++told;
  // Once for the directory, once as the cause of tonight's failure.
  EXPECT_EQ(told, 2u) << text.out;
}

}  // namespace
}  // namespace grmaint::reportTest
