// HELLO.TXT: the game's announcement text, which carries the next rollover date.
#pragma once

#include <string>
#include <string_view>

#include "data/game_files.h"

namespace grmaint {

class File;
struct RunState;

// Lines kept from the old file at most; the three new ones follow.
inline constexpr std::size_t keptAnnouncementLines = 97;

// Whether a line of HELLO.TXT announces a rollover ("Rollover" at characters
// 5 to 12, or at 6 to 13 behind a leading double quote).
bool isAnnouncementLine(std::string_view line);

// The announcement line for `dayCode` (MMDD) and the current rolloverDate.
std::string announcementLine(RunState& run, std::string_view dayCode);

// The lines of HELLO.TXT in `file` that are no announcement lines, counted
// as a rollover reads them, and no further than `atMost`.
std::size_t textLinesOf(File& file, std::size_t atMost);

// Drops the old announcement lines, keeps the others as they were and appends
// three for the new rolloverDate. A missing file is written with the three
// lines alone; a file that cannot be read whole is left as it is. Never fails.
void updateAnnouncements(RunState& run);

}  // namespace grmaint
