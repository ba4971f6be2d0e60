// The bytes of a file's last read window, as the file holds them now. A
// record channel writes inside the window it has just read, so what a write
// changes is told from them without reading the bytes again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/file_channel.h"

namespace grmaint {

class LastRead {
 public:
  // A read longer than a record channel's window keeps nothing.
  static constexpr std::size_t longest = FileChannel::readAheadSize;

  // The bytes of a read from `offset`, in place of those kept before; when
  // they cannot be kept, none are (they are read again when needed).
  void read(std::uint64_t offset, std::string_view bytes) noexcept;
  // A write passed: the bytes kept that it covers are now `data` when it
  // lies within them, and none are kept when it runs over their edge.
  void wrote(std::uint64_t offset, std::string_view data);
  // The file's bytes are no longer known (a cut, a failed write, a rename).
  void forget() noexcept { bytes_.clear(); }
  // Forgets them and gives their memory back (the file is closed).
  void release() noexcept { bytes_ = std::string(); }

  // Whether [start, end) lies within the bytes kept.
  bool covers(std::uint64_t start, std::uint64_t end) const {
    return start >= offset_ && end <= offset_ + bytes_.size();
  }
  std::uint64_t offset() const { return offset_; }
  std::uint64_t end() const { return offset_ + bytes_.size(); }
  std::string_view bytes() const { return bytes_; }

 private:
  std::uint64_t offset_ = 0;
  std::string bytes_;
};

}  // namespace grmaint
