// The dangerous night through the program: without --refuse-dangerous the
// night runs and its warnings follow its work on standard error; with it,
// a night of a reason to refuse it is refused before any change (status 6,
// one line per reason, the next step, the history's refused line), while a
// gap across a restart of the machine only warns.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "json_document.h"
#include "report/dry_run.h"
#include "report/game_snapshot.h"
#include "report_fixtures.h"
#include "run/command_line.h"
#include "run/run_sequence.h"

namespace grmaint::reportTest {
namespace {

constexpr std::uint64_t day = 24 * 60 * 60;
// The wall clock at the machine's start, as the last run's line records it.
constexpr std::uint64_t bootedAt = 670000000;
const std::string bootNow = "5d1c07e2-0b0e-4a8c-9d1f-3e2f7b6a1c00";

// The program as the package runs it, over the test platform and the
// harness's report system: the real preview for the dry run and the run.
struct Program {
  explicit Program(GameDir& dir)
      : game(dir), harness(dir), system(previewingSystem(harness, dir.path())) {
    game.platform().setDate(4, 10, 1991);
  }
  int run(const std::vector<std::string>& arguments) {
    return maintenanceProgram(arguments, game.platform(), system);
  }

  GameDir& game;
  ReportHarness harness;
  MaintenanceSystem system;
};

// A history whose last line is a good night on the machine's start `boot`.
std::string historyOn(const std::string& date, const std::string& boot) {
  return date + " 04:05:00 done players=4->4 removed=0 teams-emptied=0 released=0 erased=0 " +
         "reset=no wiped=no undo=kept ms=3 boot=" + boot + "\r\n";
}

// The only player away 99 days: the night wipes the game.
void wipeNight(const GameDir& game) {
  game.write("DATE.GRD", "04-09-1991\r\n");
  game.write("GRMAINT.CFG", crlfLines({"NO"}));
  game.write("SAILORS.GRD", records({playerRec("Gone", "01-01-1991")}));
}

// Three of four players away more than 30 days.
void massRemovalNight(const GameDir& game) {
  smallGame(game);
  game.write("SAILORS.GRD",
             records({playerRec("Alice", "04-09-1991"), playerRec("Bob", "03-01-1991"),
                      playerRec("Cara", "03-02-1991"), playerRec("Dan", "02-01-1991")}));
}

// The clock shows a day before the last run's.
void clockBackNight(const GameDir& game) {
  smallGame(game);
  game.write("DATE.GRD", "04-11-1991\r\n");
}

// The last run was 43 days ago by the clock, on the same start of the
// machine, whose clock then read its start 43 days earlier: the clock jumped.
void clockJumpNight(const GameDir& game) {
  smallGame(game);
  game.write("DATE.GRD", "02-26-1991\r\n");
  game.write("GRMAINT.LOG",
             historyOn("02-26-1991", bootNow + "@" + std::to_string(bootedAt - 43 * day)));
}

// The same gap, but the last run was on another start of the machine: the
// host was off, which is warned of and not refused.
void rebootGapNight(const GameDir& game) {
  smallGame(game);
  game.write("DATE.GRD", "02-26-1991\r\n");
  game.write("GRMAINT.LOG",
             historyOn("02-26-1991", "an-earlier-boot@" + std::to_string(bootedAt - 43 * day)));
}

const std::string wipeWarning =
    "(wipe): tonight's run removes every player (1) and wipes the game: every *.GRD file is "
    "deleted\n";
const std::string massWarning =
    "(mass-removal): tonight's run removes 3 of the 4 players, half of them or more\n";
const std::string clockBackWarning =
    "(clock-before-last-run): the last run was on 04-11-1991, 1 day after the report's date; the "
    "clock may be wrong\n";
const std::string jumpWarning =
    "(clock-jump): the last run was 43 days ago, and the machine has not started again since, "
    "but its clock was set 43 days forward in the meantime: the clock jumped\n";
const std::string gapWarning =
    "(suspect-clock): the last run was 43 days ago; the clock may be wrong, or the maintenance "
    "has not run\n";
const std::string undoHint = "grmaint: grmaint --undo takes this night back until the next run\n";

struct NightCase {
  const char* name;
  void (*make)(const GameDir&);
  std::string reasons;  // the refused line's tokens; "" for a night that is not refused
  std::vector<std::string> warnings;
  std::uint64_t players;  // in use before the night
};

const NightCase nights[] = {
    {"a wipe", wipeNight, "wipe", {wipeWarning}, 1},
    {"a mass removal", massRemovalNight, "mass-removal", {massWarning}, 4},
    {"a clock before the last run", clockBackNight, "clock-before-last-run", {clockBackWarning}, 4},
    {"a clock jump within one boot", clockJumpNight, "clock-jump", {jumpWarning}, 4},
    {"a gap across a restart", rebootGapNight, "", {gapWarning}, 4},
};

std::string linesOf(const std::string& start, const std::vector<std::string>& warnings) {
  std::string lines;
  for (const std::string& warning : warnings) lines += start + warning;
  return lines;
}

TEST(DangerousNightTest, RefusedWithTheOptionBeforeAnyChange) {
  for (const NightCase& night : nights) {
    if (night.reasons.empty()) continue;
    SCOPED_TRACE(night.name);
    GameDir game;
    night.make(game);
    Program program(game);
    game.platform().setBoot(bootNow, bootedAt);
    DirectoryImage before = imageOf(game.path());
    const std::string history = before.count("GRMAINT.LOG") ? before["GRMAINT.LOG"] : "";

    EXPECT_EQ(program.run({"--refuse-dangerous"}), exitDangerous);
    DirectoryImage after = imageOf(game.path());
    EXPECT_EQ(after["GRMAINT.LOG"],
              history + "04-10-1991 12:00:00 refused:" + night.reasons + " players=" +
                  std::to_string(night.players) + "->" + std::to_string(night.players) +
                  " removed=0 teams-emptied=0 released=0 erased=0 reset=no wiped=no undo=none "
                  "ms=0 boot=" +
                  bootNow + "@" + std::to_string(bootedAt) + "\r\n");
    // Every game file as it was, DATE.GRD among them: the next start meets
    // the same night again.
    after.erase("GRMAINT.LOG");
    before.erase("GRMAINT.LOG");
    EXPECT_EQ(after, before);
    EXPECT_EQ(game.platform().errors(),
              linesOf("grmaint: refused ", night.warnings) + "grmaint: in " + game.path() +
                  ": review with grreport; run grmaint by hand to do this night, or fix the "
                  "clock\n");
    const std::string console = game.platform().consoleSinceClear();
    const std::string refusal = std::string(16, ' ') +
                                "Tonight's run is refused as dangerous: " + night.reasons + "\n" +
                                std::string(29, ' ') + "Maintenance aborted!";
    ASSERT_GE(console.size(), refusal.size());
    EXPECT_EQ(console.substr(console.size() - refusal.size()), refusal);

    // The dry run foresees it, with the option and without; the refusal
    // lasts as long as the night stands.
    EXPECT_EQ(program.run({"--dry-run", "--refuse-dangerous"}), dryRunRefusedDangerous);
    EXPECT_EQ(program.run({"--refuse-dangerous", "-n"}), dryRunRefusedDangerous);
    EXPECT_EQ(program.run({"-n"}), dryRunWarned);
  }
}

TEST(DangerousNightTest, WithoutTheOptionTheNightRunsAndItsWarningsFollow) {
  for (const NightCase& night : nights) {
    for (const bool option : {false, true}) {
      // A night with no reason to refuse runs alike with the option.
      if (option && !night.reasons.empty()) continue;
      SCOPED_TRACE(std::string(night.name) + (option ? " with the option" : ""));
      GameDir game;
      night.make(game);
      Program program(game);
      game.platform().setBoot(bootNow, bootedAt);
      const bool wipe = night.make == wipeNight;
      EXPECT_EQ(program.run(option ? std::vector<std::string>{"--refuse-dangerous"}
                                   : std::vector<std::string>{}),
                exitDone);
      EXPECT_EQ(game.platform().errors(),
                (wipe ? "grmaint: no player is left: deleted 5 files (*.GRD); the next run "
                        "starts a new game\n"
                      : "") +
                    linesOf("grmaint: warning ", night.warnings) + undoHint);
      if (!wipe) {
        EXPECT_EQ(game.read("DATE.GRD"), "04-10-1991\r\n");
      }
      const std::string log = game.read("GRMAINT.LOG");
      EXPECT_NE(log.find("04-10-1991 12:00:00 done players="), std::string::npos) << log;
    }
  }
}

// Precedence: a day already run is refused as such (2) before any danger; a
// night that would both fail and be refused as dangerous is foreseen as
// refused (6) with the option, as failing (4) without.
TEST(DangerousNightTest, TheDayDoneComesFirstThenTheDanger) {
  {
    GameDir game;
    wipeNight(game);
    game.write("DATE.GRD", "04-10-1991\r\n");
    Program program(game);
    const DirectoryImage before = imageOf(game.path());
    EXPECT_EQ(program.run({"--refuse-dangerous", "-n"}), dryRunRefused);
    EXPECT_EQ(program.run({"--refuse-dangerous"}), exitRefused);
    EXPECT_EQ(imageOf(game.path()), before);
    EXPECT_EQ(game.platform().errors(), "");
  }
  {
    GameDir game;
    clockBackNight(game);
    // A rollover date the rollover check cannot read fails the night.
    game.write("GRMAINT.CFG", crlfLines({"30", "1-1"}));
    Program program(game);
    EXPECT_EQ(program.run({"-n"}), dryRunFails);
    EXPECT_EQ(program.run({"-n", "--refuse-dangerous"}), dryRunRefusedDangerous);
    EXPECT_EQ(program.run({"--refuse-dangerous"}), exitDangerous);
    EXPECT_EQ(game.read("DATE.GRD"), "04-11-1991\r\n");
    // Without the option the night fails as its own, its warning after the
    // failure's lines, whose next step tells of the undo.
    EXPECT_EQ(program.run({}), exitFailed);
    const std::string errors = game.platform().errors();
    const std::string tail = "grmaint: warning " + clockBackWarning;
    ASSERT_GE(errors.size(), tail.size());
    EXPECT_EQ(errors.substr(errors.size() - tail.size()), tail);
  }
}

// Where the machine's start is not told (the boot id hidden, as under a
// unit's ProcSubset=pid, or a system without one), a jump cannot be told
// from a host that was off: the night only warns.
TEST(DangerousNightTest, ABootNotKnownOnlyWarnsOfTheGap) {
  const struct {
    const char* name;
    std::string id;
    std::optional<std::uint64_t> clock;
  } boots[] = {{"no boot id", "", bootedAt}, {"no boot clock", bootNow, std::nullopt}};
  for (const auto& boot : boots) {
    SCOPED_TRACE(boot.name);
    GameDir game;
    clockJumpNight(game);
    Program program(game);
    game.platform().setBoot(boot.id, boot.clock);
    EXPECT_EQ(program.run({"--refuse-dangerous"}), exitDone);
    EXPECT_EQ(game.platform().errors(), "grmaint: warning " + gapWarning + undoHint);
    // The night's line holds no boot mark.
    const std::string log = game.read("GRMAINT.LOG");
    EXPECT_EQ(log.substr(log.rfind(" ms=")), " ms=0\r\n");
  }
}

// A mass removal of fewer than three players is warned of, not refused: a
// small game losing one of its two players is an ordinary night.
TEST(DangerousNightTest, ASmallGamesRemovalOnlyWarns) {
  GameDir game;
  smallGame(game);
  game.write("SAILORS.GRD",
             records({playerRec("Alice", "04-09-1991"), playerRec("Bob", "03-01-1991")}));
  Program program(game);
  EXPECT_EQ(program.run({"-n", "--refuse-dangerous"}), dryRunWarned);
  EXPECT_EQ(program.run({"--refuse-dangerous"}), exitDone);
  EXPECT_EQ(game.platform().errors(),
            "grmaint: warning (mass-removal): tonight's run removes 1 of the 2 players, half of "
            "them or more\n" +
                undoHint);
}

// A night whose preview cannot be made is not foreseen, and no reason to
// refuse it: it runs, with a line that says so.
TEST(DangerousNightTest, ANightThatCannotBeForeseenGoesAhead) {
  GameDir game;
  wipeNight(game);
  Program program(game);
  program.system.foresee = [](Platform&) -> NightForesight {
    throw RunFailure(FailureCode::ioError, "SAILORS.GRD: Input/output error", "read", "SAILORS.GRD",
                     "Input/output error");
  };
  EXPECT_EQ(program.run({"--refuse-dangerous"}), exitDone);
  const std::string errors = game.platform().errors();
  const std::string line = "grmaint: cannot foresee tonight's run (";
  EXPECT_EQ(errors.rfind(line, 0), 0u) << errors;
  EXPECT_NE(errors.find("Input/output error); it goes ahead unforeseen\n"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("grmaint: no player is left"), std::string::npos) << errors;
  EXPECT_FALSE(game.exists("SAILORS.GRD"));
}

// The check tells the same nights: each warning's kind is the refusal's
// reason token, and the report's next step is the refusal's, for the nights
// that --refuse-dangerous refuses.
TEST(DangerousNightTest, TheCheckGivesTheReasonsAsKindsAndTheRefusalsNextStep) {
  for (const NightCase& night : nights) {
    SCOPED_TRACE(night.name);
    GameDir game;
    night.make(game);
    ReportHarness harness(game);
    harness.onGameDirectory = [](TestPlatform& platform) { platform.setBoot(bootNow, bootedAt); };
    for (const char* form : {"--check", ""}) {
      std::vector<std::string> arguments{"--json"};
      if (*form != '\0') arguments.emplace_back(form);
      const ReportOutput output = harness.run(arguments);
      std::string error;
      std::optional<nlohmann::json> document = parseJson(output.out, &error);
      ASSERT_TRUE(document) << error;
      if (night.reasons.empty()) {
        EXPECT_TRUE((*document)["next_step"].is_null());
      } else {
        EXPECT_EQ(bytesOf((*document)["next_step"]),
                  "in " + game.path() +
                      ": review with grreport; run grmaint by hand to do this night, or fix the "
                      "clock");
      }
      std::vector<std::string> kinds;
      for (const nlohmann::json& finding : (*document)["findings"])
        kinds.push_back(bytesOf(finding["kind"]));
      const std::string expected =
          night.warnings.front().substr(1, night.warnings.front().find(')') - 1);
      EXPECT_NE(std::find(kinds.begin(), kinds.end(), expected), kinds.end()) << output.out;
    }
  }
}

// Every finding of the check names a kind of the one table, whatever game
// it is made of.
TEST(DangerousNightTest, EveryFindingIsOfAKindOfTheTable) {
  const std::vector<std::function<void(const GameDir&)>> games = {
      wipeNight,
      massRemovalNight,
      clockBackNight,
      clockJumpNight,
      rebootGapNight,
      [](const GameDir& g) {
        smallGame(g);
        g.write("GRMAINT.CFG", crlfLines({"4x", "1x-45-1991"}));
        g.write("GAB.GRD", gabRec("AB", "04-20-1991") + "torn");
        g.write("GREEF.GRD",
                records({stateRec("0305", "1", "", "1"), stateRec("0406", "1", "", "13"),
                         stateRec("0910", "0", "05-01-1991")}));
        g.write("GRMAINT.ERR",
                std::string(51, '*') + "\r\n04-09-1991, 02:00:00: Error 3 in line 1300 \r\n");
        g.write("HELLO.TXT", test::repeat("Line\r\n", 120));
      },
      [](const GameDir& g) {
        smallGame(g);
        removeFile(g, "WHO.GRD");
        std::filesystem::create_directory(g.path() + "/WHO.GRD");
        g.write("SAILORS.GRD", records({playerRec("Alice", "04-20-1991")}));
      },
  };
  for (std::size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(i);
    for (const std::optional<std::uint64_t> free :
         {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(0)}) {
      GameDir game;
      games[i](game);
      ReportHarness harness(game);
      harness.freeSpace = [&free](std::uint32_t) { return free; };
      harness.onGameDirectory = [](TestPlatform& platform) { platform.setBoot(bootNow, bootedAt); };
      const ReportOutput output = harness.run({"--check", "--json"});
      std::string error;
      std::optional<nlohmann::json> document = parseJson(output.out, &error);
      ASSERT_TRUE(document) << error;
      ASSERT_FALSE((*document)["findings"].empty()) << output.out;
      for (const nlohmann::json& finding : (*document)["findings"]) {
        const std::string kind = bytesOf(finding["kind"]);
        EXPECT_NE(std::find(std::begin(findingKinds), std::end(findingKinds), kind),
                  std::end(findingKinds))
            << kind << " of " << bytesOf(finding["message"]);
      }
    }
  }
}

// Without the option a run tells its warnings from its own account of the
// night, and makes no preview: each warning, the wipe's notice, the undo
// hint, the history's line, the files and the status are those that the
// preview of the night gives. Only a file system short of room, which only
// the preview can measure the night against, has the preview made.
TEST(DangerousNightTest, APlainRunTellsWhatThePreviewWouldWithoutMakingIt) {
  const auto lowOnRoom = [](std::uint64_t free) { return std::optional<std::uint64_t>(free); };
  // The night `make` makes, with `name` grown (or made) by blank records to
  // one more than a report reads.
  const auto pastTheLimit = [](std::function<void(const GameDir&)> make, std::string name,
                               std::size_t recordLength) {
    return [make, name, recordLength](const GameDir& game) {
      make(game);
      std::string bytes =
          std::filesystem::exists(game.path() + "/" + name) ? game.read(name) : std::string();
      bytes.resize((recordsReadAtMost + 1) * recordLength, ' ');
      game.write(name, bytes);
    };
  };
  const auto clockBackFailing = [](const GameDir& game) {
    clockBackNight(game);
    game.write("GRMAINT.CFG", crlfLines({"30", "1-1"}));  // the rollover check fails
  };
  const struct {
    const char* name;
    std::function<void(const GameDir&)> make;
    std::optional<std::uint64_t> free;  // what the file system has; nothing: not told
    bool previewed;
  } cases[] = {
      {"a wipe", wipeNight, std::nullopt, false},
      {"a mass removal", massRemovalNight, std::nullopt, false},
      {"a clock before the last run", clockBackNight, std::nullopt, false},
      {"a clock jump within one boot", clockJumpNight, std::nullopt, false},
      {"a gap across a restart", rebootGapNight, std::nullopt, false},
      {"a clock before the last run on a night that fails", clockBackFailing, std::nullopt, false},
      {"a quiet night", [](const GameDir& game) { smallGame(game); }, std::nullopt, false},
      {"a mass removal with room to spare", massRemovalNight, lowOnRoom(1ULL << 32), false},
      {"a mass removal short of room", massRemovalNight, lowOnRoom(1024 * 1024), true},
      {"a wipe without room", wipeNight, lowOnRoom(0), true},
      // A game the preview refuses to read: the run says it goes ahead
      // unforeseen, and tells no warning.
      {"a clock before the last run, more players than a report reads",
       pastTheLimit(clockBackNight, "SAILORS.GRD", playerRecord::recordLength), std::nullopt, true},
      {"a mass removal, more state records than a report reads",
       pastTheLimit(massRemovalNight, "GREEF.GRD", stateRecord::recordLength), std::nullopt, true},
      {"a wipe, more teams than a report reads",
       pastTheLimit(wipeNight, "TEAM.GRD", teamRecord::recordLength), std::nullopt, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    struct Outcome {
      int status;
      std::string errors;
      DirectoryImage files;
      std::size_t draws;  // random numbers drawn, the preview's among them
    };
    int previews = 0;
    // `drawn`: random numbers drawn before the run, as many as the preview
    // takes from the run's generator (those of the run it makes, which are
    // the run's own on the generator as it stood), so that the roster and
    // the released players' places are the same.
    const auto runOnce = [&](bool accounted, std::size_t drawn) {
      GameDir game;
      each.make(game);
      Program program(game);
      program.harness.freeSpace = [&each](std::uint32_t) { return each.free; };
      game.platform().setBoot(bootNow, bootedAt);
      if (accounted) {
        program.system.foresee = [&previews, foresee = program.system.foresee](Platform& source) {
          ++previews;
          return foresee(source);
        };
      } else {
        program.system.account = {};  // every warning from the preview
      }
      for (std::size_t n = 0; n < drawn; ++n) game.platform().randomFraction();
      Outcome outcome{program.run({}), game.platform().errors(), imageOf(game.path()),
                      game.platform().randomDraws()};
      for (std::size_t at; (at = outcome.errors.find(game.path())) != std::string::npos;)
        outcome.errors.replace(at, game.path().size(), "DIR");
      return outcome;
    };
    const Outcome previewed = runOnce(false, 0);
    const std::size_t ownDraws = runOnce(true, 0).draws;
    previews = 0;
    const Outcome accounted = runOnce(true, each.previewed ? 0 : ownDraws);
    EXPECT_EQ(accounted.status, previewed.status);
    EXPECT_EQ(accounted.errors, previewed.errors);
    EXPECT_TRUE(accounted.files == previewed.files);
    EXPECT_EQ(previews, each.previewed ? 1 : 0);
  }
}

}  // namespace
}  // namespace grmaint::reportTest
