// WHO.GRD: one 82-byte summary record per player.
#pragma once

#include <array>
#include <string_view>

#include "data/record_layout.h"

namespace grmaint {

struct RunState;

namespace whoRecord {
inline constexpr std::string_view fileName = "WHO.GRD";
inline constexpr std::size_t recordLength = 82;
inline constexpr std::size_t locationWidth = 4;  // 1 `location`, kept equal to the state record's
inline constexpr std::array<std::size_t, 11> widths{locationWidth, 29, 9, 1, 2, 3, 9, 4, 10, 2, 9};
static_assert(sumOfWidths(widths) == recordLength);
inline constexpr std::size_t fieldsInRecord = widths.size();
inline constexpr std::size_t locationField = 1;
}  // namespace whoRecord

// Opens WHO.GRD on the channel and sets whoCount.
void openWhoFile(RunState& run);

}  // namespace grmaint
