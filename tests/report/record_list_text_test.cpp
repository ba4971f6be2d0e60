/*
 * Checks the wording of record number lists by building a set from plain numbers, turning it into
 * items and comparing these, joined with commas, with the expected text.
 */
#include "report/record_list_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grmaint {
namespace {

std::string joinedItems(const std::vector<RecordNumber>& numbers) {
  RecordRanges set;
  for (const RecordNumber n : numbers) set.add(n);
  std::string text;
  for (const std::string& item : recordListItems(set)) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// Both ends are included; last must lie below the type's maximum, or the loop's condition could
// never turn false.
std::vector<RecordNumber> upTo(RecordNumber first, RecordNumber last) {
  std::vector<RecordNumber> numbers;
  for (RecordNumber n = first; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

TEST(RecordListTextTest, ListsOfRecordNumbersAsTheTextReportShowsThem) {
  struct Case {
    std::vector<RecordNumber> numbers;
    std::string shown;
  };
  // Without 5 the list splits into runs of 4 and 9 records, so the expected 13 counts across runs.
  std::vector<RecordNumber> gaps = upTo(1, 4);
  for (const RecordNumber n : upTo(6, 14)) gaps.push_back(n);
  std::vector<RecordNumber> everyOther;
  for (RecordNumber n = 1; n <= 23; n += 2) everyOther.push_back(n);
  // One run more than a set keeps: the first ones, then "...".
  std::vector<RecordNumber> tooManyRuns;
  std::string firstRuns;
  constexpr auto kept = static_cast<RecordNumber>(RecordRanges::runsKept);
  // Odd numbers never adjoin, so each is a run of its own. The expected 33 records hold only while
  // runsKept is 32: n goes from 1 to 65.
  for (RecordNumber n = 1; n <= 2 * kept + 1; n += 2) {
    tooManyRuns.push_back(n);
    // Leaves out the last number, 65, which the text replaces with "..." but still counts.
    if (n < 2 * kept) firstRuns += std::to_string(n) + ", ";
  }
  const Case cases[] = {
      {{}, ""},
      {{7}, "record 7"},
      {{2, 3}, "records 2, 3"},  // two numbers are not joined
      {{1, 2, 3}, "records 1-3"},
      {{2, 5, 6, 7, 8, 9, 12}, "records 2, 5-9, 12"},
      {{1, 2, 4, 5, 6}, "records 1, 2, 4-6"},
      {upTo(1, 10), "records 1-10"},  // ten records: no count yet
      {upTo(1, 11), "1-11 (11 records)"},
      {gaps, "1-4, 6-14 (13 records)"},
      {everyOther, "1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23 (12 records)"},
      {upTo(1, 100000), "1-100000 (100,000 records)"},
      {{999, 1000, 1001, 123456789}, "records 999-1001, 123456789"},
      {tooManyRuns, firstRuns + "... (33 records)"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.shown);
    EXPECT_EQ(joinedItems(each.numbers), each.shown);
  }
}

}  // namespace
}  // namespace grmaint
