// Turns an input into a whole game directory and a date, and makes every form
// of the report on it: each must be made, fit 80 columns (text), hold no
// byte that JSON leaves unescaped, or be a well-formed page of printable
// bytes (HTML, full and public), and leave the directory as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_game.h"
#include "support/markup_check.h"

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
  FuzzedDataProvider input(data, size);
  const std::string date = fuzzing::writeFuzzedGame(input, dir);
  const auto before = fuzzing::imageOf(dir.path());
  const ReportSystem system = fuzzing::fuzzReportSystem(false);
  const ReportOutput text = runReport({"--date", date, dir.path()}, system);
  if (text.status != 0 || !fitsEightyColumns(text.out)) std::abort();
  const ReportOutput json = runReport({"--json", "--date", date, dir.path()}, system);
  if (json.status != 0 || !fuzzing::plainAscii(json.out)) std::abort();
  for (const bool publicPage : {false, true}) {
    std::vector<std::string> arguments = {"--html", "--date", date, dir.path()};
    if (publicPage) arguments.insert(arguments.begin(), "--public");
    const ReportOutput page = runReport(arguments, system);
    if (page.status != 0 || !fuzzing::plainAscii(page.out)) std::abort();
    if (!test::checkMarkup(page.out).wellFormed()) std::abort();
  }
  if (fuzzing::imageOf(dir.path()) != before) std::abort();
  return 0;
}
