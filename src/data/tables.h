// The in-memory team and who tables, filled from TEAM.GRD and WHO.GRD.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "data/file_channel.h"
#include "text/text_helpers.h"

namespace grmaint {

inline constexpr std::size_t teamCapacity = 12;
inline constexpr std::size_t playerCapacity = 48;

struct TeamEntry {
  std::string text1;                     // team field 1, trailing blanks removed
  std::string text2;                     // team field 2, trailing blanks removed
  std::string members;                   // team field 3 unchanged, all 12 characters
  std::array<Number, 5> memberValues{};  // 1 to 4, one per member slot
};

struct WhoEntry {
  std::string location;  // field 1 unchanged
  std::string field2;    // trimmed
  std::string field3;    // trimmed
  Number field4 = 0;
  Number field5 = 0;
  Number field6 = 0;
  std::string field7;  // trimmed
  std::string field8;  // unchanged
  std::string field9;  // unchanged
  Number field10 = 0;
  Number field11 = 0;
};

// A table indexed from 1; entry 0 is not used. Access outside 1 to Capacity
// is a failure ("number or index out of range"), never a write past the end.
template <typename Entry, std::size_t Capacity>
class IndexedTable {
 public:
  static constexpr std::size_t capacity = Capacity;

  Entry& operator[](RecordNumber index) { return entries_[checked(index)]; }
  const Entry& operator[](RecordNumber index) const { return entries_[checked(index)]; }

 private:
  static std::size_t checked(RecordNumber index);
  std::array<Entry, Capacity + 1> entries_{};
};

using TeamTable = IndexedTable<TeamEntry, teamCapacity>;
using WhoTable = IndexedTable<WhoEntry, playerCapacity>;

}  // namespace grmaint

#include "platform/failure.h"

namespace grmaint {

template <typename Entry, std::size_t Capacity>
std::size_t IndexedTable<Entry, Capacity>::checked(RecordNumber index) {
  if (index < 1 || static_cast<std::size_t>(index) > Capacity) {
    failOutOfRange("table index " + std::to_string(index) + " outside 1 to " +
                   std::to_string(Capacity));
  }
  return static_cast<std::size_t>(index);
}

}  // namespace grmaint
