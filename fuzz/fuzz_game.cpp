/*
 * Turns fuzzer input into a game directory with a report date, and builds the report system that
 * reads it over the test platform.
 */
#include "fuzz_game.h"

#include <cstdio>

#include "data/game_files.h"
#include "platform/real_platform.h"
#include "support/test_platform.h"

namespace grmaint::fuzzing {

std::string writeFuzzedGame(FuzzedDataProvider& input, const FuzzDirectory& dir) {
  dir.clear();
  char date[16];
  // Days stop at 28, so each month has the day whatever the year.
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", input.ConsumeIntegralInRange(1, 12),
                input.ConsumeIntegralInRange(1, 28), input.ConsumeIntegralInRange(1989, 1993));
  for (const std::string_view name : gameFileNames) {
    if (name == dayMarkerName) continue;
    if (input.ConsumeBool()) dir.write(std::string(name), input.ConsumeRandomLengthString(4096));
  }
  // Skipped in the loop and written here, so the day marker exists for every input, with at most
  // 32 bytes.
  dir.write(std::string(dayMarkerName), input.ConsumeRandomLengthString(32));
  return date;
}

ReportSystem fuzzReportSystem(bool access) {
  ReportSystem system;
  system.platformFor = [](const std::string& directory) -> std::unique_ptr<Platform> {
    return std::make_unique<test::TestPlatform>(directory);
  };
  if (access) {
    system.accessFacts = gatherAccessFacts;
    system.currentUser = effectiveUser;
    system.userNamed = userNamed;
  }
  return system;
}

}  // namespace grmaint::fuzzing
