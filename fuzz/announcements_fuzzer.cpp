// Updates an announcement file of any content for a rollover date.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "data/run_state.h"
#include "fuzz_directory.h"
#include "rollover/announcements.h"
#include "support/test_platform.h"
#include "text/lookup_tables.h"
#include "text/text_helpers.h"

// Feeds the update arbitrary file bytes and the first day of a fuzzed month, and judges only that
// it returns with nothing left open, not what it writes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grmaint;
  const fuzzing::FuzzDirectory& dir = fuzzing::fuzzDirectory();
  dir.clear();
  FuzzedDataProvider input(data, size);
  const int month = input.ConsumeIntegralInRange(1, 12);
  const int year = input.ConsumeIntegralInRange(1990, 2100);
  // Takes all the bytes left, so the month and year must be drawn before it.
  dir.write("HELLO.TXT", input.ConsumeRemainingBytesAsString());
  test::TestPlatform platform(dir.path());
  RunState run(platform);
  buildTables(run.tables);
  run.rolloverDate = twoDigitText(month) + "-01-" + numberText(year);
  updateAnnouncements(run);
  // Aborting is how libFuzzer learns of a failure and keeps the input.
  if (run.channel.isOpen() || platform.openFiles() != 0) std::abort();
  return 0;
}
