// Holds the day count's reading of a date text digit by digit against
// numericValue's reading of the same parts, for any text, and the run's
// counting (today taken once, the last count remembered) against the pure
// count. The first three bytes give today; the rest is date texts, each
// preceded by a byte that gives its length (0 to 15).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/run_state.h"
#include "fuzz_directory.h"
#include "players/day_count.h"
#include "support/test_platform.h"
#include "text/lookup_tables.h"

namespace {

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grmaint;
  if (size < 3) return 0;
  const fuzzing::FuzzDirectory& dir = fuzzing::fuzzDirectory();
  test::TestPlatform platform(dir.path());
  platform.setDate(data[0] % 12 + 1, data[1] % 31 + 1, 1990 + data[2] % 20);
  RunState run(platform);
  buildTables(run.tables);
  const TodayParts today = todayPartsOf(platform.now());
  const char* const text = reinterpret_cast<const char*>(data);
  for (std::size_t at = 3; at < size;) {
    const std::size_t length = std::min<std::size_t>(data[at] % 16, size - at - 1);
    const std::string_view date(text + at + 1, length);
    at += 1 + length;
    const DateNumbers fast = dateNumbers(date);
    const DateNumbers general = dateNumbersByValue(date);
    if (!same(fast.month, general.month) || !same(fast.day, general.day) ||
        !same(fast.year, general.year)) {
      std::abort();
    }
    const DayCount pure = dayCount(date, today, run.tables.monthDays);
    const DayCount counted = daysSince(run, date);
    if (!same(pure.elapsedDays, counted.elapsedDays) || !same(pure.dateMonth, counted.dateMonth)) {
      std::abort();
    }
  }
  return 0;
}
