// Turns an input into a whole game directory, an error log and a date, and
// runs the check on it in both forms: it must end with 0 (and say nothing),
// 2 or 4 (and say something), 1 or 3 (a check not made, said on standard
// error), give the same status and JSON of plain ASCII, and leave the
// directory as it was.
#include <cstdint>
#include <cstdlib>

#include "fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grmaint;
  const fuzzing::FuzzDirectory& dir = fuzzing::fuzzDirectory();
  FuzzedDataProvider input(data, size);
  const std::string date = fuzzing::writeFuzzedGame(input, dir);
  const auto before = fuzzing::imageOf(dir.path());
  const ReportSystem system = fuzzing::fuzzReportSystem(true);
  const ReportOutput text = runReport({"--check", "--date", date, dir.path()}, system);
  switch (text.status) {
    case 0:
      if (!text.out.empty()) std::abort();
      break;
    case 2:
    case 4:
      if (text.out.empty()) std::abort();
      break;
    case 1:
    case 3:
      if (text.err.empty()) std::abort();
      break;
    default:
      std::abort();
  }
  const ReportOutput json = runReport({"--check", "--json", "--date", date, dir.path()}, system);
  if (json.status != text.status || !fuzzing::plainAscii(json.out)) std::abort();
  if (fuzzing::imageOf(dir.path()) != before) std::abort();
  return 0;
}
