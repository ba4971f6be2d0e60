// Records of a game at a season start, and small helpers shared by the
// season rollover tests, over the record kit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/game_dir.h"
#include "support/records.h"

namespace grmaint::rolloverTest {

using test::crlfLines;
using test::GameDir;
using test::Operation;
using test::playerRec;
using test::record;
using test::repeat;

// A state record with every game value set; fields 7, 8 and 11 are the ones
// a season start keeps.
inline std::string stateRec(std::string_view location, std::string_view field7,
                            std::string_view teamFlag, std::string_view teamNumber) {
  return record(stateRecord::widths,
                {location, "2",          "123456789", "ABCD",     "1000", "150", field7,
                 teamFlag, "03-01-1991", "7",         teamNumber, "1",    "99",  "02-14-1991",
                 "12",     "3",          "WXYZ",      "4",        "5",    "9"});
}

// The same record as a season start leaves it.
inline std::string resetStateRec(std::string_view location, std::string_view field7,
                                 std::string_view teamFlag, std::string_view teamNumber) {
  return record(stateRecord::widths,
                {location,   "0", "", "0000", "",   "100", field7, teamFlag, "",  "0",
                 teamNumber, "0", "", "",     "18", "0",   "0000", "0",      "0", "0"});
}

// A who record with the values that a season start sets in fields 4 to 6.
inline std::string whoRec(std::string_view location, std::string_view name,
                          std::string_view field4 = "3", std::string_view field5 = "12",
                          std::string_view field6 = "055") {
  return test::whoRec(location, name, field4, field5, field6);
}

// A who record as the reset writes it.
inline std::string resetWhoRec(std::string_view location, std::string_view name,
                               std::string_view field4 = "3", std::string_view field5 = "12",
                               std::string_view field6 = "100") {
  return record(whoRecord::widths,
                {location, name, "", field4, field5, field6, "", "0000", "", "", ""});
}

// A team record whose four values are `value`.
inline std::string teamRec(std::string_view text1, std::string_view text2, std::string_view members,
                           std::string_view value = "") {
  return test::teamRec(text1, text2, members, value, value, value, value);
}

// The three announcement lines for day codes base + 15, 20, 25 and `when`
// ("June 1, 1991").
inline std::string announcements(std::string_view base, std::string_view when) {
  std::string lines;
  for (const char* day : {"15", "20", "25"}) {
    lines += std::string(base) + day + "Rollover on " + std::string(when) + "\r\n";
  }
  return lines;
}

// The number (from 1) of the `occurrence`th operation of this kind on this
// file, for a fault at exactly that point of a run that repeats this one.
inline long nthOperation(const std::vector<test::OperationRecord>& operations, Operation operation,
                         std::string_view fileName, int occurrence) {
  int seen = 0;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    if (operations[i].operation == operation && operations[i].fileName == fileName &&
        ++seen == occurrence) {
      return static_cast<long>(i) + 1;
    }
  }
  ADD_FAILURE() << "no operation " << test::operationName(operation) << " on " << fileName
                << " number " << occurrence;
  return -1;
}

// The error trap's console line for a failure code and a step label.
inline std::string trapLine(int code, int label) {
  return "Error " + std::to_string(code) + " in line number " + std::to_string(label) + " \n";
}

}  // namespace grmaint::rolloverTest
