// Copies the regular files of a game directory into private copies, through
// the platform, a block at a time, so that a file of any length takes the
// same little memory. The game directory is only listed and read.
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

struct CopyOutcome {
  std::vector<LeftOutEntry> leftOut;
};

inline constexpr std::size_t copyBlockSize = 64 * 1024;

// The entries of the game directory that the copy goes through. A directory
// that may be searched but not listed gives the game's files found by name,
// and one that may not even be searched gives none; either adds an entry
// "." to `leftOut` with its reason.
std::vector<DirectoryEntry> gameDirectoryEntries(Platform& source,
                                                 std::vector<LeftOutEntry>& leftOut);

// Copies the game's files among `entries` of `source` into each of `copies`,
// which must be empty: the content of the files the maintenance reads, and
// an empty file for the others that it would only remove (further *.GRD
// files, temporary files). Other files of the directory are not read. A game
// file that cannot be read, or that is a link or no regular file, is left
// out with its reason; a failure to write a copy is thrown.
CopyOutcome copyGameFiles(Platform& source, const std::vector<DirectoryEntry>& entries,
                          const std::vector<Platform*>& copies);

}  // namespace grmaint
