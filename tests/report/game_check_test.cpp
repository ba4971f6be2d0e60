// grreport --check through the real programs: each fixture gives its
// finding and exit status, and where the check foresees a failure, the real
// grmaint run that follows (as the user the check spoke for) fails with the
// very code and label; where it foresees none, the run ends normally.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "json_document.h"
#include "report/calendar.h"
#include "report_fixtures.h"

namespace grmaint::reportTest {
namespace {

namespace fs = std::filesystem;

// Serves as both the user id and the group id wherever the tests change ownership or identity. The
// cases also pass the name nobody to --as, so they count on the system's user database giving that
// name this number.
constexpr std::uint32_t nobody = 65534;

// The status stays -1 unless the child exited by itself, so a program killed by a signal can match
// no status a test expects.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string, not as an error. Binary mode keeps the
// bytes, carriage returns included, as they were written.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs `program` with `arguments` in `directory`, as `uid` (and its group)
// when given; output and errors go to files of `scratch`.
ProgramRun runAs(const char* program, const std::vector<std::string>& arguments,
                 const std::string& directory, const std::string& scratch,
                 std::optional<std::uint32_t> uid) {
  // The two names are fixed and each run truncates them, so the output has to be read back before
  // the next run with the same scratch directory. Keeping them out of the game directory leaves
  // the game as the fixture made it.
  const std::string outPath = scratch + "/out";
  const std::string errPath = scratch + "/err";
  const pid_t child = ::fork();
  if (child == 0) {
    // Both files are opened while the child still has the caller's rights. The descriptors stay
    // usable after the change of user, so nobody needs no right to write in the scratch directory.
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // Into the directory first, as a scheduler would: a user who may not
    // enter it can still be started there.
    if (::chdir(directory.c_str()) != 0) std::_Exit(103);
    // The order matters: the supplementary groups and the group id can be changed only while the
    // process is still root, so setuid comes last. Root's groups left in place could grant access
    // that the permission cases expect to be refused. Without a uid the child keeps the caller's
    // identity.
    if (uid && (::setgroups(0, nullptr) != 0 || ::setgid(*uid) != 0 || ::setuid(*uid) != 0)) {
      std::_Exit(102);
    }
    // execv wants pointers to non-const characters, hence the casts. The pointers refer to the
    // caller's strings, which outlive the call, and the list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    // Reached only when execv fails. The codes 101, 102 and 103 tell a failed start, change of
    // user and change of directory apart. _Exit ends the child without running the exit handlers
    // or flushing the buffers it inherited from the test process, and keeps it from going on with
    // the tests.
    std::_Exit(101);
  }
  int status = 0;
  ProgramRun run;
  // WEXITSTATUS has a meaning only for a child that exited, so WIFEXITED is asked first.
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  return run;
}

// Changes the directory and its direct entries, not what lies in subdirectories. A file created
// afterwards belongs to the test's own user again, so cases that add files must give those away
// themselves. lchown changes a symbolic link itself and not its target.
void giveTo(const GameDir& game, std::uint32_t uid) {
  ASSERT_EQ(::chown(game.path().c_str(), uid, uid), 0);
  for (const auto& entry : fs::directory_iterator(game.path())) {
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0);
  }
}

// The name "." stands for the game directory itself. The given mode replaces all the permission
// bits and is not added to them: 0444 takes away the owner's right to write as well.
void setMode(const GameDir& game, const std::string& name, fs::perms mode) {
  fs::permissions(name == "." ? fs::path(game.path()) : fs::path(game.path()) / name, mode);
}

// The pair is compared twice: with what the case expects, and with the message the real run
// prints.
struct Foreseen {
  int code = 0;
  int label = 0;
};

// The failure the check's first line foresees, if it foresees one.
std::optional<Foreseen> foreseenFailure(const std::string& check) {
  static const std::regex failure(
      "^error [^\n]*tonight's run fails with Error ([0-9]+) in line ([0-9]+)");
  std::smatch match;
  if (!std::regex_search(check, match, failure)) return std::nullopt;
  return Foreseen{std::stoi(match[1]), std::stoi(match[2])};
}

// The finding and the failure are independent: a warning has a finding but no failure, and the run
// after it must end normally. An empty finding demands a check that prints nothing at all and
// exits with 0.
struct CheckCase {
  std::string name;
  bool asNobody = false;  // the directory is nobody's and both programs run as nobody
  // Called after the live game is written and, for nobody's cases, given away, so the owners and
  // modes it sets are the ones both programs meet.
  std::function<void(const GameDir&)> spoil;
  std::string finding;              // a line of the check holds this text
  std::optional<Foreseen> failure;  // what the check and then the run give
};

// The check comes first because the real run changes the game it works on. For nobody's cases the
// check still runs as root and speaks for nobody through --as, while the run is really started as
// nobody. The foreseen failure is thus tested against what the system refuses in fact.
void expectCheckThenRun(const CheckCase& each) {
  SCOPED_TRACE(each.name);
  GameDir game;
  GameDir scratch;
  liveGame(game);
  if (each.asNobody) giveTo(game, nobody);
  each.spoil(game);
  std::vector<std::string> arguments{"--check"};
  if (each.asNobody) arguments.insert(arguments.end(), {"--as", "nobody"});
  arguments.push_back(game.path());
  const ProgramRun check =
      runAs(GRREPORT_PROGRAM, arguments, scratch.path(), scratch.path(), std::nullopt);
  EXPECT_EQ(check.err, "");
  if (each.finding.empty()) {
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "");
  } else {
    // Errors (a line of its own that starts so) give 4, warnings only 2.
    const bool error =
        check.out.rfind("error ", 0) == 0 || check.out.find("\nerror ") != std::string::npos;
    EXPECT_EQ(check.status, error ? 4 : 2) << check.out;
    EXPECT_NE(check.out.find(each.finding), std::string::npos) << check.out;
  }
  const std::optional<Foreseen> foreseen = foreseenFailure(check.out);
  // Both must be present or both absent. This has to stop the case on a mismatch, because the
  // lines below read each.failure without asking again.
  ASSERT_EQ(foreseen.has_value(), each.failure.has_value()) << check.out;
  if (foreseen) {
    EXPECT_EQ(foreseen->code, each.failure->code);
    EXPECT_EQ(foreseen->label, each.failure->label);
  }

