// Reads a file as text items and as lines, as the day marker, the
// configuration and the announcement file are read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/run_state.h"
#include "data/text_file.h"
#include "fuzz_directory.h"
#include "support/test_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grmaint;
  const fuzzing::FuzzDirectory& dir = fuzzing::fuzzDirectory();
  // The write truncates, so nothing of a longer earlier input stays behind this one.
  dir.write("INPUT.TXT", std::string_view(reinterpret_cast<const char*>(data), size));
  test::TestPlatform platform(dir.path());
  RunState run(platform);
  std::size_t total = 0;
  {
    TextReader reader(run.channel.openText("INPUT.TXT", OpenMode::readOnly));
    while (auto item = reader.readItem()) {
      if (item->size() > longestTextLine || item->find_first_of(",\r\n") != std::string::npos) {
        std::abort();
      }
      total += item->size();
    }
    // The channel holds one file at a time: without this close, the second openText would throw.
    run.channel.closeFile();
  }
  {
    TextReader reader(run.channel.openText("INPUT.TXT", OpenMode::readOnly));
    while (auto line = reader.readLine()) {
      if (line->size() > longestTextLine || line->find_first_of("\r\n") != std::string::npos) {
        std::abort();
      }
      total += line->size();
    }
    run.channel.closeFile();
  }
  // Each of the two passes may hand back at most the file's own bytes. A file of 10 bytes thus
  // allows a total of 20, and more means that a reader repeated or invented text.
  if (total > 2 * size) std::abort();
  return 0;
}
