#include "undo/players_back.h"

#include <algorithm>
#include <exception>

#include "data/player_file.h"

namespace grmaint {
namespace {

constexpr std::uint64_t recordLength = playerRecord::recordLength;
constexpr std::size_t nameWidth = playerRecord::nameWidth;
const std::string playerFileName(playerRecord::fileName);

// The bytes of `name`; "" and `missing` when there is no such file.
std::string readAll(Platform& platform, const std::string& name, bool& missing) {
  missing = false;
  std::unique_ptr<File> file;
  try {
    file = platform.openFile(name, OpenMode::readOnly);
  } catch (const RunFailure& failure) {
    if (failure.code() != FailureCode::notFound) throw;
    missing = true;
    return "";
  }
  const std::uint64_t size = file->size();
  // No night's player file is larger than the undo data holds.
  if (size > longestJournal) throw RunFailure(FailureCode::outOfRange, name + " is too long");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t read = file->readAt(got, bytes.data() + got, bytes.size() - got);
    if (read == 0) break;
    got += read;
  }
  bytes.resize(got);
  file->close();
  return bytes;
}

// Record n's name in `file`, as the channel reads it: a record of more than
// half its bytes counts, its missing bytes NUL; "" past the end.
std::string nameIn(const std::string& file, std::int64_t n) {
  const std::uint64_t at = static_cast<std::uint64_t>(n - 1) * recordLength;
  const std::uint64_t size = file.size();
  const std::uint64_t records = recordsInLength(size, recordLength);
  if (static_cast<std::uint64_t>(n) > records) return "";
  std::string name = file.substr(static_cast<std::size_t>(at), nameWidth);
  name.resize(nameWidth, '\0');
  return name;
}

std::string trimmed(std::string name) {
  const std::size_t nul = name.find('\0');
  if (nul != std::string::npos) name.resize(nul);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

}  // namespace

void PlayersBackGatherer::takeBytes(std::uint64_t offset, std::string_view bytes) {
  const std::uint64_t end = offset + bytes.size();
  for (std::uint64_t r = offset / recordLength; r * recordLength < end; ++r) {
    const std::uint64_t nameStart = r * recordLength;
    const std::uint64_t from = std::max(offset, nameStart);
    const std::uint64_t to = std::min(end, nameStart + nameWidth);
    if (from >= to) continue;
    Name& name = names_[static_cast<std::int64_t>(r + 1)];
    name.bytes.resize(nameWidth, '\0');
    for (std::uint64_t at = from; at < to; ++at) {
      const auto k = static_cast<std::size_t>(at - nameStart);
      if ((name.known & (1U << k)) != 0) continue;
      name.bytes[k] = bytes[static_cast<std::size_t>(at - offset)];
      name.known |= 1U << k;
    }
  }
}

void PlayersBackGatherer::take(const JournalRecord& record) {
  if (record.name != playerFileName) return;
  switch (record.type) {
    case RecordType::range:
      if (kept_.empty()) takeBytes(record.offset, record.bytes);
      break;
    case RecordType::pieces: {
      if (!kept_.empty()) break;
      std::size_t at = 0;
      for (const RecordPiece& piece : record.pieces) {
        takeBytes(piece.offset, std::string_view(record.bytes).substr(at, piece.length));
        at += piece.length;
      }
      break;
    }
    case RecordType::moved:
      if (kept_.empty()) kept_ = record.other;
      break;
    default:
      break;
  }
}

PlayersBack PlayersBackGatherer::result(Platform& platform) const {
  PlayersBack back;
  try {
    bool missing = false;
    const std::string now = readAll(platform, playerFileName, missing);
    std::string keptFile;
    if (!kept_.empty()) {
      bool keptMissing = false;
      keptFile = readAll(platform, kept_, keptMissing);
    }
    // The names before the night: the bytes the journal kept of them over
    // the file that the night left (or that the wipe deleted), which holds
    // every byte the night did not change as it was.
    const std::string& base = kept_.empty() ? now : keptFile;
    std::map<std::int64_t, std::string> before;
    const std::uint64_t records = recordsInLength(base.size(), recordLength);
    for (std::uint64_t n = 1; n <= records; ++n) {
      const auto number = static_cast<std::int64_t>(n);
      before[number] = nameIn(base, number);
    }
    for (const auto& [number, name] : names_) {
      std::string& bytes = before[number];
      bytes.resize(nameWidth, '\0');
      for (std::size_t k = 0; k < nameWidth; ++k) {
        if ((name.known & (1U << k)) != 0) bytes[k] = name.bytes[k];
      }
    }
    for (const auto& [number, name] : before) {
      if (isFreePlayerName(name)) continue;
      const std::string current = missing ? "" : nameIn(now, number);
      if (!current.empty() && !isFreePlayerName(current)) continue;
      if (back.named.size() < playersBackNamed) back.named.push_back({number, trimmed(name)});
      ++back.total;
    }
    back.known = true;
  } catch (const std::exception&) {
    back = {};
  }
  return back;
}

}  // namespace grmaint