  // The run gets no arguments and finds the game as its working directory. Its output still goes
  // to the scratch directory, which nobody's lack of rights in the game directory does not touch.
  const ProgramRun run = runAs(GRMAINT_PROGRAM, {}, game.path(), scratch.path(),
                               each.asNobody ? std::optional<std::uint32_t>(nobody) : std::nullopt);
  if (!foreseen) {
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Files Updated for " + calendarText(today())), std::string::npos);
    return;
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("Error " + std::to_string(foreseen->code) + " in line number " +
                         std::to_string(foreseen->label) + " "),
            std::string::npos)
      << run.out;
}

// The effective user id decides, as it does for the rights to chown and setuid that the tests
// which ask this need.
bool runningAsRoot() { return ::geteuid() == 0; }

// The name of nobody's group as the system's group database gives it.
std::string nobodysGroup() {
  // The name of this group differs between systems, so the expected texts cannot hold it fixed.
  // Without an entry in the database the number itself is used.
  const struct group* entry = ::getgrgid(nobody);
  return entry != nullptr ? entry->gr_name : std::to_string(nobody);
}

// None of these cases changes an owner or a user, so they run without root. Each one gets a fresh
// game.
TEST(ReportCheckTest, FindingsAndTheRunThatFollows) {
  const CheckCase cases[] = {
      {"clean game", false, [](const GameDir&) {}, "", std::nullopt},
      {"malformed rollover date", false,
       [](const GameDir& g) {
         // This text has the full ten characters of a date, so the run takes it as overdue and
         // ends normally. A shorter one such as "1-1" makes the rollover check itself fail, as the
         // exit status tests show.
         g.write("GRMAINT.CFG", crlfLines({"90", "1x-45-2026"}));
       },
       "warning GRMAINT.CFG: line 2 holds '1x-45-2026', which is no calendar date MM-DD-YYYY; "
       "tonight's run takes it as overdue and starts a new season, which resets every player",
       std::nullopt},
      {"season length the rollover does not keep", false,
       [](const GameDir& g) {
         // Moving the date to the first of its month takes back at most 30 of the 60 days, so the
         // rollover is still at least 30 days off and only the season length is at fault. From
         // 01-30-1991, 60 days on is 03-31-1991, and the first of that month is 30 days ahead.
         const CalendarDate rollover = addDays(today(), 60);
         g.write("GRMAINT.CFG",
                 crlfLines({"45", calendarText({rollover.year, rollover.month, 1})}));
       },
       "warning GRMAINT.CFG: line 1 holds '45', which is no season length the rollover keeps "
       "(30, 60 or 90 days); tonight's run writes 30 in its place",
       std::nullopt},
      {"a last run after today", false,
       [](const GameDir& g) { g.write("DATE.GRD", daysAgo(-5) + "\r\n"); },
       "warning DATE.GRD: the last run was on " + daysAgo(-5) +
           ", 5 days after the report's date; the clock may be wrong",
       std::nullopt},
      {"bad team number", false,
       [](const GameDir& g) {
         // Only the second record's team number is out of range. The finding has to name the
         // player, the record and the field, and the run has to stop on it with error 6 at label
         // 10.
         g.write("GREEF.GRD",
                 records({stateRec("0305", "1", "", "1"), stateRec("0406", "1", "", "13"),
                          stateRec("0910", "0", daysAgo(3))}));
       },
       "player 2 (Bob): state record 2 of GREEF.GRD, field 11 (team number), holds '13'",
       Foreseen{6, 10}},
      {"torn record file", false,
       [](const GameDir& g) { g.write("GAB.GRD", records({gabRec("AB", daysAgo(2))}) + "torn"); },
       "warning GAB.GRD: 237 bytes, no whole number of 233-byte records", std::nullopt},
      // Tonight's run meets neither cause again: they are over.
      {"failures since the last good run, on a game that is ready again", false,
       [](const GameDir& g) {
         // Two failures on different days and with different causes stand in the log, yet the
         // check must print nothing.
         g.write("GRMAINT.ERR", std::string(51, '*') + "\r\n" + daysAgo(3) +
                                    ", 02:00:00: Error 4 in line 1130 \r\n" + std::string(51, '*') +
                                    "\r\n" + daysAgo(1) + ", 02:00:00: Error 3 in line 1300 \r\n");
       },
       "", std::nullopt},
  };
  for (const CheckCase& each : cases) expectCheckThenRun(each);
}

