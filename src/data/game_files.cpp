#include "data/game_files.h"

#include <algorithm>
#include <vector>

namespace grmaint {
namespace {

// Whether a failure to read the game directory itself tells what it holds:
// nothing for one that is missing or no directory, anything for one that may
// not be read. Any other failure leaves that unknown.
bool holdsNothingFor(const RunFailure& failure) {
  return failure.code() == FailureCode::notFound || failure.code() == FailureCode::notAFile ||
         failure.code() == FailureCode::permissionDenied;
}

}  // namespace

std::string gameFileNamesText() {
  std::string names;
  for (const std::string_view name : gameFileNames)
    names += std::string(names.empty() ? "" : ", ") + std::string(name);
  return names;
}

std::optional<EntryType> lookedUpEntry(Platform& directory, const std::string& name) {
  try {
    directory.openFile(name, OpenMode::readOnly);
    return EntryType::regularFile;
  } catch (const RunFailure& failure) {
    if (failure.file() != name) throw;
    if (failure.code() == FailureCode::notFound) return std::nullopt;
    return failure.code() == FailureCode::notAFile ? EntryType::other : EntryType::regularFile;
  }
}

bool holdsGameFiles(Platform& directory) {
  const bool ignoreCase = directory.namesIgnoreCase();
  std::vector<DirectoryEntry> entries;
  try {
    entries = directory.listDirectory();
  } catch (const RunFailure& failure) {
    // A directory that may be searched but not read (mode 0300) still
    // answers for each name. One that may not be entered may still hold a
    // game, whose run then says why it cannot work there (its lock fails
    // through the error trap); one that is missing or no directory holds
    // nothing. Any other failure (an I/O error) says nothing of what the
    // directory holds, and is the caller's to report.
    if (!holdsNothingFor(failure)) throw;
    try {
      for (const std::string_view name : gameFileNames) {
        if (lookedUpEntry(directory, std::string(name))) return true;
      }
    } catch (const RunFailure& lookUpFailure) {
      if (!holdsNothingFor(lookUpFailure)) throw;
      return lookUpFailure.code() == FailureCode::permissionDenied;
    }
    return false;
  }
  // Whatever stands under a game file's name counts: a game whose player file
  // was replaced by a directory is still a game, and fails as one.
  for (const DirectoryEntry& entry : entries) {
    for (const std::string_view name : gameFileNames) {
      if (sameFileName(entry.name, name, ignoreCase)) return true;
    }
  }
  return false;
}

std::string replacementName(const std::string& name) { return name + std::string(temporarySuffix); }

std::string keptFileName(std::uint64_t number) {
  return std::string(undoJournalName) + "." + std::to_string(number);
}

bool isKeptFileName(std::string_view name) {
  // The journal's name, a dot and a number of one to nine digits.
  const std::size_t digitsAt = undoJournalName.size() + 1;
  if (name.size() <= digitsAt || name.size() > digitsAt + 9 ||
      name.substr(0, undoJournalName.size()) != undoJournalName || name[digitsAt - 1] != '.')
    return false;
  for (const char c : name.substr(digitsAt))
    if (c < '0' || c > '9') return false;
  return true;
}

bool isCoveredName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  const auto same = [name](std::string_view other) { return sameFileName(name, other, true); };
  if (same(errorLogName)) return false;
  if (name.size() >= undoJournalName.size() &&
      sameFileName(name.substr(0, undoJournalName.size()), undoJournalName, true))
    return false;
  if (std::any_of(gameFileNames.begin(), gameFileNames.end(), same)) return true;
  return isGrdName(name, true);
}

bool isGrdName(std::string_view name, bool ignoreCase) {
  constexpr std::string_view suffix = ".GRD";
  return name.size() >= suffix.size() &&
         sameFileName(name.substr(name.size() - suffix.size()), suffix, ignoreCase);
}

}  // namespace grmaint
