/*
 * Computes a 64-bit checksum over bytes that arrive piece by piece. `add` folds full 32-byte
 * stripes into four running lanes and keeps a remainder of fewer than 32 bytes in `pending_` for
 * the next call. `value` combines lanes, total length and remainder without changing the object,
 * so it can be asked midway and more bytes added afterwards.
 */
#include "undo/fast_hash.h"

#include <bit>
#include <cstring>

namespace grmaint {
namespace {

// All five factors are odd, so multiplying by one modulo 2^64 keeps different values different.
// Changing any of them makes checksums stored earlier useless for comparison.
constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t prime5 = 0x27D4EB2F165667C5ULL;

std::uint64_t rotateLeft(std::uint64_t value, int bits) {
  // `bits` must be 1 to 63: at 0 the right shift would be by 64, which is undefined.
  return (value << bits) | (value >> (64 - bits));
}

// Little-endian on every host, so that undo data moves between machines;
// one load where the host is little-endian itself.
std::uint64_t word64(const unsigned char* bytes) {
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, bytes, sizeof value);
  } else {
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  }
  return value;
}

std::uint64_t word32(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// The mixing relies on unsigned arithmetic wrapping modulo 2^64, which the language guarantees.
std::uint64_t mixLane(std::uint64_t lane, std::uint64_t input) {
  lane += input * prime2;
  return rotateLeft(lane, 31) * prime1;
}

std::uint64_t mergeLane(std::uint64_t accumulated, std::uint64_t lane) {
  accumulated ^= mixLane(0, lane);
  return accumulated * prime1 + prime4;
}

}  // namespace

FastHash::FastHash() : lanes_{prime1 + prime2, prime2, 0, 0ULL - prime1} {}

void FastHash::addStripe(const unsigned char* stripe) {
  for (std::size_t k = 0; k < 4; ++k) lanes_[k] = mixLane(lanes_[k], word64(stripe + 8 * k));
}

void FastHash::add(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  total_ += left;
  if (pendingLength_ > 0) {
    // An unfinished stripe is topped up first. With 20 bytes pending and 50 arriving, 12 complete
    // it, the loop below takes 32 and 6 become the new remainder.
    const std::size_t taken = std::min(left, pending_.size() - pendingLength_);
    std::memcpy(pending_.data() + pendingLength_, data, taken);
    pendingLength_ += taken;
    data += taken;
    left -= taken;
    // The whole piece is stored by now; going on would set `pendingLength_` to 0 and lose it.
    if (pendingLength_ < pending_.size()) return;
    addStripe(pending_.data());
    pendingLength_ = 0;
  }
  if (left >= pending_.size()) {
    // The lanes stay in registers across the stripes of a long piece: each
    // lane's chain is then the only wait, and the four run side by side.
    std::uint64_t lane0 = lanes_[0];
    std::uint64_t lane1 = lanes_[1];
    std::uint64_t lane2 = lanes_[2];
    std::uint64_t lane3 = lanes_[3];
    for (; left >= pending_.size(); data += pending_.size(), left -= pending_.size()) {
      lane0 = mixLane(lane0, word64(data));
      lane1 = mixLane(lane1, word64(data + 8));
      lane2 = mixLane(lane2, word64(data + 16));
      lane3 = mixLane(lane3, word64(data + 24));
    }
    lanes_ = {lane0, lane1, lane2, lane3};
  }
  std::memcpy(pending_.data(), data, left);
  pendingLength_ = left;
}

std::uint64_t FastHash::value() const {
  std::uint64_t h = 0;
  // The total decides, not the remainder: after exactly 32 bytes nothing is pending, yet the lanes
  // hold data. Below 32 bytes no stripe was mixed and `lanes_[2]` is still its starting 0.
  if (total_ >= pending_.size()) {
    h = rotateLeft(lanes_[0], 1) + rotateLeft(lanes_[1], 7) + rotateLeft(lanes_[2], 12) +
        rotateLeft(lanes_[3], 18);
    for (const std::uint64_t lane : lanes_) h = mergeLane(h, lane);
  } else {
    h = lanes_[2] + prime5;
  }
  h += total_;
  const unsigned char* p = pending_.data();
  std::size_t left = pendingLength_;
  // The remainder goes in falling sizes: 15 bytes are taken as one group of 8, one of 4 and three
  // single bytes.
  for (; left >= 8; p += 8, left -= 8)
    h = rotateLeft(h ^ mixLane(0, word64(p)), 27) * prime1 + prime4;
  if (left >= 4) {
    h = rotateLeft(h ^ (word32(p) * prime1), 23) * prime2 + prime3;
    p += 4;
    left -= 4;
  }
  for (; left > 0; ++p, --left) h = rotateLeft(h ^ (*p * prime5), 11) * prime1;
  // Multiplication carries differences only towards higher bits; these shifts bring them back
  // down, so that the low bits depend on the whole input too.
  h ^= h >> 33;
  h *= prime2;
  h ^= h >> 29;
  h *= prime3;
  h ^= h >> 32;
  return h;
}

std::uint64_t fastHash(std::string_view bytes) {
  FastHash hash;
  hash.add(bytes);
  return hash.value();
}

}  // namespace grmaint