// Root is needed twice: to give the files to nobody and to start the run under that user id.
TEST(ReportCheckTest, PermissionsForeseenForAnotherUser) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to act as nobody";
  const CheckCase cases[] = {
      {"the game's own user", true, [](const GameDir&) {}, "", std::nullopt},
      {"read-only WHO.GRD", true, [](const GameDir& g) { setMode(g, "WHO.GRD", fs::perms(0444)); },
       "error WHO.GRD: tonight's run fails with Error 3 in line 1300 (permission denied, or a "
       "read-only file system, in opening WHO.GRD, the who file): nobody cannot read and write "
       "WHO.GRD (owner nobody, group " +
           nobodysGroup() + ", mode 0444)",
       Foreseen{3, 1300}},
      {"an unreadable DATE.GRD passed over before WHO.GRD ends the run", true,
       [](const GameDir& g) {
         // Owned by root with mode 0600, the day marker is closed to nobody. The run goes on
         // without it, so the failure foreseen must be the later one at WHO.GRD and not one at
         // DATE.GRD.
         ASSERT_EQ(::chown((g.path() + "/DATE.GRD").c_str(), 0, 0), 0);
         setMode(g, "DATE.GRD", fs::perms(0600));
         setMode(g, "WHO.GRD", fs::perms(0444));
       },
       "error WHO.GRD: tonight's run fails with Error 3 in line 1300 (permission denied, or a "
       "read-only file system, in opening WHO.GRD, the who file): nobody cannot read and write "
       "WHO.GRD",
       Foreseen{3, 1300}},
      {"a configuration the run cannot read", true,
       [](const GameDir& g) { setMode(g, "GRMAINT.CFG", fs::perms(0200)); },
       "warning GRMAINT.CFG: nobody cannot read GRMAINT.CFG (owner nobody, group " +
           nobodysGroup() +
           ", mode 0200): tonight's run takes it for missing: no rollover, and the default "
           "schedule written "
           "over it",
       std::nullopt},
      {"a day marker the run cannot read", true,
       [](const GameDir& g) { setMode(g, "DATE.GRD", fs::perms(0200)); },
       "warning DATE.GRD: nobody cannot read DATE.GRD (owner nobody, group " + nobodysGroup() +
           ", mode 0200): tonight's run takes it for no run today",
       std::nullopt},
      {"read-only directory", true, [](const GameDir& g) { setMode(g, ".", fs::perms(0555)); },
       "nobody cannot create files in the game directory (directory owner nobody, group " +
           nobodysGroup() + ", mode 0555)",
       Foreseen{3, 4}},
      {"read-only directory with the lock files", true,
       [](const GameDir& g) {
         // With the lock files already there the run gets past label 4, where the plain read-only
         // directory stops it, and fails at label 6 instead. They are created after the game was
         // given away, so each must be made nobody's for the run to open it.
         for (const char* name : {"GRMAINT.LCK", "GRMAINT.WLK"}) {
           g.write(name, "");
           ASSERT_EQ(::chown((g.path() + "/" + name).c_str(), nobody, nobody), 0);
           setMode(g, name, fs::perms(0600));
         }
         setMode(g, ".", fs::perms(0555));
       },
       "nobody cannot create and rename files in the game directory", Foreseen{3, 6}},
      {"a directory nobody cannot enter", true,
       [](const GameDir& g) {
         // The run can still be started here, because the child enters the directory before it
         // gives up root. What fails is the program's own access to the game, at label 4.
         ASSERT_EQ(::chown(g.path().c_str(), 0, 0), 0);
         setMode(g, ".", fs::perms(0700));
       },
       "nobody cannot enter the game directory", Foreseen{3, 4}},
      {"SAILORS.GRD owned by root and not open to others", true,
       [](const GameDir& g) {
         // Every other file stays nobody's, so the run gets as far as label 1380, where it opens
         // the player file.
         ASSERT_EQ(::chown((g.path() + "/SAILORS.GRD").c_str(), 0, 0), 0);
         setMode(g, "SAILORS.GRD", fs::perms(0600));
       },
       // The owner that is not the game's is told with the refusal it causes.
       "error SAILORS.GRD: tonight's run fails with Error 3 in line 1380 (permission denied, or a "
       "read-only file system, in opening SAILORS.GRD, the player file): nobody cannot read "
       "SAILORS.GRD (owner root, group root, mode 0600)",
       Foreseen{3, 1380}},
  };
  for (const CheckCase& each : cases) expectCheckThenRun(each);
}

