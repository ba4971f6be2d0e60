/*
 * Reads files whole, in part or only for their length, so that the undo data can record and check
 * them. Each function opens a file read-only and turns chosen open failures into a result, while
 * other failures reach the caller. Which failures are absorbed differs from function to function,
 * so a caller has to know the one it uses.
 */
#include "undo/undo_files.h"

#include <algorithm>
#include <memory>

#include "data/file_channel.h"
#include "data/game_files.h"
#include "undo/fast_hash.h"

namespace grmaint {

FileSum sumOf(Platform& platform, const std::string& name) {
  return sumOf(platform, name, FastHash(), 0);
}

FileSum sumOf(Platform& platform, const std::string& name, const FastHash& summed,
              std::uint64_t summedLength) {
  FileSum sum;
  sum.name = name;
  std::unique_ptr<File> file;
  try {
    file = platform.openFile(name, OpenMode::readOnly);
  } catch (const RunFailure& failure) {
    // A missing file is a valid result: the sum carries just the name, with its other fields as
    // constructed.
    if (failure.code() == FailureCode::notFound) return sum;
    if (failure.code() != FailureCode::notAFile) throw;
    sum.kind = FileSum::other;
    return sum;
  }
  sum.kind = FileSum::regular;
  sum.size = file->size();
  FastHash hash;
  std::uint64_t offset = 0;
  // The given hash is used only if the file still reaches that far. With 1000 bytes summed, a file
  // of 1500 is read from 1000 on, one of 1000 is not read at all, and one of 800 is hashed anew
  // from 0.
  if (summedLength <= sum.size) {
    hash = summed;
    offset = summedLength;
  }
  if (offset < sum.size) {
    // A record channel's window at a time.
    const auto block = std::make_unique_for_overwrite<char[]>(FileChannel::readAheadSize);
    for (;;) {
      const std::size_t got = file->readAt(offset, block.get(), FileChannel::readAheadSize);
      hash.add(std::string_view(block.get(), got));
      offset += got;
      // A short read marks the end, so a tail that is an exact multiple of the window takes one
      // more read, of zero bytes.
      if (got < FileChannel::readAheadSize) break;
    }
  }
  sum.hash = hash.value();
  file->close();
  return sum;
}

// Leaves the hash as constructed, so this sum must not be compared with one from sumOf.
FileSum measuredSum(Platform& platform, const std::string& name) {
  FileSum sum;
  sum.name = name;
  try {
    const std::unique_ptr<File> file = platform.openFile(name, OpenMode::readOnly);
    sum.kind = FileSum::regular;
    sum.size = file->size();
    file->close();
  } catch (const RunFailure& failure) {
    if (failure.code() != FailureCode::notFound && failure.code() != FailureCode::notAFile) throw;
    if (failure.code() == FailureCode::notAFile) sum.kind = FileSum::other;
  }
  return sum;
}

OpenedFile openAtMost(Platform& platform, const std::string& name, std::uint64_t limit) {
  OpenedFile opened;
  try {
    opened.file = platform.openFile(name, OpenMode::readOnly);
  } catch (const RunFailure& failure) {
    if (failure.code() == FailureCode::notFound || failure.code() == FailureCode::notAFile)
      return opened;
    throw;
  }
  opened.size = opened.file->size();
  // A file of exactly `limit` bytes is still accepted.
  if (opened.size > limit)
    failOutOfRange(name + " is too long to keep (" + std::to_string(opened.size) + " bytes)");
  return opened;
}

std::optional<std::string> readWhole(Platform& platform, const std::string& name,
                                     std::uint64_t limit) {
  const OpenedFile opened = openAtMost(platform, name, limit);
  if (!opened.file) return std::nullopt;
  File* const file = opened.file.get();
  const std::uint64_t size = opened.size;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // Shrinks the string to what was really read. An empty file gives an empty string, whereas a
  // missing one gives nullopt.
  bytes.resize(file->readAt(0, bytes.data(), bytes.size()));
  file->close();
  return bytes;
}

std::optional<std::uint64_t> keptLength(Platform& platform, const std::string& name) {
  try {
    std::unique_ptr<File> file = platform.openFile(name, OpenMode::readOnly);
    const std::uint64_t size = file->size();
    file->close();
    return size;
  } catch (const RunFailure& failure) {
    // Only a missing file gives nullopt; a directory of that name is a failure here, unlike in
    // openAtMost.
    if (failure.code() == FailureCode::notFound) return std::nullopt;
    throw;
  }
}

std::vector<std::string> summedNames(const std::vector<std::string>& also) {
  std::vector<std::string> names;
  const auto add = [&names](std::string_view name) {
    // The filter and the duplicate check apply to both lists, and a repeated name keeps its first
    // place, so the game's files lead in their own order.
    if (isCoveredName(name) && std::find(names.begin(), names.end(), name) == names.end())
      names.emplace_back(name);
  };
  for (const std::string_view name : gameFileNames) add(name);
  for (const std::string& name : also) add(name);
  return names;
}

}  // namespace grmaint
