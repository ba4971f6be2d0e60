// A fast 64-bit checksum of a file's bytes, for telling whether a game file
// is still what a run left: any change of any byte changes it with all but
// negligible chance. It is no defence against someone who forges a file on
// purpose (who may as well forge the undo data); it finds edits and play.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace grmaint {

// Fed in pieces of any size; the same bytes give the same value however
// they are cut.
class FastHash {
 public:
  FastHash();
  void add(std::string_view bytes);
  std::uint64_t value() const;

 private:
  void addStripe(const unsigned char* stripe);

  std::array<std::uint64_t, 4> lanes_{};
  std::array<unsigned char, 32> pending_{};
  std::size_t pendingLength_ = 0;
  std::uint64_t total_ = 0;
};

std::uint64_t fastHash(std::string_view bytes);

}  // namespace grmaint