// Here the check itself runs as nobody, without --as, so it must explain a directory it has no
// right to look into.
TEST(ReportCheckTest, TheUserWhoMayNotListTheDirectoryIsToldWhyNotThatItIsNoGame) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to act as nobody";
  // The check run by the user itself, not by root for it.
  const struct {
    const char* name;
    std::uint32_t owner;
    fs::perms mode;
    // Each of these texts must appear in the check's output: the warning on how the preview was
    // made and the reason the run fails.
    std::vector<std::string> findings;
  } cases[] = {
      {"a directory nobody may search and write but not list",
       nobody,
       fs::perms(0300),
       {"warning .: the game directory may not be listed: the preview took the game's files by "
        "their names",
        "nobody cannot list the game directory"}},
      {"a directory nobody may not enter",
       0,
       fs::perms(0700),
       {"warning .: the game directory may not be entered: the preview ran without the game's "
        "files",
        "nobody cannot enter the game directory"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    GameDir scratch;
    liveGame(game);
    giveTo(game, nobody);
    // The files remain nobody's and only the directory changes hands, so any refusal comes from
    // the directory. Mode 0300 lets its owner search and write but not list; root's 0700 shuts
    // nobody out altogether.
    ASSERT_EQ(::chown(game.path().c_str(), each.owner, each.owner), 0);
    setMode(game, ".", each.mode);
    const ProgramRun check =
        runAs(GRREPORT_PROGRAM, {"--check", game.path()}, scratch.path(), scratch.path(), nobody);
    const ProgramRun run = runAs(GRMAINT_PROGRAM, {}, game.path(), scratch.path(), nobody);
    // The directory is opened again once both programs have ended and before the assertion below
    // that may leave the test early.
    setMode(game, ".", fs::perms(0755));
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.status, 4);
    for (const std::string& finding : each.findings)
      EXPECT_NE(check.out.find(finding), std::string::npos) << check.out;
    // No file is said to be unreadable that the check could not look at.
    EXPECT_EQ(check.out.find("cannot be read"), std::string::npos) << check.out;
    const std::optional<Foreseen> foreseen = foreseenFailure(check.out);
    ASSERT_TRUE(foreseen) << check.out;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Error " + std::to_string(foreseen->code) + " in line number " +
                           std::to_string(foreseen->label) + " "),
              std::string::npos)
        << check.out << run.out;
  }
}

