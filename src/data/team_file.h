// TEAM.GRD: one 84-byte record per team; the team number is the record number.
#pragma once

#include <array>
#include <string_view>

#include "data/record_layout.h"
#include "text/text_helpers.h"

namespace grmaint {

struct RunState;

namespace teamRecord {
inline constexpr std::string_view fileName = "TEAM.GRD";
inline constexpr std::size_t recordLength = 84;
inline constexpr std::size_t text1Width = 24;
inline constexpr std::size_t text2Width = 12;
// Four member slots of two characters in characters 1 to 8; 9 to 12 unread.
inline constexpr std::size_t membersWidth = 12;
inline constexpr std::size_t memberValueWidth = 9;  // fields 4 to 7 `memberValues`
inline constexpr std::array<std::size_t, 7> widths{
    text1Width,       text2Width,       membersWidth,    memberValueWidth,
    memberValueWidth, memberValueWidth, memberValueWidth};
static_assert(sumOfWidths(widths) == recordLength);
inline constexpr std::size_t text1Field = 1;
inline constexpr std::size_t text2Field = 2;
inline constexpr std::size_t membersField = 3;
inline constexpr std::size_t firstMemberValueField = 4;
inline constexpr std::size_t memberSlots = 4;
// The members text of a team without players: every slot "00".
inline constexpr std::string_view noMembers = "00000000";
static_assert(noMembers.size() == 2 * memberSlots);
}  // namespace teamRecord

// The player number in member slot k (1 to memberSlots) of a team's members
// text: characters 2k-1 and 2k, as numericValue reads them (0 for a free slot).
Number memberSlotValue(std::string_view members, std::size_t slot);

// Opens TEAM.GRD on the channel and sets teamCount.
void openTeamFile(RunState& run);

}  // namespace grmaint
