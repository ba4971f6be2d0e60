// What the undo data reads of the game directory: a file's checksum, a file
// whole, and the list of files whose state a run's end records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "undo/fast_hash.h"
#include "undo/undo_journal.h"

namespace grmaint {

// The file as it stands, read in blocks of 1 MiB: absent, a regular file with
// its length and checksum, or something else (a link, a directory). Throws
// the RunFailure of any other failure.
FileSum sumOf(Platform& platform, const std::string& name);
// The same, for a file whose first `summedLength` bytes, as they are now,
// `summed` was fed already: only the bytes after them are read. A file that
// is shorter now is read whole.
FileSum sumOf(Platform& platform, const std::string& name, const FastHash& summed,
              std::uint64_t summedLength);

// The file's kind and length as sumOf tells them, without reading it: its
// checksum is 0, for undo data that is only measured.
FileSum measuredSum(Platform& platform, const std::string& name);

// The file opened for reading, or nothing when it is not there or no regular
// file. Throws the RunFailure of any other failure, and outOfRange past
// `limit` bytes.
struct OpenedFile {
  std::unique_ptr<File> file;
  std::uint64_t size = 0;
};
OpenedFile openAtMost(Platform& platform, const std::string& name, std::uint64_t limit);

// The whole file, or nothing when it is not there or no regular file. Throws
// the RunFailure of any other failure, and outOfRange past `limit` bytes.
std::optional<std::string> readWhole(Platform& platform, const std::string& name,
                                     std::uint64_t limit);

// A file kept beside the undo data as it stands: its length, or nothing when
// it is not there. Throws RunFailure(notAFile) for a link or a file with
// other links, and the RunFailure of any other failure.
std::optional<std::uint64_t> keptLength(Platform& platform, const std::string& name);

// The game's files that a run's end record covers, and `also` besides, each once.
std::vector<std::string> summedNames(const std::vector<std::string>& also);

}  // namespace grmaint
