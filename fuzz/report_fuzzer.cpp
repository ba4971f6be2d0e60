// Turns an input into a whole game directory and a date, and makes both forms
// of the report on it: each must be made, fit 80 columns (text) or hold no
// byte that JSON leaves unescaped, and leave the directory as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fuzz_directory.h"
#include "platform/real_platform.h"
#include "report/report_program.h"
#include "support/test_platform.h"

namespace {

bool fitsEightyColumns(const std::string& text) {
  std::size_t column = 0;
  for (const char c : text) {
    column = c == '\n' ? 0 : column + 1;
    if (column > 80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grmaint;
  const fuzzing::FuzzDirectory& dir = fuzzing::fuzzDirectory();
  dir.clear();
  FuzzedDataProvider input(data, size);
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", input.ConsumeIntegralInRange(1, 12),
                input.ConsumeIntegralInRange(1, 28), input.ConsumeIntegralInRange(1989, 1993));
  const char* const names[] = {"SAILORS.GRD", "GREEF.GRD", "TEAM.GRD", "WHO.GRD",  "GAB.GRD",
                               "GRMAINT.CFG", "HELLO.TXT", "DATE.GRD", "SHIPS.GRD"};
  for (const char* name : names) {
    if (input.ConsumeBool()) dir.write(name, input.ConsumeRandomLengthString(4096));
  }
  dir.write("DATE.GRD", input.ConsumeRandomLengthString(32));
  const auto before = fuzzing::imageOf(dir.path());
  ReportSystem system;
  system.platformFor = [](const std::string& directory) -> std::unique_ptr<Platform> {
    return std::make_unique<test::TestPlatform>(directory);
  };
  system.makePrivateDirectory = makePrivateDirectory;
  const ReportOutput text = runReport({"--date", date, dir.path()}, system);
  if (text.status != 0 || !fitsEightyColumns(text.out)) std::abort();
  const ReportOutput json = runReport({"--json", "--date", date, dir.path()}, system);
  if (json.status != 0 || !fuzzing::plainAscii(json.out)) std::abort();
  if (fuzzing::imageOf(dir.path()) != before) std::abort();
  return 0;
}
