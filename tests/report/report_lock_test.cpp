// A report reads the game where it stands: it holds the game's lock (shared)
// from its first read to its last, reads each game file no more than the
// run it previews does once more, and tells when it had to read without
// the lock.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "data/file_channel.h"
#include "json_document.h"
#include "platform/operation_log.h"
#include "platform/real_platform.h"
#include "report/make_report.h"
#include "report_fixtures.h"
#include "run/run_sequence.h"
#include "support/lock_holding.h"
#include "support/program_run.h"

namespace grmaint::reportTest {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::runProgram;

// The opens and reads of the game that ran while the game's lock was not
// held, by its log.
int unlockedReads(const TestPlatform& game) {
  const std::vector<OperationRecord>& log = game.operations();
  int unlocked = 0;
  for (std::size_t at = 0; at < log.size(); ++at) {
    if (log[at].operation != FileOperation::open && log[at].operation != FileOperation::read)
      continue;
    const long position = static_cast<long>(at);
    const bool held = std::any_of(
        game.lockHolds().begin(), game.lockHolds().end(), [position](const test::LockHold& hold) {
          return hold.from <= position && (!hold.to || position < *hold.to);
        });
    if (!held) ++unlocked;
  }
  return unlocked;
}

// A game whose night removes a few of many players, all near the start of
// their files, and erases a tenth of many messages.
void largerGame(const GameDir& game) {
  smallGame(game);
  std::vector<std::string> players;
  std::vector<std::string> states;
  for (int n = 1; n <= 40000; ++n) {
    players.push_back(
        playerRec("Sailor " + std::to_string(n), n <= 20 ? "02-01-1991" : "04-09-1991"));
    states.push_back(stateRec("0305"));
  }
  const auto joined = [](const std::vector<std::string>& each) {
    std::string bytes;
    for (const std::string& record : each) bytes += record;
    return bytes;
  };
  game.write("SAILORS.GRD", joined(players));
  game.write("GREEF.GRD", joined(states));
  std::vector<std::string> messages;
  for (int n = 1; n <= 5000; ++n)
    messages.push_back(gabRec("AB", n % 10 == 0 ? "03-01-1991" : "04-09-1991"));
  game.write("GAB.GRD", joined(messages));
  game.write("GRMAINT.ERR", "an old record\r\n");
}

TEST(ReportLockTest, TheLockIsHeldFromTheFirstReadToTheLastAndTheGameIsReadOnceBesidesTheRun) {
  GameDir game;
  largerGame(game);
  // What the night's own run reads, on a copy of the game.
  GameDir copy;
  for (const auto& entry : fs::directory_iterator(game.path()))
    fs::copy_file(entry.path(), copy.path() + "/" + entry.path().filename().string());
  TestPlatform run(copy.path());
  run.setNow({1991, 4, 10, 12, 0, 0});
  ASSERT_EQ(runMaintenance(run, nullptr, true, ".", true), 0);
  ReportHarness harness(game);
  harness.keepGamePlatform = true;
  ReportSystem system = harness.system();
  // The report is made on a view of the platform the harness keeps.
  const std::unique_ptr<Platform> source = system.platformFor(game.path());
  const Report report = makeReport(system, *source, game.path(), {1991, 4, 10}, harness.today);
  ASSERT_TRUE(harness.madeGamePlatform());
  const TestPlatform& watched = harness.gamePlatform();
  EXPECT_EQ(report.tonight.playersRemoved.total(), 20u);
  EXPECT_EQ(report.tonight.messagesErased.count(), 500u);
  // Whatever the lock first let through is read under it to the end: the
  // log's tail and the history included.
  EXPECT_EQ(unlockedReads(watched), 0);
  EXPECT_GT(watched.bytesRead("GRMAINT.ERR"), 0u);
  // The game before the night, then the run's own reads: the game after it
  // comes from what the run changed (one read-ahead window here), not from
  // a read of everything again.
  for (const char* name : {"SAILORS.GRD", "GREEF.GRD", "GAB.GRD"}) {
    SCOPED_TRACE(name);
    const std::uint64_t size = fs::file_size(game.path() + "/" + name);
    EXPECT_GE(watched.bytesRead(name), size);
    EXPECT_LE(watched.bytesRead(name),
              size + run.bytesRead(name) + FileChannel::readAheadSize + 64 * 1024);
  }
}

// A game that others write, readable by all, with the writers' lock file.
void readableGame(const GameDir& game) {
  smallGame(game);
  game.write("GRMAINT.LCK", "");
  ASSERT_EQ(::chmod((game.path() + "/GRMAINT.LCK").c_str(), 0600), 0);
  for (const auto& entry : fs::directory_iterator(game.path()))
    if (entry.path().filename() != "GRMAINT.LCK") fs::permissions(entry.path(), fs::perms(0644));
  fs::permissions(game.path(), fs::perms(0755));
}

// Runs `body` as the user nobody in a child and returns its exit status.
int asNobody(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    constexpr uid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0)
      std::_Exit(30);
    std::_Exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A user who may read the game but not open its lock (the lock file is the
// writers') reads it without the lock: the report says so, and grmaint's
// look at the undo data still answers.
TEST(ReportLockTest, AReaderWhoMayNotOpenTheLockReadsWithoutItAndIsToldSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to read as another user";
  GameDir game;
  readableGame(game);
  GameDir scratch;
  fs::permissions(scratch.path(), fs::perms(0777));
  const std::string outPath = scratch.path() + "/out";
  const int checked = asNobody([&] {
    const ReportOutput output = runReport({"--check", game.path()}, realReportSystem());
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || ::write(out, output.out.data(), output.out.size()) < 0) return 31;
    return output.status;
  });
  EXPECT_NE(checked, 1) << "the check was not made";  // its findings give its status
  EXPECT_NE(scratch.read("out").find("GRMAINT.LCK: the report read the game without its lock"),
            std::string::npos)
      << scratch.read("out");
  const int looked = asNobody([&] {
    const int err = ::open((scratch.path() + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(err, STDERR_FILENO);
    ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
    if (::chdir(game.path().c_str()) != 0) return 32;
    ::execl(GRMAINT_PROGRAM, GRMAINT_PROGRAM, "--undo", "--dry-run", nullptr);
    return 33;
  });
  EXPECT_EQ(looked, 2);  // nothing to undo
  EXPECT_EQ(scratch.read("err").find("cannot read the undo data"), std::string::npos)
      << scratch.read("err");
}

// Run again on the same day (its day marker removed), the night adds to the
// day's undo data: the preview reads that undo data as the run does, and
// foresees the journal the run then leaves.
TEST(ReportLockTest, ThePreviewAddsToTheDaysUndoDataAsARunAgainThatDayDoes) {
  GameDir game;
  smallGame(game);
  TestPlatform first(game.path());
  first.setNow({1991, 4, 10, 12, 0, 0});
  ASSERT_EQ(runMaintenance(first, nullptr, true), 0);
  const std::uint64_t firstJournal = fs::file_size(game.path() + "/GRMAINT.UND");
  // The day again, with a player more to remove.
  removeFile(game, "DATE.GRD");
  const std::string players = game.read("SAILORS.GRD");
  game.write("SAILORS.GRD",
             players.substr(0, 68) + playerRec("Eve", "01-01-1991") + players.substr(136));
  ReportHarness harness(game);
  const ReportSystem system = harness.system();
  const std::unique_ptr<Platform> source = system.platformFor(game.path());
  const Report report = makeReport(system, *source, game.path(), {1991, 4, 10}, harness.today);
  ASSERT_TRUE(report.tonight.undoBytes.has_value()) << report.tonight.noUndo;
  TestPlatform again(game.path());
  again.setNow({1991, 4, 10, 12, 0, 0});
  ASSERT_EQ(runMaintenance(again, nullptr, true), 0);
  const std::uint64_t journal = fs::file_size(game.path() + "/GRMAINT.UND");
  EXPECT_GT(journal, firstJournal);
  EXPECT_EQ(*report.tonight.undoBytes, journal);
  // The growth, not the whole day's journal, is what the night needs anew.
  EXPECT_LT(report.tonight.bytesWritten, journal);
}

// The game's lock file replaced while the report read (a run took the game
// and the report outlasted its short wait): the report says that the game
// may have changed, and the check ends as on an error; a writer at work
// when the report began is a warning, with its process id where known.
TEST(ReportLockTest, AReplacedLockFileAndAWriterAtWorkAreTold) {
  const std::string replaced =
      "error GRMAINT.LCK: the lock file was replaced while the report read the game: a run may "
      "have changed the game while the report read it; make the report again\n";
  const struct {
    const char* name;
    bool replacedWhileRead;
    std::optional<LockHolder> writer;
    std::string out;
    int status;
    const char* kind;  // the JSON finding's kind, "" for none
  } cases[] = {
      {"nothing", false, std::nullopt, "", 0, ""},
      {"replaced", true, std::nullopt, replaced, 4, "lock-replaced"},
      {"a writer with its process", false, LockHolder{4242},
       "warning GRMAINT.WLK: a run holds the game now (process 4242): a run started meanwhile "
       "waits for it (at most 10 minutes)\n",
       2, "run-at-work"},
      {"a writer the system hides", false, LockHolder{},
       "warning GRMAINT.WLK: a run holds the game now: a run started meanwhile waits for it (at "
       "most 10 minutes)\n",
       2, "run-at-work"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    smallGame(game);
    ReportHarness harness(game);
    harness.onGameDirectory = [&c](TestPlatform& platform) {
      platform.replaceLockFileWhileHeld(c.replacedWhileRead);
      platform.setWriterHolding(c.writer);
    };
    const ReportOutput check = harness.run({"--check"});
    EXPECT_EQ(check.out, c.out);
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.status, c.status);
    const ReportOutput json = harness.run({"--check", "--json"});
    const std::optional<nlohmann::json> document = parseJson(json.out);
    ASSERT_TRUE(document) << json.out;
    std::vector<std::string> kinds;
    for (const nlohmann::json& finding : (*document)["findings"])
      kinds.push_back(finding["kind"].get<std::string>());
    EXPECT_EQ(kinds, *c.kind ? std::vector<std::string>{c.kind} : std::vector<std::string>{});
  }
}

// The real programs: a writer that holds the writers' lock is named by the
// check, with its process id where the system shows who holds what.
TEST(ReportLockTest, TheCheckNamesTheWriterHoldingTheGame) {
  GameDir game;
  smallGame(game);
  ASSERT_EQ(runProgram(GRMAINT_PROGRAM, {}, game.path()).status, 0);
  test::HeldLockFile writers(game.path() + "/GRMAINT.WLK", LOCK_EX | LOCK_NB);
  ASSERT_TRUE(writers.held());
  const ProgramRun check = runProgram(GRREPORT_PROGRAM, {"--check", game.path()});
  writers.letGo();
  const bool shown = ::access("/proc/locks", R_OK) == 0;
  EXPECT_NE(
      check.out.find("warning GRMAINT.WLK: a run holds the game now" +
                     (shown ? " (process " + std::to_string(::getpid()) + ")" : std::string()) +
                     ": a run started meanwhile waits for it (at most 10 minutes)\n"),
      std::string::npos)
      << check.out;
  const ProgramRun after = runProgram(GRREPORT_PROGRAM, {"--check", game.path()});
  EXPECT_EQ(after.out.find("GRMAINT.WLK"), std::string::npos) << after.out;
}

}  // namespace
}  // namespace grmaint::reportTest
