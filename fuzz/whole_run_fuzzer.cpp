// Turns an input into a whole game directory and a date, and runs the whole
// maintenance sequence on it, twice (the second run is refused or goes on).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz_directory.h"
#include "run/run_sequence.h"
#include "support/test_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grmaint;
  const fuzzing::FuzzDirectory& dir = fuzzing::fuzzDirectory();
  dir.clear();
  FuzzedDataProvider input(data, size);
  const int month = input.ConsumeIntegralInRange(1, 12);
  const int day = input.ConsumeIntegralInRange(1, 31);
  const int year = input.ConsumeIntegralInRange(1989, 1993);
  const char* const names[] = {"SAILORS.GRD", "GREEF.GRD",   "TEAM.GRD",  "WHO.GRD",
                               "GAB.GRD",     "GRMAINT.CFG", "HELLO.TXT", "DATE.GRD"};
  for (const char* name : names) {
    if (input.ConsumeBool()) dir.write(name, input.ConsumeRandomLengthString(4096));
  }
  test::TestPlatform platform(dir.path());
  platform.setNow({year, month, day, 3, 4, 5});
  const int status = runMaintenance(platform);
  if (status < 0 || status > 2 || platform.openFiles() != 0) std::abort();
  test::TestPlatform again(dir.path());
  again.setNow({year, month, day, 3, 4, 6});
  const int second = runMaintenance(again);
  if (second != exitRefused && second != exitDone && second != exitFailed) std::abort();
  return 0;
}
