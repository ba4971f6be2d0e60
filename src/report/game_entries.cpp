#include "report/game_entries.h"

#include "data/game_files.h"

namespace grmaint {

std::vector<DirectoryEntry> gameDirectoryEntries(Platform& source,
                                                 std::vector<LeftOutEntry>& leftOut) {
  try {
    return source.listDirectory();
  } catch (const RunFailure& failure) {
    if (failure.code() != FailureCode::permissionDenied) throw;
  }
  // Where the directory itself may not be searched, every name is refused
  // alike and tells nothing of what is there. A name longer than any file
  // name tells which it is: it is refused for want of search permission
  // before the system finds it too long, and no file can hold it.
  const std::string probe(300, 'G');
  try {
    source.openFile(probe, OpenMode::readOnly);
  } catch (const RunFailure& failure) {
    if (failure.file() == probe && failure.code() == FailureCode::permissionDenied) {
      leftOut.push_back({".", std::string(unenterableReason)});
      return {};
    }
  }
  leftOut.push_back({".", std::string(unlistedReason)});
  std::vector<DirectoryEntry> entries;
  try {
    for (const std::string_view fileName : gameFileNames) {
      const std::string name(fileName);
      if (const std::optional<EntryType> type = lookedUpEntry(source, name))
        entries.push_back({name, *type});
    }
  } catch (const RunFailure&) {
    // A failure of the directory itself tells of no entry.
  }
  return entries;
}

}  // namespace grmaint
