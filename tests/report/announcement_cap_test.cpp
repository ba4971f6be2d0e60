// HELLO.TXT past what a rollover keeps of it: the check warns exactly when
// the rollover that follows drops lines of it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "report_fixtures.h"

namespace grmaint::reportTest {
namespace {

const std::string march =
    crlfLines({"0215Rollover on March 1, 1991", "0220Rollover on March 1, 1991",
               "0225Rollover on March 1, 1991"});

std::string numberedLines(int first, int last, const char* end = "\r\n") {
  std::string lines;
  for (int i = first; i <= last; ++i) lines += "Line " + std::to_string(i) + end;
  return lines;
}

// The lines of `text` (each ended by CR LF).
std::size_t lineCount(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++count;
  return count;
}

const std::string warning =
    "warning HELLO.TXT: holds more than 97 lines that are no rollover announcements: a rollover "
    "keeps the first 97 and drops the rest; shorten the file\n";

TEST(AnnouncementCapTest, TheCheckWarnsOfTheLinesARolloverDrops) {
  const struct {
    const char* name;
    std::optional<std::string> hello;  // none: no HELLO.TXT
    std::size_t textLines;             // its lines that are no announcements
  } cases[] = {
      {"no file", std::nullopt, 0},
      {"empty file", "", 0},
      {"97 lines and three announcements", numberedLines(1, 97) + march, 97},
      {"three announcements first, then 97 lines", march + numberedLines(1, 97), 97},
      {"announcements among the lines", numberedLines(1, 50) + march + numberedLines(51, 97), 97},
      {"98 lines", numberedLines(1, 98), 98},
      {"200 lines", numberedLines(1, 200), 200},
      {"empty lines count", numberedLines(1, 96) + "\r\n\r\n", 98},
      {"LF ends and a last line without one", numberedLines(1, 97, "\n") + "last", 98},
      {"CR ends", numberedLines(1, 98, "\r"), 98},
      {"quoted announcements do not count",
       numberedLines(1, 97) + "\"0215Rollover on March 1, 1991\"\r\n", 97},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    // A rollover is due on the report's date, 04-10-1991.
    smallGame(game, crlfLines({"30", "04-01-1991"}));
    if (each.hello) game.write("HELLO.TXT", *each.hello);
    ReportHarness harness(game);
    const ReportOutput check = harness.run({"--check"});
    const bool dropped = each.textLines > 97;
    EXPECT_EQ(check.out.find(warning) != std::string::npos, dropped) << check.out;
    // No other finding on the file.
    EXPECT_EQ(check.out.find("HELLO.TXT") == std::string::npos, !dropped) << check.out;
    EXPECT_EQ(check.out.rfind("HELLO.TXT"), check.out.find("HELLO.TXT")) << check.out;

    // The rollover keeps at most 97 of the lines and adds three.
    ASSERT_EQ(game.run(), 0);
    const std::string after = game.read("HELLO.TXT");
    EXPECT_EQ(lineCount(after), std::min<std::size_t>(each.textLines, 97) + 3) << after;
  }
}

}  // namespace
}  // namespace grmaint::reportTest
