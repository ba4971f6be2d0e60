// Record builders and small helpers shared by the player maintenance tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/gab_file.h"
#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "support/game_dir.h"

namespace grmaint::playersTest {

using test::GameDir;
using test::Operation;
using test::record;
using test::repeat;

inline std::string playerRec(std::string_view name, std::string_view lastDate,
                             std::string_view second = "Second text") {
  return record(playerRecord::widths, {name, second, lastDate});
}

// A state record whose every game value is set, so that a test can tell
// which fields a step changed.
inline std::string stateRec(std::string_view location, std::string_view teamFlag = "0",
                            std::string_view heldSince = "", std::string_view teamNumber = "",
                            std::string_view last = "9") {
  return record(stateRecord::widths,
                {location, "2",       "123456789", "ABCD",     "1000", "150", "06-01-1991",
                 teamFlag, heldSince, "7",         teamNumber, "1",    "99",  "03-01-1991",
                 "12",     "3",       "WXYZ",      "4",        "5",    last});
}

inline std::string whoRec(std::string_view location, std::string_view name = "Sailor") {
  return record(whoRecord::widths, {location, name, "Sloop", "1", "22", "333", "Harbour", "ABCD",
                                    "04-01-1991", "10", "12345"});
}

inline std::string teamRec(std::string_view text1, std::string_view text2, std::string_view members,
                           std::string_view v1 = "", std::string_view v2 = "",
                           std::string_view v3 = "", std::string_view v4 = "") {
  return record(teamRecord::widths, {text1, text2, members, v1, v2, v3, v4});
}

inline std::string gabRec(std::string_view code, std::string_view date) {
  return record(gabRecord::widths,
                {code, "C", "DE", "FG", "First line", "Second line", "Third line", date});
}

inline std::string nul(std::size_t count) { return std::string(count, '\0'); }
inline std::string blanks(std::size_t count) { return std::string(count, ' '); }

// Joins records into one file image.
inline std::string records(std::initializer_list<std::string> parts) {
  std::string result;
  for (const std::string& part : parts) result += part;
  return result;
}

// The names of the files written, in the order of their writes.
inline std::vector<std::string> writes(const test::TestPlatform& platform) {
  std::vector<std::string> names;
  for (const auto& op : platform.operations()) {
    if (op.operation == Operation::write) names.push_back(op.fileName);
  }
  return names;
}

// Whether any operation of the given kind touched `fileName`.
inline bool touched(const test::TestPlatform& platform, Operation operation,
                    std::string_view fileName) {
  for (const auto& op : platform.operations()) {
    if (op.operation == operation && op.fileName == fileName) return true;
  }
  return false;
}

}  // namespace grmaint::playersTest
