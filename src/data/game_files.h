// The game directory: the names of the game's files, each defined here once
// (the record files' names stand with their layouts, in player_file.h,
// state_file.h, team_file.h, who_file.h and gab_file.h; these are the text
// files), the list of them all, the temporary files of those written whole,
// the undo data's files and the history, and whether a directory holds a
// game. The lock files' names stand with the lock, in platform/platform.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/gab_file.h"
#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "platform/ascii_case.h"
#include "platform/platform.h"

namespace grmaint {

inline constexpr std::string_view dayMarkerName = "DATE.GRD";
inline constexpr std::string_view rosterFileName = "SHIPS.GRD";
inline constexpr std::string_view configFileName = "GRMAINT.CFG";
inline constexpr std::string_view announcementFileName = "HELLO.TXT";
inline constexpr std::string_view errorLogName = "GRMAINT.ERR";

// Every file of a game, the record files included: a directory that holds
// none of them is no game.
inline constexpr std::array<std::string_view, 10> gameFileNames{
    dayMarkerName,        rosterFileName,      playerRecord::fileName, stateRecord::fileName,
    teamRecord::fileName, whoRecord::fileName, gabRecord::fileName,    configFileName,
    announcementFileName, errorLogName};

// Whether two file names name the same file on a file system that matches
// names with or without regard to case (the letters of the game's names are
// ASCII, so only those are matched without it).
inline bool sameFileName(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  const auto folded = [ignoreCase](char c) { return ignoreCase ? asciiUpper(c) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (folded(a[i]) != folded(b[i])) return false;
  }
  return true;
}

// The files written whole through a temporary file beside them (written,
// flushed and renamed over the file), whose name is the file's and ".TMP".
inline constexpr std::array<std::string_view, 4> wholeWrittenFileNames{
    dayMarkerName, rosterFileName, configFileName, announcementFileName};
inline constexpr std::string_view temporarySuffix = ".TMP";
// The temporary file that a whole write of `name` goes through.
std::string replacementName(const std::string& name);

namespace fileNames {
// The text of the temporary files' names, made from the names of the files
// written whole.
inline constexpr std::size_t longestTemporaryName = 16;
struct TemporaryNameText {
  std::array<std::array<char, longestTemporaryName>, wholeWrittenFileNames.size()> text{};
  std::array<std::size_t, wholeWrittenFileNames.size()> length{};
};
inline constexpr TemporaryNameText temporaryNameText = [] {
  TemporaryNameText made;
  for (std::size_t i = 0; i < wholeWrittenFileNames.size(); ++i) {
    std::size_t at = 0;
    for (const char c : wholeWrittenFileNames[i]) made.text[i].at(at++) = c;
    for (const char c : temporarySuffix) made.text[i].at(at++) = c;
    made.length[i] = at;
  }
  return made;
}();
}  // namespace fileNames

// The temporary files of the files written whole, in their order.
inline constexpr std::array<std::string_view, wholeWrittenFileNames.size()> temporaryFileNames =
    [] {
      std::array<std::string_view, wholeWrittenFileNames.size()> names;
      for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = std::string_view(fileNames::temporaryNameText.text[i].data(),
                                    fileNames::temporaryNameText.length[i]);
      return names;
    }();

// The undo data's files and the history of the nights: the night's journal,
// the files it keeps of those the night deletes, and the history log.
inline constexpr std::string_view undoJournalName = "GRMAINT.UND";
inline constexpr std::string_view historyLogName = "GRMAINT.LOG";

// "GRMAINT.UND.N": where the N-th file that a night deletes is kept.
std::string keptFileName(std::uint64_t number);
// Whether `name` is one of those.
bool isKeptFileName(std::string_view name);
// Whether the undo data covers `name`: a plain name in the game directory
// that a night may change, one of the game's files (but its error log) or
// any name that the wipe's *.GRD matches; never a log, the lock, a
// temporary file nor the undo data's own.
bool isCoveredName(std::string_view name);
// Whether `name` is one that the wipe's *.GRD matches, ".GRD" itself too.
bool isGrdName(std::string_view name, bool ignoreCase);

// What stands under `name` in the platform's directory, looked up rather
// than listed: nothing where the system knows no such name; a regular file
// also where opening it is refused; `other` for anything else. Throws the
// RunFailure of the directory itself (missing, no directory, not to be
// entered).
std::optional<EntryType> lookedUpEntry(Platform& directory, const std::string& name);

// Whether the platform's directory holds an entry of the name of a game
// file, by name as its file system compares names. A directory that cannot
// be listed is asked name by name; one that is missing or no directory holds
// none. Any other failure to read it (an I/O error) is thrown.
bool holdsGameFiles(Platform& directory);
// The game's file names as messages list them: "DATE.GRD, SHIPS.GRD, ...".
std::string gameFileNamesText();

}  // namespace grmaint
