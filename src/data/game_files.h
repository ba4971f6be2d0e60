// The names of the game's files, each defined here once. The record files'
// names stand with their layouts (player_file.h, state_file.h, team_file.h,
// who_file.h, gab_file.h); these are the text files and the lock.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace grmaint {

inline constexpr std::string_view dayMarkerName = "DATE.GRD";
inline constexpr std::string_view rosterFileName = "SHIPS.GRD";
inline constexpr std::string_view configFileName = "GRMAINT.CFG";
inline constexpr std::string_view announcementFileName = "HELLO.TXT";
inline constexpr std::string_view errorLogName = "GRMAINT.ERR";

// Every file of a game, the record files included: a directory that holds
// none of them is no game.
inline constexpr std::array<std::string_view, 10> gameFileNames{
    "DATE.GRD", "SHIPS.GRD", "SAILORS.GRD", "GREEF.GRD", "TEAM.GRD",
    "WHO.GRD",  "GAB.GRD",   "GRMAINT.CFG", "HELLO.TXT", "GRMAINT.ERR"};

// Whether two file names name the same file on a file system that matches
// names with or without regard to case (the letters of the game's names are
// ASCII, so only those are matched without it).
inline bool sameFileName(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  const auto folded = [ignoreCase](char c) {
    return ignoreCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (folded(a[i]) != folded(b[i])) return false;
  }
  return true;
}

// The files written whole through a temporary file beside them, and those
// temporary files (written, flushed and renamed over the file).
inline constexpr std::array<std::string_view, 4> wholeWrittenFileNames{
    dayMarkerName, rosterFileName, configFileName, announcementFileName};
inline constexpr std::array<std::string_view, 4> temporaryFileNames{
    "DATE.GRD.TMP", "SHIPS.GRD.TMP", "GRMAINT.CFG.TMP", "HELLO.TXT.TMP"};

}  // namespace grmaint
