/*
 * Keeps the last read window true to the file: a write inside it is patched in, one across its
 * edge empties it, one clear of it changes nothing.
 */
#include "data/last_read.h"

namespace grmaint {

void LastRead::read(std::uint64_t offset, std::string_view bytes) noexcept {
  bytes_.clear();
  if (bytes.size() > longest) return;
  try {
    bytes_.assign(bytes);
    offset_ = offset;
  } catch (const std::exception&) {
    bytes_.clear();
  }
}

void LastRead::wrote(std::uint64_t offset, std::string_view data) {
  // Each subtraction follows the test that keeps it from wrapping.
  if (offset >= offset_ && offset - offset_ <= bytes_.size() &&
      data.size() <= bytes_.size() - (offset - offset_)) {
    bytes_.replace(static_cast<std::size_t>(offset - offset_), data.size(), data);
  } else if (offset < end() && offset + data.size() > offset_) {
    bytes_.clear();
  }
}

}  // namespace grmaint
