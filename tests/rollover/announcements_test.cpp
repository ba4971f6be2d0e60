/*
 * Calls announcementLine and updateAnnouncements on new game directories and compares the line, or
 * the bytes of HELLO.TXT, with what is expected. The tests put the rollover date into the run
 * state, call the function and read the directory back; on success the file holds the lines that
 * were kept, followed by the block announcements() gives for that date. For failures a fault is
 * planted in the platform, or a directory put in the file's place, before the call. Then no
 * exception may come out, the old file must stay and no temporary file may be left; the last test
 * also reads standard error.
 */
#include "rollover/announcements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "data/run_state.h"
#include "rollover/rollover_fixtures.h"

namespace grmaint::rolloverTest {
namespace {

using namespace std::string_literals;
using test::FaultRule;

// The lines for the rollover of 06-01-1991.
const std::string june = announcements("05", "June 1, 1991");
// The block of an earlier rollover, used as old text that an update has to take out. The first
// argument is the month before the rollover: "02" for March 1.
const std::string march = announcements("02", "March 1, 1991");

// Both ends are included, so numberedLines(1, 97) is 97 lines, each closed by CR LF.
std::string numberedLines(int first, int last) {
  std::string lines;
  for (int i = first; i <= last; ++i) lines += "Line " + std::to_string(i) + "\r\n";
  return lines;
}

// The day code is put in front as given, followed by the date from the run state with the month
// spelled out and no leading zero on the day: "03-01-1991" and "0215" give "0215Rollover on March
// 1, 1991".
TEST(AnnouncementLineTest, DayCodeThenTheRolloverDate) {
  const struct {
    const char* rolloverDate;
    const char* dayCode;
    const char* line;
  } cases[] = {
      {"03-01-1991", "0215", "0215Rollover on March 1, 1991"},
      {"01-01-1992", "1225", "1225Rollover on January 1, 1992"},
      {"12-01-1991", "1120", "1120Rollover on December 1, 1991"},
      {"10-15-2003", "0915", "0915Rollover on October 15, 2003"},
  };
  for (const auto& c : cases) {
    GameDir game;
    RunState& run = game.state();
    run.rolloverDate = c.rolloverDate;
    EXPECT_EQ(announcementLine(run, c.dayCode), c.line);
  }
}

// A line is dropped when "Rollover", in this spelling, starts at its character 5 or 6, counted
// from 1: after a day code of four characters, or one with a quote before it. "123Rollover" has it
// at 4 and "123456Rollover" at 7, so both stay. Old announcements go before the count: of march
// and 150 lines, the first 97 numbered lines remain and 98 to 150 are cut. LF and CR line ends
// come out as CR LF.
TEST(UpdateAnnouncementsTest, OldAnnouncementsGoOtherLinesStayAsTheyWere) {
  const struct {
    const char* name;
    std::optional<std::string> before;  // none: no HELLO.TXT
    std::string rolloverDate;
    // A std::string, like before, so that the row with a NUL byte, written with the s suffix, is
    // compared to its full length.
    std::string after;
  } cases[] = {
      {"no file", {}, "06-01-1991", june},
      {"empty file", "", "06-01-1991", june},
      {"previous announcements among other lines",
       "Welcome aboard!\r\n" + march + "Mind the reef.\r\n", "06-01-1991",
       "Welcome aboard!\r\nMind the reef.\r\n" + june},
      {"quoted announcement", "\"0215Rollover on March 1, 1991\"\r\nHi\r\n", "06-01-1991",
       "Hi\r\n" + june},
      {"Rollover at characters 5 or 6 only",
       "1234Rollover party\r\n12345Rollover\r\nRollover day\r\n123Rollover\r\n1234rollover\r\n"
       "123456Rollover\r\n",
       "06-01-1991", "Rollover day\r\n123Rollover\r\n1234rollover\r\n123456Rollover\r\n" + june},
      {"quoted and empty lines", "\"closed\"\r\n\"open\r\n\"\r\n\r\n\"\"\r\nend\"\r\n",
       "06-01-1991", "\"closed\"\r\n\"open\r\n\"\r\n\r\n\"\"\r\nend\"\r\n" + june},
      {"LF, CR and no last line end", "one\ntwo\rthree", "06-01-1991",
       "one\r\ntwo\r\nthree\r\n" + june},
      {"NUL and high bytes", "a\0b\xe9\xff\r\n"s, "06-01-1991", "a\0b\xe9\xff\r\n"s + june},
      {"long lines kept whole", repeat("x", 200000) + "\r\nnext\r" + repeat("y", 70000),
       "06-01-1991", repeat("x", 200000) + "\r\nnext\r\n" + repeat("y", 70000) + "\r\n" + june},
      {"long announcement line dropped whole", "0215Rollover" + repeat("z", 70000) + "\nkept\n",
       "06-01-1991", "kept\r\n" + june},
      {"January rollover", "Hi\r\n" + june, "01-01-1992",
       "Hi\r\n" + announcements("12", "January 1, 1992")},
      {"150 lines keep 97", numberedLines(1, 150), "06-01-1991", numberedLines(1, 97) + june},
      {"announcements not counted", march + numberedLines(1, 150), "06-01-1991",
       numberedLines(1, 97) + june},
      {"97 lines then an announcement", numberedLines(1, 97) + march, "06-01-1991",
       numberedLines(1, 97) + june},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    // No value means no file at all, which is a different case from a file with no bytes.
    if (c.before) game.write("HELLO.TXT", *c.before);
    RunState& run = game.state();
    run.rolloverDate = c.rolloverDate;
    // Set before the call to show that the update leaves the caller's step label as it found it.
    run.currentStep = stepLabel::rolloverCheck;
    updateAnnouncements(run);
    EXPECT_EQ(game.read("HELLO.TXT"), c.after);
    // The directory must hold this one name, so a temporary file left behind fails the test.
    EXPECT_EQ(game.names(), std::vector<std::string>{"HELLO.TXT"});
    EXPECT_EQ(run.currentStep, stepLabel::rolloverCheck);
  }
}

// A file read in part must not be rewritten, or the lines not yet read would be lost. The old
// announcement in it has to stay as well: nothing is changed rather than half of it.
TEST(UpdateAnnouncementsTest, FileThatCannotBeReadWholeIsLeftAsItIs) {
  // The second line lies beyond the first 64 KiB: a second read reaches it.
  const std::string big = repeat("x", 70000) + "\r\n" + march;
  const struct {
    const char* name;
    Operation operation;
    int nth;  // 0: every such operation fails
    FailureCode code;
  } cases[] = {
      {"open refused", Operation::open, 0, FailureCode::permissionDenied},
      {"something else in the way", Operation::open, 0, FailureCode::notAFile},
      {"open failing otherwise", Operation::open, 0, FailureCode::ioError},
      {"first read", Operation::read, 0, FailureCode::ioError},
      {"read in mid-file", Operation::read, 3, FailureCode::ioError},
      {"close", Operation::close, 0, FailureCode::ioError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.write("HELLO.TXT", big);
    FaultRule fault{c.operation, std::string("HELLO.TXT"), {}, false, c.code};
    // Left unset for 0, so that the fault meets each such operation on the file and not just one.
    if (c.nth > 0) fault.nth = c.nth;
    game.platform().addFault(fault);
    RunState& run = game.state();
    run.rolloverDate = "06-01-1991";
    run.currentStep = stepLabel::rolloverCheck;
    EXPECT_NO_THROW(updateAnnouncements(run));
    EXPECT_EQ(run.currentStep, stepLabel::rolloverCheck);
    EXPECT_EQ(game.read("HELLO.TXT"), big);
    EXPECT_EQ(game.names(), std::vector<std::string>{"HELLO.TXT"});
    // Holds for the failing close too: after it, neither the run's channel nor the platform may
    // count the file as open.
    EXPECT_FALSE(run.channel.isOpen());
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

TEST(UpdateAnnouncementsTest, DirectoryInPlaceOfTheFileStays) {
  GameDir game;
  std::filesystem::create_directory(game.path() + "/HELLO.TXT");
  RunState& run = game.state();
  run.rolloverDate = "06-01-1991";
  EXPECT_NO_THROW(updateAnnouncements(run));
  EXPECT_TRUE(std::filesystem::is_directory(game.path() + "/HELLO.TXT"));
  EXPECT_EQ(game.names(), std::vector<std::string>{"HELLO.TXT"});
}

// The file is there, but its open reports notFound. The result is the new block alone, without the
// welcome line, so the code of the failed open decides that a file is missing; other codes, as in
// the test above, leave the text alone.
TEST(UpdateAnnouncementsTest, OnlyAFileNotFoundIsWrittenAnew) {
  GameDir game;
  game.write("HELLO.TXT", "Welcome aboard!\r\n");
  game.platform().addFault(
      {Operation::open, std::string("HELLO.TXT"), {}, false, FailureCode::notFound});
  RunState& run = game.state();
  run.rolloverDate = "06-01-1991";
  updateAnnouncements(run);
  EXPECT_EQ(game.read("HELLO.TXT"), june);
}

// The new text goes to HELLO.TXT.TMP and takes the real name by a rename at the end, so a failure
// at any of these steps finds the old file still whole.
TEST(UpdateAnnouncementsTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const struct {
    const char* name;
    Operation operation;
    // The file the fault is tied to. For the rename this is the new name, HELLO.TXT, not the
    // temporary one.
    const char* file;
    // In the last three rows the date is the obstacle: there is no month 00 or 13, and an empty
    // date has no month to announce.
    std::string rolloverDate;
  } cases[] = {
      {"open", Operation::open, "HELLO.TXT.TMP", "06-01-1991"},
      {"write", Operation::write, "HELLO.TXT.TMP", "06-01-1991"},
      {"flush", Operation::flush, "HELLO.TXT.TMP", "06-01-1991"},
      {"close", Operation::close, "HELLO.TXT.TMP", "06-01-1991"},
      {"rename", Operation::rename, "HELLO.TXT", "06-01-1991"},
      {"month 00", Operation::list, "", "00-01-1991"},
      {"month 13", Operation::list, "", "13-01-1991"},
      {"no month", Operation::list, "", ""},
  };
  const std::string before = "Welcome aboard!\r\n" + march;
  // Without an old file, a failure must not leave a new one behind, not even an empty one.
  for (bool oldFile : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (oldFile ? " over the old file" : " with no file"));
      GameDir game;
      if (oldFile) game.write("HELLO.TXT", before);
      game.platform().addFault(
          {c.operation, std::string(c.file), {}, false, FailureCode::diskFull});
      RunState& run = game.state();
      run.rolloverDate = c.rolloverDate;
      run.currentStep = stepLabel::rolloverCheck;
      EXPECT_NO_THROW(updateAnnouncements(run));
      EXPECT_EQ(run.currentStep, stepLabel::rolloverCheck);
      EXPECT_EQ(game.exists("HELLO.TXT"), oldFile);
      if (oldFile) {
        EXPECT_EQ(game.read("HELLO.TXT"), before);
      }
      EXPECT_FALSE(game.exists("HELLO.TXT.TMP"));
      EXPECT_FALSE(run.channel.isOpen());
      EXPECT_EQ(game.platform().openFiles(), 0);
    }
  }
}

}  // namespace
}  // namespace grmaint::rolloverTest

namespace grmaint::rolloverTest {
namespace {

// What keeps the file from being written is told on standard error in one
// line; the file and the run stay as they would be without it. A rollover
// date with no month to announce writes nothing and tells nothing.
TEST(UpdateAnnouncementsTest, AFileThatCannotBeWrittenIsToldInOneLine) {
  const struct {
    const char* name;
    // Empty for the rows where a directory or the date, not a planted fault, keeps the file from
    // being written.
    std::optional<FaultRule> fault;
    bool directory;  // a directory in the place of the file
    std::string rolloverDate;
    bool told;
  } cases[] = {
      {"a directory in its place", std::nullopt, true, "06-01-1991", true},
      {"its open refused",
       FaultRule{
           Operation::open, std::string("HELLO.TXT"), {}, false, FailureCode::permissionDenied},
       false, "06-01-1991", true},
      {"a full disk",
       FaultRule{Operation::write, std::string("HELLO.TXT.TMP"), {}, false, FailureCode::diskFull},
       false, "06-01-1991", true},
      {"its rename failing",
       FaultRule{Operation::rename, std::string("HELLO.TXT"), {}, false, FailureCode::ioError},
       false, "06-01-1991", true},
      {"no month to announce", std::nullopt, false, "13-01-1991", false},
  };
  const std::string before = "Welcome aboard!\r\n" + march;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    if (c.directory) {
      std::filesystem::create_directory(game.path() + "/HELLO.TXT");
    } else {
      game.write("HELLO.TXT", before);
    }
    if (c.fault) game.platform().addFault(*c.fault);
    RunState& run = game.state();
    run.rolloverDate = c.rolloverDate;
    EXPECT_NO_THROW(updateAnnouncements(run));
    const std::string errors = game.platform().errors();
    if (!c.told) {
      EXPECT_EQ(errors, "");
    } else {
      const std::string start = "grmaint: HELLO.TXT could not be written (";
      const std::string end =
          "); it keeps its old text, without the announcement of the next rollover\n";
      // rfind with position 0 looks at the start of the text alone, so nothing may be printed
      // before this line.
      EXPECT_EQ(errors.rfind(start, 0), 0u) << errors;
      // Stops the test on a short text, where the subtraction below would wrap around. The reason
      // between the parentheses is not compared, so its wording may change.
      ASSERT_GE(errors.size(), start.size() + end.size());
      EXPECT_EQ(errors.substr(errors.size() - end.size()), end);
      // The closing text ends in a line feed, so a count of one means that no second line was
      // printed.
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    }
    // A directory has no text to compare.
    if (!c.directory) {
      EXPECT_EQ(game.read("HELLO.TXT"), before);
    }
    EXPECT_FALSE(game.exists("HELLO.TXT.TMP"));
  }
}

}  // namespace
}  // namespace grmaint::rolloverTest
