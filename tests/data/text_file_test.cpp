/*
 * Checks both directions of the text file code: TextReader, which splits a file into items or
 * lines, and writeTextFileWhole, which replaces a file as a whole. The reading tests pass byte
 * strings through a real file opened on the run's channel and compare the pieces. The writing
 * tests rely on new content going to a temporary file, here A.TXT.TMP, which is then renamed over
 * the old one, so a failure at any tested step leaves the old file as it was.
 */
#include "data/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_dir.h"

namespace grmaint {
namespace {

using test::FaultRule;
using test::GameDir;
using test::Operation;

// The reader works on the channel's open file, so the channel is closed only after readItem has
// returned nothing, which marks the end of the file.
std::vector<std::string> itemsOf(GameDir& game, const std::string& content) {
  game.write("T.TXT", content);
  RunState& run = game.state();
  File& file = run.channel.openText("T.TXT", OpenMode::readOnly);
  TextReader reader(file);
  std::vector<std::string> items;
  while (auto item = reader.readItem()) items.push_back(*item);
  run.channel.closeFile();
  return items;
}

std::vector<std::string> linesOf(GameDir& game, const std::string& content) {
  game.write("T.TXT", content);
  RunState& run = game.state();
  File& file = run.channel.openText("T.TXT", OpenMode::readOnly);
  TextReader reader(file);
  std::vector<std::string> lines;
  while (auto line = reader.readLine()) lines.push_back(*line);
  run.channel.closeFile();
  return lines;
}

using Texts = std::vector<std::string>;

// Blanks and line ends before an item are skipped, so a file of nothing else has no items, and "
// 90  \n\n06-01-1991" gives just two. A comma always ends an item, even an empty one: ",x" gives
// "" and "x".
TEST(TextReaderTest, Items) {
  const struct {
    std::string content;
    Texts items;
  } cases[] = {
      {"", {}},
      {"\r\n  \r\n", {}},
      {"90\r\n06-01-1991\r\n", {"90", "06-01-1991"}},
      {"90,06-01-1991", {"90", "06-01-1991"}},
      {"  90  \n\n06-01-1991", {"90", "06-01-1991"}},
      {",x", {"", "x"}},
      {"a\rb", {"a", "b"}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"\xff\x80,\x01", {"\xff\x80", "\x01"}},
  };
  for (const auto& c : cases) {
    GameDir game;
    EXPECT_EQ(itemsOf(game, c.content), c.items) << c.content;
  }
}

// CR, LF and CR LF each end one line, so "\r\n\r\n" is two empty lines and not four. A last line
// without a line end still counts, but nothing follows a final line end.
TEST(TextReaderTest, Lines) {
  const struct {
    std::string content;
    Texts lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"\r\n\r\n", {"", ""}},
      {std::string("\0\n", 2), {std::string("\0", 1)}},
  };
  for (const auto& c : cases) {
    GameDir game;
    EXPECT_EQ(linesOf(game, c.content), c.lines) << c.content;
  }
}

// The excess is skipped up to the line end or comma. If it were not, the rest of the 200000
// characters would come back as further pieces, and "next" would not be the second.
TEST(TextReaderTest, LongLinesAndItemsAreCutAt64KiB) {
  GameDir game;
  const std::string longLine(200000, 'z');
  const Texts lines = linesOf(game, longLine + "\nnext\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(longestTextLine, 'z'));
  EXPECT_EQ(lines[1], "next");
  const Texts items = itemsOf(game, longLine + ",next");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].size(), longestTextLine);
  EXPECT_EQ(items[1], "next");
}

TEST(WholeFileWriteTest, ReplacesTheFileWithCrLfLines) {
  GameDir game;
  game.write("A.TXT", "old content that is longer\r\n");
  ::chmod((game.path() + "/A.TXT").c_str(), 0640);
  writeTextFileWhole(game.state(), "A.TXT", {"one", "", "three"});
  EXPECT_EQ(game.read("A.TXT"), "one\r\n\r\nthree\r\n");
  struct stat info {};
  ASSERT_EQ(::stat((game.path() + "/A.TXT").c_str(), &info), 0);
  // The mask removes the file type bits from st_mode. The replacement is a new file, so it has to
  // be given the mode of the old one, 0640.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(game.names(), Texts{"A.TXT"});
}

// The fault is placed at each step in turn, from opening the temporary file to the rename.
// Whichever step fails, the failure must reach the caller with its code, the channel must be
// closed and the temporary file must be gone.
TEST(WholeFileWriteTest, FailureLeavesTheOldFileAndNoTemporaryFile) {
  const Operation failing[] = {Operation::open, Operation::write, Operation::flush,
                               Operation::close, Operation::rename};
  for (const Operation operation : failing) {
    SCOPED_TRACE(test::operationName(operation));
    GameDir game;
    game.write("A.TXT", "old\r\n");
    // The fault for a rename is matched by the name A.TXT, the other faults by the temporary file
    // they act on.
    const std::string file = operation == Operation::rename ? "A.TXT" : "A.TXT.TMP";
    game.platform().addFault({operation, file, {}, false, FailureCode::diskFull});
    try {
      writeTextFileWhole(game.state(), "A.TXT", {"new"});
      ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::diskFull);
    }
    EXPECT_EQ(game.read("A.TXT"), "old\r\n");
    EXPECT_EQ(game.names(), Texts{"A.TXT"});
    EXPECT_FALSE(game.state().channel.isOpen());
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

TEST(WholeFileWriteTest, LinkUnderTheTemporaryNameIsNeverFollowed) {
  GameDir game;
  // This file lies beside the game directory, not inside it, which is why the test removes it at
  // the end.
  const std::string outside = game.path() + "-outside.txt";
  { std::ofstream(outside) << "not the game's"; }
  std::filesystem::create_symlink(outside, game.path() + "/A.TXT.TMP");
  game.write("A.TXT", "old\r\n");
  writeTextFileWhole(game.state(), "A.TXT", {"new"});
  EXPECT_EQ(game.read("A.TXT"), "new\r\n");
  // Reading A.TXT would follow a link, so its content alone does not show that the link was not
  // simply renamed into place.
  EXPECT_FALSE(std::filesystem::is_symlink(game.path() + "/A.TXT"));
  std::ifstream in(outside);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "not the game's");
  std::filesystem::remove(outside);
}

// The leftover is longer than the new content, so any of it that survived would show after "x". No
// A.TXT exists beforehand, which also covers writing a file for the first time.
TEST(WholeFileWriteTest, StaleTemporaryFileIsReplaced) {
  GameDir game;
  game.write("A.TXT.TMP", "half a file from a killed run");
  writeTextFileWhole(game.state(), "A.TXT", {"x"});
  EXPECT_EQ(game.read("A.TXT"), "x\r\n");
  EXPECT_EQ(game.names(), Texts{"A.TXT"});
}

}  // namespace
}  // namespace grmaint
