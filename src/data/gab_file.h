// GAB.GRD: short messages, one 233-byte record each.
#pragma once

#include <array>
#include <string_view>

#include "data/record_layout.h"

namespace grmaint {

struct RunState;

namespace gabRecord {
inline constexpr std::string_view fileName = "GAB.GRD";
inline constexpr std::size_t recordLength = 233;
inline constexpr std::size_t codeWidth = 2;   // field 1: two blanks mark a free record
inline constexpr std::size_t lineWidth = 72;  // fields 5 to 7
inline constexpr std::size_t dateWidth = 10;  // field 8
inline constexpr std::array<std::size_t, 8> widths{codeWidth, 1,         2,         2,
                                                   lineWidth, lineWidth, lineWidth, dateWidth};
static_assert(sumOfWidths(widths) == recordLength);
inline constexpr std::size_t fieldsInRecord = widths.size();
inline constexpr std::size_t codeField = 1;
inline constexpr std::size_t dateField = 8;
}  // namespace gabRecord

// Opens GAB.GRD on the channel and sets gabCount.
void openGabFile(RunState& run);

}  // namespace grmaint
