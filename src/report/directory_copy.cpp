#include "report/directory_copy.h"

#include <memory>

namespace grmaint {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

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

// Copies one file; returns the reason when the source could not be read.
std::string copyOne(Platform& source, const std::vector<Platform*>& copies,
                    const std::string& name) {
  std::unique_ptr<File> in;
  try {
    in = source.openFile(name, OpenMode::readOnly);
  } catch (const RunFailure& failure) {
    return reasonFor(failure);
  }
  std::vector<std::unique_ptr<File>> outs;
  for (Platform* copy : copies) outs.push_back(copy->openFile(name, OpenMode::readWrite));
  std::string block(copyBlockSize, '\0');
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    try {
      got = in->readAt(offset, block.data(), block.size());
    } catch (const RunFailure& failure) {
      outs.clear();
      for (Platform* copy : copies) removeQuietly(*copy, name);
      return reasonFor(failure);
    }
    if (got == 0) break;
    for (const auto& out : outs) out->writeAt(offset, std::string_view(block.data(), got));
    offset += got;
  }
  for (const auto& out : outs) out->close();
  in->close();
  return {};
}

}  // namespace

bool sameFileName(const std::string& a, const std::string& b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

bool isGameDirectory(Platform& directory) {
  std::vector<DirectoryEntry> entries;
  try {
    entries = directory.listDirectory();
  } catch (const RunFailure&) {
    return false;  // missing, a plain file, or not to be listed
  }
  for (const DirectoryEntry& entry : entries) {
    for (const char* marker : gameMarkerFiles) {
      if (sameFileName(entry.name, marker, directory.namesIgnoreCase())) return true;
    }
  }
  return false;
}

CopyOutcome copyGameFiles(Platform& source, const std::vector<DirectoryEntry>& entries,
                          const std::vector<Platform*>& copies) {
  CopyOutcome outcome;
  for (const DirectoryEntry& entry : entries) {
    if (entry.type == EntryType::directory) {
      outcome.leftOut.push_back({entry.name, "directory"});
      continue;
    }
    if (entry.type == EntryType::other) {
      outcome.leftOut.push_back({entry.name, "not a regular file"});
      continue;
    }
    std::string reason = copyOne(source, copies, entry.name);
    if (reason.empty()) {
      outcome.copied.push_back(entry.name);
    } else {
      outcome.leftOut.push_back({entry.name, std::move(reason)});
    }
  }
  return outcome;
}

}  // namespace grmaint