// Root can open the file whoever owns it, so the mixed ownership is only a warning and the run
// after it ends normally.
TEST(ReportCheckTest, AFileOwnedByAnotherUserIsAFindingForRoot) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to give a file away";
  const CheckCase owned{"SAILORS.GRD owned by nobody", false,
                        [](const GameDir& g) {
                          ASSERT_EQ(::chown((g.path() + "/SAILORS.GRD").c_str(), nobody, nobody),
                                    0);
                        },
                        "warning SAILORS.GRD: owner nobody, group " + nobodysGroup() +
                            ", where the game directory has owner root, group root: give the "
                            "game's files one owner and group",
                        std::nullopt};
  expectCheckThenRun(owned);
}

TEST(ReportCheckTest, RootWithoutAsIsForeseenAsTheOwnerTheRunBecomes) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to give the game away";
  // Root's run in another user's game runs as that user, so root's check
  // foresees what that user may do, not what root may.
  const CheckCase readOnly{"read-only WHO.GRD in nobody's game", false,
                           [](const GameDir& g) {
                             // The game is given away here and not through asNobody, because that
                             // flag would also add --as and start the run as nobody. Both programs
                             // are thus started as root, and must still meet the refusal that
                             // nobody meets.
                             giveTo(g, nobody);
                             setMode(g, "WHO.GRD", fs::perms(0444));
                           },
                           "nobody cannot read and write WHO.GRD", Foreseen{3, 1300}};
  expectCheckThenRun(readOnly);
}

// Two obstacles are combined: the read-only WHO.GRD makes the run fail, and a log owned by root
// keeps that failure from being recorded.
TEST(ReportCheckTest, AFailureTheLogCannotRecordIsShownSo) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to act as nobody";
  GameDir game;
  GameDir scratch;
  liveGame(game);
  giveTo(game, nobody);
  setMode(game, "WHO.GRD", fs::perms(0444));
  // The log is created after giveTo and then set to root explicitly, so nobody cannot add to it.
  game.write("GRMAINT.ERR", "");
  ASSERT_EQ(::chown((game.path() + "/GRMAINT.ERR").c_str(), 0, 0), 0);
  const ProgramRun report = runAs(GRREPORT_PROGRAM, {"--as", "nobody", game.path()}, scratch.path(),
                                  scratch.path(), std::nullopt);
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_NE(report.out.find("  Outcome            fails through the error trap; GRMAINT.ERR "
                            "cannot be written\n                     and gets nothing\n"),
            std::string::npos)
      << report.out;
  const ProgramRun run = runAs(GRMAINT_PROGRAM, {}, game.path(), scratch.path(), nobody);
  EXPECT_EQ(run.status, 1);
  // The log is still empty after the failed run, which bears out what the report said beforehand.
  EXPECT_EQ(game.read("GRMAINT.ERR"), "");
}

