// The record kit and small helpers shared by the player maintenance tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/game_dir.h"
#include "support/records.h"

namespace grmaint::playersTest {

using test::blanks;
using test::gabRec;
using test::GameDir;
using test::nul;
using test::Operation;
using test::playerRec;
using test::record;
using test::records;
using test::repeat;
using test::stateRec;
using test::teamRec;
using test::whoRec;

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
