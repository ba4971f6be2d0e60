// The floor of taking a night back: the ranges that bench-expiry-floor's
// undo modes kept in FLOOR.UND written back into the file they name, and that
// file synced once.
//
// Usage, in a directory that an undo mode of bench-expiry-floor left:
//   bench-restore-floor ranges    one pwrite a range (ranges that touch
//                                 merged into one write)
//   bench-restore-floor windows   the ranges of each window of about 1 MiB
//                                 patched into the window's span, read and
//                                 written with one pread and one pwrite
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "floor_support.h"

namespace {

using namespace floors;

struct Range {
  std::uint64_t offset;
  std::uint32_t length;
  const char* old;
};

// The journal's ranges; they point into `bytes`.
std::vector<Range> readJournal(std::vector<char>& bytes, std::string& name) {
  const int fd = openFile(journalName, O_RDONLY);
  bytes.resize(fileSize(fd, journalName));
  readAt(fd, bytes.data(), bytes.size(), 0, journalName);
  ::close(fd);
  constexpr std::size_t header = sizeof journalMagic + 36;
  if (bytes.size() < header + 1 || std::memcmp(bytes.data(), journalMagic, sizeof journalMagic)) {
    std::fprintf(stderr, "floor: %s is no floor journal\n", journalName);
    std::exit(1);
  }
  std::size_t at = header;
  const auto nameLength = static_cast<unsigned char>(bytes[at++]);
  name.assign(bytes.data() + at, nameLength);
  at += nameLength;
  std::vector<Range> ranges;
  while (at + 12 <= bytes.size()) {
    Range range{};
    std::memcpy(&range.offset, bytes.data() + at, 8);
    std::memcpy(&range.length, bytes.data() + at + 8, 4);
    at += 12;
    if (range.length > bytes.size() - at) break;  // a torn tail: what was whole is kept
    range.old = bytes.data() + at;
    at += range.length;
    ranges.push_back(range);
  }
  return ranges;
}

void writeRanges(int fd, const std::vector<Range>& ranges, const std::string& name) {
  std::string merged;
  std::uint64_t start = 0;
  for (const Range& range : ranges) {
    if (!merged.empty() && range.offset != start + merged.size()) {
      writeAt(fd, merged.data(), merged.size(), start, name);
      merged.clear();
    }
    if (merged.empty()) start = range.offset;
    merged.append(range.old, range.length);
  }
  if (!merged.empty()) writeAt(fd, merged.data(), merged.size(), start, name);
}

void writeWindows(int fd, const std::vector<Range>& ranges, const std::string& name) {
  constexpr std::uint64_t window = std::uint64_t{1} << 20;
  std::vector<char> span;
  for (std::size_t first = 0; first < ranges.size();) {
    const std::uint64_t start = ranges[first].offset;
    std::size_t last = first;
    std::uint64_t end = start + ranges[first].length;
    while (last + 1 < ranges.size() && ranges[last + 1].offset >= start &&
           ranges[last + 1].offset + ranges[last + 1].length <= start + window) {
      ++last;
      end = std::max(end, ranges[last].offset + ranges[last].length);
    }
    span.resize(static_cast<std::size_t>(end - start));
    readAt(fd, span.data(), span.size(), start, name);
    for (std::size_t k = first; k <= last; ++k) {
      std::memcpy(span.data() + (ranges[k].offset - start), ranges[k].old, ranges[k].length);
    }
    writeAt(fd, span.data(), span.size(), start, name);
    first = last + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode != "ranges" && mode != "windows") {
    std::fprintf(stderr, "usage: bench-restore-floor ranges | windows\n");
    return 2;
  }
  std::vector<char> bytes;
  std::string name;
  const std::vector<Range> ranges = readJournal(bytes, name);
  const int fd = openFile(name, O_RDWR);
  if (mode == "ranges")
    writeRanges(fd, ranges, name);
  else
    writeWindows(fd, ranges, name);
  syncFile(fd, name);
  ::close(fd);
  return 0;
}
