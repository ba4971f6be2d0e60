/*
 * Checks small text functions against tables of input and expected result: numbers written as text
 * and read back, texts trimmed, cut or overwritten in place, and directories quoted for a shell.
 * The tests share no state, so a case can be added to one alone. Literals ending in s keep their
 * NUL bytes, which several trimming cases turn on.
 */
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"
#include "text/lookup_tables.h"

namespace grmaint {
namespace {

using namespace std::string_literals;

TEST(LookupTablesTest, HoldTheFixedTexts) {
  LookupTables tables;
  buildTables(tables);
  EXPECT_EQ(tables.numberTexts[0], "00");
  EXPECT_EQ(tables.numberTexts[5], "05");
  EXPECT_EQ(tables.numberTexts[9], "09");
  EXPECT_EQ(tables.numberTexts[10], "10");
  EXPECT_EQ(tables.numberTexts[100], "100");
  EXPECT_EQ(tables.numberTexts[130], "130");
  // Both month tables have a filler entry at 0, so a month number from 1 to 12 is the index as it
  // stands.
  EXPECT_EQ(tables.monthDays, (MonthDays{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}));
  EXPECT_EQ(tables.monthNames[0], "");
  EXPECT_EQ(tables.monthNames[1], "January");
  EXPECT_EQ(tables.monthNames[12], "December");
}

TEST(NumberTextTest, WritesNumbers) {
  const struct {
    Number number;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {130, "130"},
      {1991, "1991"},
      {-5, "-5"},
      {-0.0, "0"},
      {123456789, "123456789"},
      {9999999, "9999999"},
      {0.5, "0.5"},
      {2.25, "2.25"},
      {-1.5, "-1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.number), c.text) << c.number;
}

// Blanks in front are skipped, and reading stops at the first character that cannot go on with the
// number: "1.5.3" gives 1.5. A text with no number at its start gives 0, not a failure.
TEST(NumericValueTest, ReadsTheNumberATextStartsWith) {
  const struct {
    std::string text;
    Number value;
  } cases[] = {
      {"", 0},
      {"  ", 0},
      {"01", 1},
      {"03", 3},
      {"1991", 1991},
      {"100      ", 100},
      {"7x", 7},
      {"Unknown   ", 0},
      {"  42", 42},
      {"-5", -5},
      {"+5", 5},
      {"1.5.3", 1.5},
      {"12-31", 12},
      {".5", 0.5},
      {".", 0},
      {"-", 0},
      {"\0\0\0"s, 0},
      {"123456789", 123456789},
      {"1 2", 1},
      {"\xff"
       "9",
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(numericValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumericValueTest, ReadsBackEveryWholeNumberItWrites) {
  for (Number n = 0; n <= 9999999; n += 1 + n / 7) EXPECT_EQ(numericValue(numberText(n)), n);
  EXPECT_EQ(numericValue(numberText(9999999)), 9999999);
}

TEST(NumericValueTest, HugeDigitRunsGiveAFiniteNumber) {
  const Number value = numericValue(std::string(1000, '9'));
  EXPECT_GT(value, 1e300);
  EXPECT_EQ(numericValue("0." + std::string(1000, '0') + "1"), 0);
}

// NUL bytes are not blanks here: those after "A" stay. A text that begins with one comes back
// empty, though, whatever follows it; trimmedField below differs on both points.
TEST(TrimRightTest, DropsOnlyTrailingBlanks) {
  const struct {
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"Bob" + std::string(26, ' '), "Bob"},
      {std::string(29, ' '), ""},
      {"\0abc"s, ""},
      {" x ", " x"},
      {"A\0\0"s, "A\0\0"s},
      {"a b  ", "a b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trimRight(c.text), c.trimmed);
}

// A stored field ends in blanks or NUL bytes alike; a NUL inside it stays.
TEST(TrimmedFieldTest, DropsTrailingBlanksAndNulBytes) {
  const struct {
    std::string field;
    std::string trimmed;
  } cases[] = {
      {"Bob" + std::string(26, ' '), "Bob"},
      {"A\0\0"s, "A"},
      {"A \0 \0"s, "A"},
      {"\0abc"s, "\0abc"s},
      {std::string(8, '\0'), ""},
      {" x ", " x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmedField(c.field), c.trimmed);
}

// Positions count from 1, so 4 is the first digit of the day. What would run past the end is
// dropped: "0715" has room for the "0" alone and becomes "0710". A start beyond the end throws and
// leaves the text as it was.
TEST(ReplaceCharsTest, KeepsTheTextLength) {
  std::string date = "07-15-1991";
  replaceChars(date, 4, "01");
  EXPECT_EQ(date, "07-01-1991");
  std::string shortText = "0715";
  replaceChars(shortText, 4, "01");
  EXPECT_EQ(shortText, "0710");
  std::string tiny = "071";
  EXPECT_THROW(replaceChars(tiny, 4, "01"), RunFailure);
  EXPECT_EQ(tiny, "071");
}

TEST(TextPiecesTest, AreCutToTheText) {
  EXPECT_EQ(midText("04-10-1991", 4, 2), "10");
  EXPECT_EQ(midText("04", 4, 2), "");
  EXPECT_EQ(midText("04-1", 4, 2), "1");
  EXPECT_EQ(lastChars("04-10-1991", 4), "1991");
  EXPECT_EQ(lastChars("91", 4), "91");
  EXPECT_EQ(twoDigitText(3), "03");
  EXPECT_EQ(twoDigitText(12), "12");
}

// A directory in a message an operator copies into a shell: the shell
// takes it back as the one word it was.
TEST(ShellWordTest, TheShellTakesItBackAsOneWord) {
  // Inside single quotes the shell takes no escape, so a quote in the text closes the quoting,
  // stands escaped, and opens it again. Control characters become '?', which keeps the message on
  // one line.
  const struct {
    std::string text;
    std::string word;
  } cases[] = {
      {"/srv/gullwind", "/srv/gullwind"},
      {"/srv/game-2_b.old/x+y,z:1@h%", "/srv/game-2_b.old/x+y,z:1@h%"},
      {"/srv/my game", "'/srv/my game'"},
      {"/srv/it's", "'/srv/it'\\''s'"},
      {"/srv/$HOME;rm *", "'/srv/$HOME;rm *'"},
      {"/srv/a\nb\x1b", "'/srv/a?b?'"},
      {"", "''"},
      {"-n", "-n"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.text);
    EXPECT_EQ(shellWord(each.text), each.word);
  }
}

// The same in cmd and PowerShell, which take a backslash as part of a name
// and a single quote as none of quoting (in cmd): a Windows path as it is,
// anything else in double quotes.
TEST(ShellWordTest, CmdAndPowerShellTakeItBackAsOneWord) {
  // A backslash before the closing double quote would escape it, so "D:\a b\" ends in two; "C:\"
  // needs no quotes and keeps its one. A double quote in the text becomes '?'.
  const struct {
    std::string text;
    std::string word;
  } cases[] = {
      {"D:\\Games\\Gullwind", "D:\\Games\\Gullwind"},
      {"C:\\", "C:\\"},
      {"D:\\My Games\\Reef-2_b.old", "\"D:\\My Games\\Reef-2_b.old\""},
      {"D:\\it's & more", "\"D:\\it's & more\""},
      {"D:\\a b\\", "\"D:\\a b\\\\\""},
      {"D:\\a\"b\nc", "\"D:\\a?b?c\""},
      {"", "\"\""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.text);
    EXPECT_EQ(shellWord(each.text, CommandShell::windows), each.word);
  }
}

}  // namespace
}  // namespace grmaint
