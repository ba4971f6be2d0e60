// The floor of the player pass: SAILORS.GRD and GREEF.GRD read in blocks of
// about 1 MiB of whole records; each player's last date counted as the
// maintenance counts it (a date with no month becomes "Unknown"), each held
// player's holding date counted, and the holding date of a player not held
// blanked where it is not blank already.
//
// Usage, in a copy of a game directory:
//   bench-pass-floor scan      no writes: the CPU floor
//   bench-pass-floor durable   the syncs that the run makes around the pass:
//                              the undo data (the old DATE.GRD and SHIPS.GRD,
//                              in FLOOR.UND) synced before the first change;
//                              DATE.GRD, then SHIPS.GRD, each written to a
//                              new file, synced, renamed over the old one and
//                              its directory synced; then the pass, whose
//                              changed spans are written and synced, their
//                              old bytes synced in FLOOR.UND first
//
// The floor covers a night that removes and releases no player: it stops
// with status 3 when a player is due for either, so that the benchmark's game
// does not drift from what the floor measures.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "floor_support.h"

namespace {

using namespace floors;

constexpr double inactivityLimit = 30, holdingLimit = 1;

// The old bytes that FLOOR.UND keeps: whole text files and record ranges,
// each written before the change it covers.
class UndoData {
 public:
  explicit UndoData(int fd) : fd_(fd) {}
  void keepFile(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    std::string old;
    if (fd >= 0) {
      old.resize(fileSize(fd, name));
      readAt(fd, old.data(), old.size(), 0, name);
      ::close(fd);
    }
    pending_.push_back(static_cast<char>(name.size()));
    pending_ += name;
    const std::uint64_t length = fd >= 0 ? old.size() : ~std::uint64_t{0};
    pending_.append(reinterpret_cast<const char*>(&length), sizeof length);
    pending_ += old;
  }
  void keepRange(const char* old, std::size_t length) { pending_.append(old, length); }
  void write() {
    writeAt(fd_, pending_.data(), pending_.size(), written_, journalName);
    written_ += pending_.size();
    pending_.clear();
  }
  void sync() {
    write();
    syncFile(fd_, journalName);
  }
  bool grownSinceSync() const { return written_ > synced_ || !pending_.empty(); }
  void markSynced() { synced_ = written_; }

 private:
  int fd_;
  std::string pending_{journalMagic, sizeof journalMagic};
  std::uint64_t written_ = 0, synced_ = 0;
};

void replaceFile(const std::string& name, const std::string& text) {
  const std::string temporary = name + ".TMP";
  const int fd = openFile(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
  writeAt(fd, text.data(), text.size(), 0, temporary);
  syncFile(fd, temporary);
  ::close(fd);
  if (::rename(temporary.c_str(), name.c_str()) != 0) fail("cannot rename", temporary);
  syncDirectory();
}

struct Changes {
  std::uint64_t due = 0;
  bool anyPlayer = false;
  int fd = -1;         // open until the changes are synced
  bool wrote = false;  // whether a span was written
};

// Scans one record file block by block. `look` says whether a record is to
// change (and counts what it sees); `change` changes it in place. With undo
// data, the changed spans are written, each after the old bytes it covers.
template <typename Look, typename Change>
Changes scanFile(const std::string& name, std::size_t recordLength, UndoData* undo, Look look,
                 Change change) {
  Changes changes;
  changes.fd = openFile(name, undo != nullptr ? O_RDWR : O_RDONLY);
  const std::uint64_t records = fileSize(changes.fd, name) / recordLength;
  const std::size_t perBlock = recordsPerBlock(recordLength);
  std::vector<char> block(perBlock * recordLength);
  for (std::uint64_t next = 0; next < records;) {
    const std::uint64_t count = std::min<std::uint64_t>(perBlock, records - next);
    const std::size_t length = static_cast<std::size_t>(count) * recordLength;
    const std::uint64_t offset = next * recordLength;
    readAt(changes.fd, block.data(), length, offset, name);
    std::size_t first = length, end = 0;
    for (std::size_t at = 0; at < length; at += recordLength) {
      char* const record = block.data() + at;
      if (!look(record, changes)) continue;
      if (undo != nullptr) undo->keepRange(record, recordLength);
      change(record);
      first = std::min(first, at);
      end = at + recordLength;
    }
    if (undo != nullptr && end > 0) {
      undo->write();
      writeAt(changes.fd, block.data() + first, end - first, offset + first, name);
      changes.wrote = true;
    }
    next += count;
  }
  return changes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode != "scan" && mode != "durable") {
    std::fprintf(stderr, "usage: bench-pass-floor scan | durable\n");
    return 2;
  }
  const bool durable = mode == "durable";
  const Today t = today();
  const int undoFd = durable ? openFile(journalName, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
  UndoData undo(undoFd);
  if (durable) {
    undo.keepFile("DATE.GRD");
    undo.keepFile("SHIPS.GRD");
    undo.sync();
    undo.markSynced();
    replaceFile("DATE.GRD", std::string(t.text) + "\r\n");
    // A roster of 14 "first,second,amount" lines, as long as the run's.
    std::string roster;
    for (int k = 1; k <= 14; ++k) roster += std::to_string(k % 12 + 1) + ",14,1000\r\n";
    replaceFile("SHIPS.GRD", roster);
  }
  UndoData* const keep = durable ? &undo : nullptr;
  constexpr std::size_t nameWidth = 29, lastDate = 58, heldSince = 41, dateWidth = 10;
  Changes players = scanFile(
      "SAILORS.GRD", 68, keep,
      [&](const char* record, Changes& changes) {
        bool blank = true, empty = true;
        for (std::size_t k = 0; k < nameWidth; ++k) {
          blank = blank && record[k] == ' ';
          empty = empty && record[k] == '\0';
        }
        changes.anyPlayer = changes.anyPlayer || !(blank || empty);
        if (elapsedDays(record + lastDate, t) > inactivityLimit) ++changes.due;
        return numberOf({record + lastDate, 2}) == 0;
      },
      [](char* record) { std::memcpy(record + lastDate, "Unknown   ", dateWidth); });
  Changes states = scanFile(
      "GREEF.GRD", 84, keep,
      [&](const char* record, Changes& changes) {
        if (std::memcmp(record, "0910", 4) == 0) {
          if (elapsedDays(record + heldSince, t) > holdingLimit) ++changes.due;
          return false;
        }
        for (std::size_t k = 0; k < dateWidth; ++k) {
          if (record[heldSince + k] != ' ') return true;
        }
        return false;
      },
      [](char* record) { std::memset(record + heldSince, ' ', dateWidth); });
  // The old bytes on the disk before the new ones.
  if (durable && undo.grownSinceSync()) undo.sync();
  for (const Changes* file : {&players, &states}) {
    if (file->wrote) syncFile(file->fd, "a record file");
    ::close(file->fd);
  }
  if (durable) ::close(undoFd);
  if (players.due > 0 || states.due > 0 || !players.anyPlayer) {
    std::fprintf(stderr, "floor: %llu players to remove and %llu to release, %s left\n",
                 static_cast<unsigned long long>(players.due),
                 static_cast<unsigned long long>(states.due), players.anyPlayer ? "some" : "none");
    return 3;
  }
  return 0;
}
