// The end record's checksums, from what the run has seen of the files, so
// that they need no read, or only of the bytes the run did not see. Seen
// whole: a file written into a new temporary file from its start on, in
// order, and renamed to its name; a file read from its start to its end, in
// order; a file removed. Whatever else may change a file (an opening for
// writing, a rename over it or away from it) forgets it. Seen from its start
// up to a length: a file the run opened for writing, summed from the windows
// it read, of which only the rest is read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "undo/fast_hash.h"
#include "undo/undo_journal.h"

namespace grmaint {

// The checksum of a file's first `length` bytes.
struct PrefixSum {
  FastHash hash;
  std::uint64_t length = 0;
};

class WholeSums {
 public:
  // `file`, just made new and empty as `tempName`, with its writes summed.
  std::unique_ptr<File> watchWrites(const std::string& tempName,
                                    std::unique_ptr<File> file) noexcept;
  // `file`, opened for reading as `name`, with its reads summed.
  std::unique_ptr<File> watchReads(const std::string& name, std::unique_ptr<File> file) noexcept;
  // A rename that passed: what `from` held is `to`'s now.
  void renamed(const std::string& from, const std::string& to) noexcept;
  // A removal that passed.
  void removed(const std::string& name) noexcept;
  void forget(const std::string& name) noexcept;
  // The end record's entry for `name` when it is known whole, else nothing.
  std::optional<FileSum> find(const std::string& name) const;
  // The end record's entry for `name`: known whole; or from `prefix`, the
  // sum of its first bytes, when it is given, with only the bytes after
  // them read (none when they are the `length` the file is known to have);
  // or read whole.
  FileSum endSum(Platform& platform, const std::string& name, const PrefixSum* prefix,
                 std::optional<std::uint64_t> length) const;

  // The bytes seen so far from the file's start on, and for a file read, its
  // length when it was opened: the sum is whole once they are all seen.
  struct Seen : PrefixSum {
    bool inOrder = true;
    std::optional<std::uint64_t> size;
    bool absent = false;
  };

 private:
  std::unique_ptr<File> watch(const std::string& name, std::unique_ptr<File> file,
                              std::optional<std::uint64_t> size) noexcept;

  // By the name each file has now. A file renamed is still summed by the
  // writes through it.
  std::map<std::string, std::shared_ptr<Seen>> files_;
};

}  // namespace grmaint
