// The error log as the report reads it: the records of its tail, whatever
// else the file holds, in bounded memory however long it is.
#include "report/error_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "report/last_night.h"
#include "report_fixtures.h"

namespace grmaint::reportTest {
namespace {

// Builds a whole record: a rule of 51 asterisks, then the line with date, code and label, both
// ended by CR LF. The time is fixed at 02:30:05, and the history cases further down place their
// runs just before, at or after that second.
std::string logRecord(const std::string& date, int code, int label) {
  return std::string(51, '*') + "\r\n" + date + ", 02:30:05: Error " + std::to_string(code) +
         " in line " + std::to_string(label) + " \r\n";
}

struct LogCase {
  std::string name;
  std::string log;
  // Empty stands for no known day: the loop then passes std::nullopt instead of an empty string.
  std::string lastRun;
  // How many records the view should keep, at most five in these cases; since is how many of them
  // count against the last run.
  std::size_t last;
  std::size_t since;
  std::optional<bool> normal;
};

TEST(ReportErrorLogTest, TheLastRunAndTheFailuresSinceIt) {
  const std::string three = logRecord("04-01-1991", 4, 1130) + logRecord("04-08-1991", 3, 1300) +
                            logRecord("04-09-1991", 6, 10);
  std::string many;
  for (int day = 1; day <= 9; ++day)
    many += logRecord("04-0" + std::to_string(day) + "-1991", 5, 6);
  const LogCase cases[] = {
      {"no log", "", "04-09-1991", 0, 0, true},
      {"an older failure only", logRecord("04-01-1991", 4, 1130), "04-09-1991", 1, 0, true},
      {"a failure on the day of the last run", three, "04-09-1991", 3, 1, false},
      {"two failures since", three, "04-08-1991", 3, 2, false},
      {"torn last record", three + std::string(51, '*') + "\r\n04-10-1991, 02:3", "04-09-1991", 3,
       1, false},
      {"binary junk around", std::string("\0\xff\r\n", 4) + three + std::string(300, '\x80'),
       "04-10-1991", 3, 0, true},
      {"more than five", many, "04-07-1991", 5, 3, false},
      {"no day of the last run", three, "", 3, 3, false},
      // A record whose date is no day of the calendar cannot be placed.
      {"a record of no day", logRecord("02-30-1991", 3, 4), "04-09-1991", 1, 1, false},
  };
  for (const LogCase& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    if (!each.log.empty()) game.write("GRMAINT.ERR", each.log);
    const ErrorLogView view = readErrorLog(
        game.platform(),
        each.lastRun.empty() ? std::nullopt : std::optional<std::string>(each.lastRun));
    EXPECT_EQ(view.records.size(), each.last);
    EXPECT_EQ(view.sinceLastRun.size(), each.since);
    EXPECT_EQ(view.lastRunNormal, each.normal);
  }
}

// After a failure, DATE.GRD removed and the run started again on the same
// day: a DATE.GRD written after the log's last record means that no record
// came from the run that wrote it.
TEST(ReportErrorLogTest, ARunAgainOnTheDayOfAFailureEndsIt) {
  const std::string log = logRecord("04-08-1991", 3, 1300) + logRecord("04-09-1991", 3, 1300);
  const struct {
    const char* name;
    std::string lastRun;
    // Handed to readErrorLog as a plain flag, so these cases need neither a DATE.GRD nor real file
    // times.
    bool dayMarkerAfterLog;
    std::size_t since;
    bool normal;
  } cases[] = {
      {"the day written after the log", "04-09-1991", true, 0, true},
      {"the log written after the day", "04-09-1991", false, 1, false},
      {"a record of a later day than the one written", "04-08-1991", true, 1, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    game.write("GRMAINT.ERR", log);
    // The flag clears only records of the last run's own day. With 04-09 and true, none is left;
    // with 04-08 and true, the 04-08 record is past but the one of 04-09 still counts.
    const ErrorLogView view = readErrorLog(game.platform(), each.lastRun, each.dayMarkerAfterLog);
    EXPECT_EQ(view.sinceLastRun.size(), each.since);
    EXPECT_EQ(view.lastRunNormal, each.normal);
  }
}

HistoryEntry nightAt(const std::string& date, const std::string& time,
                     HistoryEntry::Outcome outcome) {
  HistoryEntry entry;
  entry.date = date;
  entry.time = time;
  entry.outcome = outcome;
  return entry;
}

// The history tells which run was last good: a record up to its end is past,
// whatever the day in DATE.GRD and the file times say; a night taken back
// since leaves the records to them.
TEST(ReportErrorLogTest, ARecordUpToTheLastGoodRunInTheHistoryIsPast) {
  using Outcome = HistoryEntry::Outcome;
  // Failures at 02:30:05 on 04-08 and 04-09.
  const std::string log = logRecord("04-08-1991", 3, 1300) + logRecord("04-09-1991", 3, 1300);
  // The end of the good run is inclusive: one at 02:30:05 on 04-09 clears the failure of that same
  // second, while one at 02:30:04 clears only that of 04-08. An undone entry cancels the done one
  // before it, and a run dated 02-30 cannot be placed in time, so in both cases the two records
  // count.
  const struct {
    const char* name;
    std::vector<HistoryEntry> history;
    std::size_t since;
  } cases[] = {
      {"no history", {}, 2},
      {"a good run after the last failure",
       {nightAt("04-09-1991", "02:30:04", Outcome::failed),
        nightAt("04-09-1991", "09:00:00", Outcome::done)},
       0},
      {"a good run in the same second as the failure it followed",
       {nightAt("04-09-1991", "02:30:05", Outcome::done)},
       0},
      {"a good run a second before the failure",
       {nightAt("04-09-1991", "02:30:04", Outcome::done)},
       1},
      {"a good run between the failures", {nightAt("04-08-1991", "23:59:59", Outcome::done)}, 1},
      {"only failed runs",
       {nightAt("04-08-1991", "02:30:05", Outcome::failed),
        nightAt("04-09-1991", "02:30:05", Outcome::failed)},
       2},
      {"the good run taken back",
       {nightAt("04-09-1991", "09:00:00", Outcome::done),
        nightAt("04-09-1991", "10:00:00", Outcome::undone)},
       2},
      {"a good run after the undo",
       {nightAt("04-09-1991", "10:00:00", Outcome::undone),
        nightAt("04-09-1991", "11:00:00", Outcome::done)},
       0},
      {"a good run on no day of the calendar",
       {nightAt("02-30-1991", "09:00:00", Outcome::done)},
       2},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    game.write("GRMAINT.ERR", log);
    HistoryView history;
    history.entries = each.history;
    // No DATE.GRD (as after a wipe): the history alone tells.
    const ErrorLogView view =
        readErrorLog(game.platform(), std::nullopt, false, lastGoodRun(history));
    EXPECT_EQ(view.sinceLastRun.size(), each.since);
    EXPECT_EQ(view.lastRunNormal, each.since == 0);
    // Past records leave sinceLastRun but stay in records, so the view still lists both.
    EXPECT_EQ(view.records.size(), 2u);
  }
}

// A log of a gigabyte (sparse, so the test is quick) with a record at its
// end: only its tail is read.
TEST(ReportErrorLogTest, AGigabyteLogIsReadByItsTail) {
  GameDir game;
  const std::string path = game.path() + "/GRMAINT.ERR";
  // resize_file needs an existing file, so the comma expression first writes an empty one and then
  // yields its path. The gigabyte added is a hole that reads as zero bytes.
  std::filesystem::resize_file((game.write("GRMAINT.ERR", ""), path), std::uintmax_t{1} << 30);
  const std::string tail = logRecord("04-09-1991", 3, 1300);
  {
    // Append mode puts the record after the hole, at offset 2^30. The zeros run straight into its
    // asterisks, but the record line itself still starts after a line break.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fwrite(tail.data(), 1, tail.size(), file);
    std::fclose(file);
  }
  const ErrorLogView view = readErrorLog(game.platform(), std::string("04-09-1991"));
  // The size reported is that of the whole file, not of the part read: 1073741824 + 98 bytes.
  EXPECT_EQ(view.bytes, (std::uint64_t{1} << 30) + tail.size());
  // Asserted, not just expected, because the next line indexes the first record.
  ASSERT_EQ(view.records.size(), 1u);
  EXPECT_EQ(view.records[0].label, 1300);
  EXPECT_EQ(view.lastRunNormal, false);
}

// The whole report on a game with such a log shows its last record.
TEST(ReportErrorLogTest, TheReportShowsTheEndOfAGigabyteLog) {
  GameDir game;
  smallGame(game);
  const std::string path = game.path() + "/GRMAINT.ERR";
  std::filesystem::resize_file((game.write("GRMAINT.ERR", ""), path), std::uintmax_t{1} << 30);
  {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    const std::string tail = logRecord("04-09-1991", 3, 1300);
    std::fwrite(tail.data(), 1, tail.size(), file);
    std::fclose(file);
  }
  ReportHarness harness(game);
  // The date is given so that the report doesn't depend on the day the test runs. A failed last
  // run is something the report tells, so its own status stays 0.
  const ReportOutput output = harness.run({"--date", "04-10-1991"});
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_NE(output.out.find("  Last run           04-09-1991, failed (see Past errors)\n"),
            std::string::npos);
  EXPECT_NE(output.out.find(
                "  04-09-1991         02:30:05 Error 3 in line 1300: permission denied, or a\n"),
            std::string::npos);
}

TEST(ReportErrorLogTest, BytesAtRandomGiveRecordsOrNone) {
  // A fixed seed gives the same bytes on each run, so a failing round can be repeated.
  std::mt19937 random(1991);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 3000, '\0');
    // About one byte in four is a line feed, which cuts the noise into many short lines for the
    // parser to try.
    for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? '\n' : random() % 256);
    if (round % 3 == 0) bytes += logRecord("04-09-1991", 1, 6);
    // The second argument alternates by round, and as every third round ends in a whole record,
    // such rounds meet both of its values. The other rounds check only that the call copes with
    // the bytes.
    const std::vector<ErrorRecord> records = errorRecordsIn(bytes, round % 2 == 0);
    if (round % 3 == 0) {
      // back() on an empty vector is undefined, so the test must stop here if the appended record
      // was not found.
      ASSERT_FALSE(records.empty());
      EXPECT_EQ(records.back().code, 1);
    }
  }
}

}  // namespace
}  // namespace grmaint::reportTest