// The recovery of grmaint(1): the cause fixed, DATE.GRD removed and the run
// started again the same day. The failure before it is over.
TEST(ReportCheckTest, TheRecoveryOfTheSameDayLeavesNoFailureBehind) {
  GameDir game;
  GameDir scratch;
  liveGame(game);
  const std::string who = game.read("WHO.GRD");
  fs::remove(game.path() + "/WHO.GRD");
  // A directory in the place of the file makes opening it fail even for root, whom permission bits
  // would not stop. The test therefore works under any user.
  fs::create_directory(game.path() + "/WHO.GRD");
  EXPECT_EQ(runAs(GRMAINT_PROGRAM, {}, game.path(), scratch.path(), std::nullopt).status, 1);
  const ProgramRun failed = runAs(GRREPORT_PROGRAM, {"--check", game.path()}, scratch.path(),
                                  scratch.path(), std::nullopt);
  // Status 2 means warnings only: the logged failure is told, but no new failure is foreseen.
  EXPECT_EQ(failed.status, 2);
  EXPECT_NE(failed.out.find("since the last good run"), std::string::npos) << failed.out;

  // The empty directory must go before the saved bytes can be written under the same name.
  // DATE.GRD goes too, since a run that finds today's date there refuses to start.
  fs::remove(game.path() + "/WHO.GRD");
  game.write("WHO.GRD", who);
  fs::remove(game.path() + "/DATE.GRD");
  EXPECT_EQ(runAs(GRMAINT_PROGRAM, {}, game.path(), scratch.path(), std::nullopt).status, 0);
  const ProgramRun check = runAs(GRREPORT_PROGRAM, {"--check", game.path()}, scratch.path(),
                                 scratch.path(), std::nullopt);
  // The log still holds today's failure, so a comparison of days alone would count it against the
  // good run. Silence here, and "ended normally" in the report below, show that it counts as past.
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "");
  const ProgramRun report =
      runAs(GRREPORT_PROGRAM, {game.path()}, scratch.path(), scratch.path(), std::nullopt);
  EXPECT_NE(report.out.find("  Last run           " + calendarText(today()) + ", ended normally"),
            std::string::npos)
      << report.out;
}

// Root is told that the user does not exist, anyone else that the option is not for them. The same
// unknown name gives both messages, so the right to use --as is judged before the name. The test
// holds under either kind of user.
TEST(ReportCheckTest, AsIsForRootAndForUsersThatExist) {
  GameDir game;
  liveGame(game);
  ReportHarness harness(game);
  const ReportOutput unknown = harness.run({"--check", "--as", "no-such-user-here"});
  EXPECT_EQ(unknown.status, 64);
  EXPECT_EQ(unknown.err, runningAsRoot()
                             ? "grreport: no user 'no-such-user-here'; try 'grreport --help'\n"
                             : "grreport: option '--as' is for root only; try 'grreport --help'\n");
  EXPECT_EQ(harness.run({"--check", "--as"}).status, 64);
}

TEST(ReportCheckTest, JsonFindingsAreObjectsWithTheirCodeAndLabel) {
  GameDir game;
  liveGame(game);
  game.write("GREEF.GRD", records({stateRec("0305", "1", "", "1"), stateRec("0406", "1", "", "13"),
                                   stateRec("0910", "0", daysAgo(3))}));
  // The second character is the letter O and not a zero, so the line is no number. The rollover
  // date lies 30 days ahead, which keeps a due rollover from adding to the findings.
  game.write("GRMAINT.CFG", crlfLines({"9O", calendarText(addDays(today(), 30))}));
  ReportHarness harness(game);
  const CalendarDate now = today();
  // The harness has a clock of its own. It is set to the real day because the dates in the game
  // are reckoned from today().
  harness.today = {now.year, now.month, now.day, 12, 0, 0};
  const ReportOutput output = harness.run({"--check", "--json"});
  EXPECT_EQ(output.status, 4);
  std::string error;
  std::optional<nlohmann::json> document = parseJson(output.out, &error);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ((*document)["tonight"], "failed");
  EXPECT_EQ((*document)["exit_status"], 4);
  // Tonight's failure on player 2's team number is told once, as the error.
  nlohmann::json& findings = (*document)["findings"];
  // One error and one warning are expected, the error first. The assertion also guards the
  // indexing below.
  ASSERT_EQ(findings.size(), 2u) << output.out;
  EXPECT_EQ(findings[0]["severity"], "error");
  EXPECT_EQ(findings[0]["file"], "GREEF.GRD");
  EXPECT_EQ(findings[0]["code"], 6);
  EXPECT_EQ(findings[0]["label"], 10);
  EXPECT_EQ(findings[1]["severity"], "warning");
  EXPECT_EQ(findings[1]["file"], "GRMAINT.CFG");
  // A warning belongs to no failure of the run, so its code is null and not a number such as 0.
  EXPECT_TRUE(findings[1]["code"].is_null());
  EXPECT_NE(bytesOf(findings[1]["message"]).find("line 1 holds '9O', which is no season length"),
            std::string::npos);
}

}  // namespace
}  // namespace grmaint::reportTest
