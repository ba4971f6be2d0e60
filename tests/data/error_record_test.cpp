// The record of GRMAINT.ERR: what its writer writes is read back, every
// line its parser takes and every line it refuses, and the records in the
// bytes of a log's end.
#include "data/error_record.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace grmaint {
namespace {

// Each record is written as text and must come back equal, first alone and then within a log of
// all five. The writer's layout is pinned byte for byte beforehand, so a change made to writer and
// parser alike still shows here.
TEST(ErrorRecordTest, WhatTheWriterWritesIsReadBack) {
  EXPECT_EQ(errorRecordText({"03-15-1991", "02:30:05", 7, 1380}),
            "***************************************************\r\n"
            "03-15-1991, 02:30:05: Error 7 in line 1380 \r\n");
  // The edges of what can be written: a day that no calendar has, zero as code and as label, and
  // 999999999, the largest number of nine digits, which still fits a 32-bit int.
  const ErrorRecord records[] = {
      {"03-15-1991", "02:30:05", 7, 1380}, {"12-31-9999", "23:59:59", 0, 0},
      {"02-30-1991", "00:00:00", 3, 4},    {"01-01-0001", "12:00:00", 999999999, 999999999},
      {"04-09-1991", "02:30:05", 21, 10},
  };
  std::string log;
  for (const ErrorRecord& record : records) {
    const std::string text = errorRecordText(record);
    // The text is a line of stars and then the record's line, so expecting exactly one record also
    // shows that the stars give none. The flag is false because the text begins at the start of a
    // line.
    EXPECT_EQ(errorRecordsIn(text, false), std::vector<ErrorRecord>{record}) << text;
    log += text;
  }
  EXPECT_EQ(errorRecordsIn(log, false),
            std::vector<ErrorRecord>(std::begin(records), std::end(records)));
  // A log read from inside its first record loses that record only.
  EXPECT_EQ(errorRecordsIn(log.substr(60), true),
            std::vector<ErrorRecord>(std::begin(records) + 1, std::end(records)));
}

// A line and the fields it must give. The views point into string literals, so they stay valid for
// the whole test.
struct Taken {
  std::string_view line;
  std::string_view date;
  std::string_view time;
  int code;
  int label;
};

// The parser checks the form of a line and not its sense: 99-99-0000 at 99:99:99 passes because a
// digit stands wherever one must. Blanks may follow the label, and leading zeros drop out of the
// value, so 007 gives 7 and 0001380 gives 1380.
TEST(ErrorRecordTest, TheLinesARecordIsReadFrom) {
  const Taken taken[] = {
      // As the error trap writes it: a blank after the label.
      {"03-15-1991, 02:30:05: Error 7 in line 1380 ", "03-15-1991", "02:30:05", 7, 1380},
      {"03-15-1991, 02:30:05: Error 7 in line 1380", "03-15-1991", "02:30:05", 7, 1380},
      {"03-15-1991, 02:30:05: Error 7 in line 1380     ", "03-15-1991", "02:30:05", 7, 1380},
      // A date that is no day of the calendar, and digits anywhere a digit stands.
      {"02-30-1991, 02:30:05: Error 3 in line 4", "02-30-1991", "02:30:05", 3, 4},
      {"99-99-0000, 99:99:99: Error 3 in line 4", "99-99-0000", "99:99:99", 3, 4},
      {"00-00-0000, 00:00:00: Error 0 in line 0", "00-00-0000", "00:00:00", 0, 0},
      // Numbers of up to nine digits, leading zeros counted.
      {"03-15-1991, 02:30:05: Error 007 in line 0001380", "03-15-1991", "02:30:05", 7, 1380},
      {"03-15-1991, 02:30:05: Error 999999999 in line 123456789 ", "03-15-1991", "02:30:05",
       999999999, 123456789},
      {"03-15-1991, 02:30:05: Error 000000001 in line 000000000", "03-15-1991", "02:30:05", 1, 0},
  };
  for (const Taken& each : taken) {
    SCOPED_TRACE(each.line);
    const std::optional<ErrorRecord> record = parseErrorRecord(each.line);
    // An assertion and not an expectation, as the lines below dereference the record. A refused
    // line therefore ends the test, and the rows after it are not tried.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->date, each.date);
    EXPECT_EQ(record->time, each.time);
    EXPECT_EQ(record->code, each.code);
    EXPECT_EQ(record->label, each.label);
  }
}

// Nearly every row differs from a line that is taken in one small way, so that a refusal points at
// the one rule that was broken.
TEST(ErrorRecordTest, AnyOtherLineIsNoRecord) {
  const std::string_view good = "03-15-1991, 02:30:05: Error 7 in line 1380";
  // Gives the good line with the first occurrence of `from` replaced. `from` must occur in it:
  // otherwise find gives npos and replace throws std::out_of_range.
  const auto replaced = [good](std::string_view from, std::string_view to) {
    std::string line(good);
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  // Only blanks may follow the label, so a CR, a tab or a NUL there is refused; the caller has to
  // take the line end off first. The limit on numbers is one of digits, not of value: 0000000007
  // is just seven, but has ten digits. The NUL bytes are built with std::string(1, '\0'), since a
  // literal would end at the NUL.
  const std::string refused[] = {
      "",
      "*****",
      std::string(51, '*'),
      " " + std::string(good),
      std::string(good) + "\r",
      std::string(good) + "\t",
      std::string(good) + " x",
      std::string(good) + "x",
      std::string(good) + "\n",
      std::string(good).replace(0, 1, std::string(1, '\0')),
      std::string(good) + std::string(1, '\0'),
      "3-15-1991, 02:30:05: Error 7 in line 1",
      "03-15-1991 02:30:05: Error 7 in line 1",
      "03-15-1991, 02:30:05: Error 9999999999999 in line 1",
      // The date and the time.
      replaced("03-15-1991", "3-15-1991"),
      replaced("03-15-1991", "03/15/1991"),
      replaced("03-15-1991", "0a-15-1991"),
      replaced("03-15-1991", "03-15-91"),
      replaced("03-15-1991", "1991-03-15"),
      replaced("02:30:05", "2:30:05"),
      replaced("02:30:05", "02:30:0a"),
      replaced("02:30:05", "02-30-05"),
      replaced("02:30:05", "02:30"),
      replaced(", ", " "),
      replaced(", ", ",  "),
      replaced(", ", ","),
      // What stands between and after.
      replaced(": Error", " Error"),
      replaced(": Error", ":  Error"),
      replaced("Error", "error"),
      replaced("Error 7", "Error  7"),
      replaced("Error 7", "Error"),
      replaced("Error 7", "Error "),
      replaced("7 in", "7  in"),
      replaced(" in line ", " in  line "),
      replaced(" in line ", " line "),
      replaced(" 1380", ""),
      replaced(" 1380", " "),
      replaced(" 1380", "  1380"),
      // Numbers: digits only, at most nine of them.
      replaced("Error 7", "Error -7"),
      replaced("Error 7", "Error +7"),
      replaced("Error 7", "Error 0x7"),
      replaced("Error 7", "Error 1234567890"),
      replaced("Error 7", "Error 0000000007"),
      replaced("Error 7", "Error 9999999999999"),
      replaced("line 1380", "line 1234567890"),
      replaced("line 1380", "line -1380"),
      replaced("line 1380", "line 13.80"),
      // Cut short anywhere.
      "03-15-1991",
      "03-15-1991,",
      "03-15-1991, ",
      "03-15-1991, 0",
      "03-15-1991, 02:3",
      "03-15-1991, 02:30:0",
      "03-15-1991, 02:30:05",
      "03-15-1991, 02:30:05:",
      "03-15-1991, 02:30:05: Error ",
      "03-15-1991, 02:30:05: Error 7",
      "03-15-1991, 02:30:05: Error 7 in line",
  };
  for (const std::string& line : refused) EXPECT_FALSE(parseErrorRecord(line)) << line;
}

// Finds the records among the raw bytes of a log, where lines may end in CRLF or LF, the last may
// have no end, and other bytes may stand around them.
TEST(ErrorRecordTest, TheRecordsInTheBytesOfALogsEnd) {
  const std::string stars = std::string(51, '*');
  const std::string first = "04-08-1991, 02:30:05: Error 3 in line 1300 ";
  const std::string second = "04-09-1991, 23:59:59: Error 6 in line 10 ";
  // `cut` says that the bytes may begin inside a line. The first line is then dropped even if it
  // reads as a whole record, so first and second together give only 6, while an empty first line
  // costs nothing and leaves 3. One CR before the LF belongs to the line end; a second one stays
  // in the line and spoils it. A CR without an LF ends no line, so the two records around it make
  // one line that is refused.
  const struct {
    const char* name;
    std::string bytes;
    bool cut;
    std::vector<int> codes;
  } cases[] = {
      {"nothing", "", false, {}},
      {"one record", stars + "\r\n" + first + "\r\n", false, {3}},
      {"two records",
       stars + "\r\n" + first + "\r\n" + stars + "\r\n" + second + "\r\n",
       false,
       {3, 6}},
      {"lines ended by LF alone", stars + "\n" + first + "\n" + second + "\n", false, {3, 6}},
      {"a last line without its end", first + "\r\n" + second, false, {3, 6}},
      {"a line ended by two CRs", first + "\r\r\n" + second + "\r\n", false, {6}},
      {"a CR alone between", first + "\r" + second + "\r\n", false, {}},
      {"junk around",
       std::string("\0\xff\r\n", 4) + first + "\r\n" + std::string(300, '\x80'),
       false,
       {3}},
      {"the first line cut", first + "\r\n" + second + "\r\n", true, {6}},
      {"the first line cut, a record torn", first.substr(20) + "\r\n" + second + "\r\n", true, {6}},
      {"one line, cut", first, true, {}},
      {"an empty first line, cut", "\n" + first + "\r\n", true, {3}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    std::vector<int> codes;
    // The codes 3 and 6 tell the two records apart, so comparing the codes checks which were
    // found, how many and in what order.
    for (const ErrorRecord& record : errorRecordsIn(each.bytes, each.cut))
      codes.push_back(record.code);
    EXPECT_EQ(codes, each.codes);
  }
}

}  // namespace
}  // namespace grmaint
