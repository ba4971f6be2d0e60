// GREEF.GRD: one 84-byte state record per player, edited through WorkFields.
#pragma once

#include <array>
#include <string_view>

#include "data/record_layout.h"

namespace grmaint {

// Lays out the fixed-length state record as a list of field widths, with names for the fields that
// other code picks out, and gives the holding cell both as two numbers and as location text.
// Compile-time checks tie these together, so a change to one form without the other stops the
// build. openStateFile passes the same layout to the channel.
struct RunState;

namespace stateRecord {
inline constexpr std::string_view fileName = "GREEF.GRD";
inline constexpr std::size_t recordLength = 84;
inline constexpr std::size_t locationWidth = 4;    // 1 `location`
inline constexpr std::size_t teamFlagWidth = 1;    // 8 `teamFlag`
inline constexpr std::size_t heldSinceWidth = 10;  // 9 `heldSince`
inline constexpr std::size_t teamNumberWidth = 2;  // 11 `teamNumber`
inline constexpr std::array<std::size_t, 20> widths{locationWidth,
                                                    1,
                                                    9,
                                                    4,
                                                    9,
                                                    3,
                                                    10,
                                                    teamFlagWidth,
                                                    heldSinceWidth,
                                                    1,
                                                    teamNumberWidth,
                                                    1,
                                                    9,
                                                    10,
                                                    2,
                                                    1,
                                                    4,
                                                    1,
                                                    1,
                                                    1};
// The twenty widths add up to 84. Widening one field means narrowing another or changing
// recordLength as well.
static_assert(sumOfWidths(widths) == recordLength);
static_assert(widths.size() == fieldCount);
// Field numbers count from 1, so field n has the width widths[n - 1]. Field 11, for instance, is
// widths[10] and, with 52 characters before it, fills characters 53 and 54.
inline constexpr std::size_t locationField = 1;
inline constexpr std::size_t teamFlagField = 8;
inline constexpr std::size_t heldSinceField = 9;
inline constexpr std::size_t teamNumberField = 11;
}  // namespace stateRecord

// The holding cell, where a held player waits: grid position 9, 10, stored as
// the location "0910" (two digits each).
inline constexpr int holdingFirst = 9;
inline constexpr int holdingSecond = 10;
inline constexpr std::string_view holdingLocation = "0910";
// Compares digit by digit: 9 / 10 and 9 % 10 give 0 and 9, then 10 / 10 and 10 % 10 give 1 and 0,
// which together spell "0910".
static_assert(holdingLocation[0] - '0' == holdingFirst / 10 &&
              holdingLocation[1] - '0' == holdingFirst % 10 &&
              holdingLocation[2] - '0' == holdingSecond / 10 &&
              holdingLocation[3] - '0' == holdingSecond % 10);

// Opens GREEF.GRD on the channel and sets stateCount.
void openStateFile(RunState& run);

}  // namespace grmaint
