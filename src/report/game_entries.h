// The entries of a game directory that the report goes through, and the game
// files it goes without, with their reasons. The game directory is only
// listed and read.
#pragma once

#include <string>
#include <vector>

#include "data/game_files.h"
#include "data/player_file.h"
#include "data/state_file.h"
#include "platform/platform.h"

namespace grmaint {

struct LeftOutEntry {
  std::string name;
  std::string reason;  // "directory", "not a regular file", "unreadable", unlistedReason
};

// The reasons of the entry "." of a game directory that may not be listed,
// and of one that may not even be searched.
inline constexpr std::string_view unlistedReason = "may not be listed";
inline constexpr std::string_view unenterableReason = "may not be entered";

// The entries of the game directory that the report goes through. A directory
// that may be searched but not listed gives the game's files found by name,
// and one that may not even be searched gives none; either adds an entry
// "." to `leftOut` with its reason.
std::vector<DirectoryEntry> gameDirectoryEntries(Platform& source,
                                                 std::vector<LeftOutEntry>& leftOut);

}  // namespace grmaint
