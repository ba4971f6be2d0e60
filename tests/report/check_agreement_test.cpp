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

// The check, the report and the real run on the game in `directory`.
void expectAgreement(const AgreementCase& each, const std::string& directory) {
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
    EXPECT_TRUE(errors.empty()) << text.out;
  }
}

void expectAgreement(const AgreementCase& each) {
  GameDir game;
  liveGame(game);
  if (each.setting == Setting::rootsAsNobody) {
    shareWithNobodysGroup(game);
  } else if (each.setting != Setting::ownGame) {
    giveToNobody(game);
  }
  each.arrange(game);
  expectAgreement(each, game.path());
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
       Failure{2, 4},
       "error GRMAINT.LCK: tonight's run fails with Error 2 in line 4 (a directory or other "
       "non-file stands in the place of a file, in the game's lock and the daily guard): "
       "GRMAINT.LCK is not a file of its own"},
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
      // Root reads through a link only what the user it reads for may read.
      {"nobody's SAILORS.GRD a link to a file of root's", Setting::nobodysForRoot,
       [](const GameDir& g) {
         g.write("ROOTS.DAT", records({playerRec("Secret", daysAgo(1))}));
         ASSERT_EQ(::chmod((g.path() + "/ROOTS.DAT").c_str(), 0600), 0);
         fs::remove(g.path() + "/SAILORS.GRD");
         link(g, "ROOTS.DAT", "SAILORS.GRD");
       },
       Failure{3, 1380},
       "warning SAILORS.GRD: has other links (hard links) and its bits do not let nobody read it, "
       "so the report did not read it",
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
