// SAILORS.GRD: one 68-byte record per player; the record number is the
// player's number in every other file.
#pragma once

#include <array>
#include <string_view>

#include "data/record_layout.h"

namespace grmaint {

struct RunState;

namespace playerRecord {
inline constexpr std::string_view fileName = "SAILORS.GRD";
inline constexpr std::size_t recordLength = 68;
inline constexpr std::size_t nameWidth = 29;        // field 1: blank or NUL for a free record
inline constexpr std::size_t secondNameWidth = 29;  // field 2
inline constexpr std::size_t lastDateWidth = 10;    // field 3 `lastDate`
inline constexpr std::array<std::size_t, 3> widths{nameWidth, secondNameWidth, lastDateWidth};
static_assert(sumOfWidths(widths) == recordLength);
inline constexpr std::size_t nameField = 1;
inline constexpr std::size_t lastDateField = 3;
}  // namespace playerRecord

// Opens SAILORS.GRD on the channel and sets playerCount.
void openPlayerFile(RunState& run);

// Whether a player's field 1 holds no player: all blanks or all NUL.
bool isFreePlayerName(std::string_view name);
// Whether the record in the buffer holds no player (field 1 all blanks or all NUL).
bool isFreePlayerRecord(const RunState& run);

}  // namespace grmaint
