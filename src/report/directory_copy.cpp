#include "report/directory_copy.h"

#include <algorithm>
#include <memory>

#include "data/game_files.h"

namespace grmaint {
namespace {

std::string reasonFor(const RunFailure& failure) {
  return failure.code() == FailureCode::notAFile ? "not a regular file" : "unreadable";
}

void removeQuietly(Platform& platform, const std::string& name) {
  try {
    platform.removeFile(name);
  } catch (const RunFailure&) {
    // Never made, or already gone.
  }
}

bool oneOf(const std::string& name, const auto& names, bool ignoreCase) {
  for (const auto& known : names) {
    if (sameFileName(name, std::string(known), ignoreCase)) return true;
  }
  return false;
}

// The files copied empty: the temporary files of the whole-file writes, which
// a run removes, and the error log, which a run only appends to: the report
// reads the log's tail in the game directory itself, so a log of any length
// costs the copies nothing.
bool placeholderFile(const std::string& name, bool ignoreCase) {
  return oneOf(name, temporaryFileNames, ignoreCase) ||
         sameFileName(name, std::string(errorLogName), ignoreCase);
}

bool endsWithGrd(const std::string& name, bool ignoreCase) {
  constexpr std::size_t suffixLength = 4;
  return name.size() > suffixLength &&
         sameFileName(name.substr(name.size() - suffixLength), ".GRD", ignoreCase);
}

bool allZero(const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] != '\0') return false;
  }
  return true;
}

// Makes an empty file of `name` in each copy: the maintenance only removes it.
void placeEmpty(const std::vector<Platform*>& copies, const std::string& name) {
  for (Platform* copy : copies) copy->openFile(name, OpenMode::readWrite)->close();
}

// Copies one file; returns the reason when the source could not be read.
// The holes of a sparse file, and blocks of NUL bytes that pass through the
// program, are left as holes in the copy, so that a sparse file takes no more
// room in the copy than in the game.
std::string copyOne(Platform& source, const std::vector<Platform*>& copies,
                    const std::string& name) {
  std::unique_ptr<File> in;
  std::uint64_t length = 0;
  try {
    in = source.openFile(name, OpenMode::readOnly);
    // What the file holds when it is opened: a file that keeps growing
    // (another process writing, a hostile one) never keeps the copy going.
    length = in->size();
  } catch (const RunFailure& failure) {
    return reasonFor(failure);
  }
  std::vector<std::unique_ptr<File>> outs;
  for (Platform* copy : copies) outs.push_back(copy->openFile(name, OpenMode::readWrite));
  // Within the system where it can (its holes stay holes); the rest, and
  // everything where it cannot, a block at a time.
  std::uint64_t offset = length;
  for (const auto& out : outs)
    offset = std::min(offset, length > 0 ? out->copyFrom(*in, 0, length) : 0);
  std::string block(copyBlockSize, '\0');
  while (offset < length) {
    std::size_t got = 0;
    try {
      got = in->readAt(
          offset, block.data(),
          static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length - offset)));
    } catch (const RunFailure& failure) {
      outs.clear();
      for (Platform* copy : copies) removeQuietly(*copy, name);
      return reasonFor(failure);
    }
    if (got == 0) break;
    if (!allZero(block.data(), got)) {
      for (const auto& out : outs) out->writeAt(offset, std::string_view(block.data(), got));
    }
    offset += got;
  }
  for (const auto& out : outs) {
    if (out->size() != offset) out->truncate(offset);
    out->close();
  }
  in->close();
  return {};
}

}  // namespace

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

CopyOutcome copyGameFiles(Platform& source, const std::vector<DirectoryEntry>& entries,
                          const std::vector<Platform*>& copies) {
  CopyOutcome outcome;
  const bool ignoreCase = source.namesIgnoreCase();
  for (const DirectoryEntry& entry : entries) {
    // Only the game's own files: nothing else of the directory is read.
    // The content of the files the maintenance reads or writes.
    const bool content = oneOf(entry.name, gameFileNames, ignoreCase) &&
                         !sameFileName(entry.name, std::string(errorLogName), ignoreCase);
    if (!content && !placeholderFile(entry.name, ignoreCase) &&
        !endsWithGrd(entry.name, ignoreCase)) {
      continue;
    }
    if (entry.type == EntryType::directory) {
      outcome.leftOut.push_back({entry.name, "directory"});
      continue;
    }
    if (entry.type == EntryType::other) {
      outcome.leftOut.push_back({entry.name, "not a regular file"});
      continue;
    }
    if (!content) {
      placeEmpty(copies, entry.name);
      continue;
    }
    std::string reason = copyOne(source, copies, entry.name);
    if (!reason.empty()) outcome.leftOut.push_back({entry.name, std::move(reason)});
  }
  return outcome;
}

}  // namespace grmaint
