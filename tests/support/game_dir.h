// A fresh temporary game directory with a test platform over it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/run_state.h"
#include "support/test_platform.h"

namespace grmaint {

// A step label in a failed check: its number. (GoogleTest's name for a printer.)
inline void PrintTo(Label label, std::ostream* out) {  // NOLINT(readability-identifier-naming)
  *out << labelNumber(label);
}

}  // namespace grmaint

namespace grmaint::test {

class GameDir {
 public:
  GameDir();
  ~GameDir();
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;

  const std::string& path() const { return path_; }
  TestPlatform& platform() { return *platform_; }

  void write(const std::string& name, std::string_view bytes) const;
  // Bytes at their offsets in a file of NUL bytes.
  using Pieces = std::vector<std::pair<std::uint64_t, std::string>>;
  // Makes `name` a file of `length` bytes that holds each piece's bytes at
  // its offset and holes (NUL bytes that take no room) everywhere else.
  void writeSparse(const std::string& name, std::uint64_t length, const Pieces& pieces) const;
  // The same bytes written with holes (`sparse`) or whole; false when the
  // file system kept no holes of a sparse file.
  bool writeNulBetween(const std::string& name, std::uint64_t length, const Pieces& pieces,
                       bool sparse) const;
  // The room that `name` takes on disk, in bytes.
  std::uint64_t allocatedBytes(const std::string& name) const;
  std::string read(const std::string& name) const;  // "" with a test failure when missing
  bool exists(const std::string& name) const;
  // The names in the directory, sorted.
  std::vector<std::string> names() const;
  // The same without the undo data that the program's runs keep
  // (GRMAINT.UND and the files kept beside it).
  std::vector<std::string> gameNames() const;

  // Runs the whole maintenance sequence and returns its exit status.
  int run();

  // A run state over this directory with its lookup tables built.
  RunState& state();

 private:
  std::string path_;
  std::unique_ptr<TestPlatform> platform_;
  std::unique_ptr<RunState> state_;
};

// Text lines each ended by CR LF.
std::string crlfLines(std::initializer_list<std::string_view> lines);

// The bytes of a file of `length` NUL bytes with `pieces` written into it.
std::string nulBetween(std::uint64_t length, const GameDir::Pieces& pieces);

// Repeats `text` `count` times.
std::string repeat(std::string_view text, std::size_t count);

}  // namespace grmaint::test
