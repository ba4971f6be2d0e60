// The text report's layout: padding, the wrapping of lists and sentences
// after a label, and lines cut at the report's width.
#include "report/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grmaint {
namespace {

// Padding only adds blanks: a text of 5 in a column of 4 comes back whole, so what follows it
// shifts and no letter is lost.
TEST(TextLayoutTest, PadsToTheColumnAndLeavesALongerTextWhole) {
  EXPECT_EQ(padRight("ab", 4), "ab  ");
  EXPECT_EQ(padLeft("ab", 4), "  ab");
  EXPECT_EQ(padRight("abcde", 4), "abcde");
  EXPECT_EQ(padLeft("abcde", 4), "abcde");
  EXPECT_EQ(padRight("", 0), "");
}

TEST(TextLayoutTest, WrapsListsAndSentencesAfterTheLabel) {
  const std::string item(20, 'x');
  // After the "a" and a 2-column indent this word gets a line of its own; 80 - 2 = 78 of its 90
  // letters fit and the other 12 are dropped.
  const std::string longWord(90, 'w');
  // The lines are made while the table is built; the loop only compares them.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"empty list", wrapList("  Label", {}, 10), {"  Label"}},
      {"one line", wrapList("  Label", {"a", "b"}, 10), {"  Label   a, b"}},
      // Three items and their separators take 10 + 3 * 22 = 76 columns.
      {"full line",
       wrapList("", {item, item, item, item, item}, 10),
       {std::string(10, ' ') + item + ", " + item + ", " + item + ",",
        std::string(10, ' ') + item + ", " + item}},
      // A separator's blank may stand in the 81st column.
      {"blank past the end",
       wrapList("", {std::string(38, 'a'), std::string(39, 'b'), "c"}, 0),
       {std::string(38, 'a') + ", " + std::string(39, 'b') + ",", "c"}},
      {"sentence", wrapWords("  Said", "one  two three", 8), {"  Said  one two three"}},
      {"label wider than the indent", wrapWords("  A long label", "x", 4), {"  A long labelx"}},
      {"word longer than a line",
       wrapWords("", "a " + longWord, 2),
       {"  a", "  " + longWord.substr(0, 78)}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(each.lines, each.expected);
  }
}

// The 85 letters end at 80, and take closes each line with a newline, so the empty one stays as a
// bare newline.
TEST(TextLayoutTest, ALineIsCutAtTheWidthAndLosesItsTrailingBlanks) {
  ReportText lines;
  lines.add(std::string(85, 'a'));
  lines.add("trailing   ");
  lines.add("");
  // The label is 7 columns wide, so labelWidth - 7 blanks follow it and the sentence starts right
  // after column labelWidth.
  words(lines, "  Label", "a sentence");
  EXPECT_EQ(lines.take(), std::string(80, 'a') + "\ntrailing\n\n  Label" +
                              std::string(labelWidth - 7, ' ') + "a sentence\n");
}

}  // namespace
}  // namespace grmaint
