// The floor of the message expiry: GAB.GRD read in blocks of about 1 MiB of
// whole 233-byte records, each record's date counted as the maintenance
// counts it, and every record dated more than 14 days back blanked whole, as
// the maintenance blanks it; GAB.GRD deleted when every record is free.
//
// Usage, in a copy of a game directory:
//   bench-expiry-floor scan              no writes: the CPU floor
//   bench-expiry-floor durable           each block's changed span written
//                                        with one pwrite, one fsync at the end
//   bench-expiry-floor write-back        the same, the span's write-back
//                                        started after each block
//                                        (sync_file_range)
//   bench-expiry-floor undo-once         the old bytes of each due record
//                                        appended to FLOOR.UND before the
//                                        block's span is written; FLOOR.UND
//                                        synced once at the end, then GAB.GRD
//   bench-expiry-floor undo-steps [MIB]  FLOOR.UND synced before the changes
//                                        of each MIB blocks (4 unless given)
//                                        are written; GAB.GRD synced at the end
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "floor_support.h"

namespace {

using namespace floors;

constexpr std::size_t recordLength = 233;
constexpr std::size_t dateOffset = 223;  // field 8, 10 characters
constexpr double messageLifetime = 14;
const std::string gabName = "GAB.GRD";

enum class Mode { scan, durable, writeBack, undoOnce, undoSteps };

// The journal: appended as blocks are scanned, written before the changes it covers.
class Journal {
 public:
  void open() {
    fd_ = openFile(journalName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pending_.assign(journalMagic, sizeof journalMagic);
    std::string bootId(36, ' ');
    const int boot = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (boot >= 0) {
      if (::read(boot, bootId.data(), bootId.size()) < 0) bootId.assign(36, ' ');
      ::close(boot);
    }
    pending_ += bootId;
    const auto nameLength = static_cast<unsigned char>(gabName.size());
    pending_.push_back(static_cast<char>(nameLength));
    pending_ += gabName;
  }
  void keep(std::uint64_t offset, const char* old, std::size_t length) {
    const auto size = static_cast<std::uint32_t>(length);
    pending_.append(reinterpret_cast<const char*>(&offset), sizeof offset);
    pending_.append(reinterpret_cast<const char*>(&size), sizeof size);
    pending_.append(old, length);
  }
  void write() {
    if (pending_.empty()) return;
    std::size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t put = ::write(fd_, pending_.data() + done, pending_.size() - done);
      if (put <= 0) fail("cannot write", journalName);
      done += static_cast<std::size_t>(put);
    }
    pending_.clear();
  }
  void sync() {
    write();
    syncFile(fd_, journalName);
  }
  void close() { ::close(fd_); }

 private:
  int fd_ = -1;
  std::string pending_;
};

// One block of records and the span of it that the scan changed.
struct Block {
  std::vector<char> bytes;
  std::uint64_t offset = 0;
  std::size_t length = 0, changedFirst = 0, changedEnd = 0;
};

bool parseMode(const std::string& word, Mode& mode) {
  if (word == "scan")
    mode = Mode::scan;
  else if (word == "durable")
    mode = Mode::durable;
  else if (word == "write-back")
    mode = Mode::writeBack;
  else if (word == "undo-once")
    mode = Mode::undoOnce;
  else if (word == "undo-steps")
    mode = Mode::undoSteps;
  else
    return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Mode mode{};
  if (argc < 2 || argc > 3 || !parseMode(argv[1], mode) || (argc == 3 && mode != Mode::undoSteps)) {
    std::fprintf(stderr,
                 "usage: bench-expiry-floor scan | durable | write-back | undo-once | "
                 "undo-steps [MIB]\n");
    return 2;
  }
  const std::size_t blocksPerStep =
      mode == Mode::undoSteps ? static_cast<std::size_t>(argc == 3 ? std::atol(argv[2]) : 4) : 1;
  if (blocksPerStep == 0) return 2;
  const bool writes = mode != Mode::scan;
  const bool undo = mode == Mode::undoOnce || mode == Mode::undoSteps;

  const Today t = today();
  const int fd = openFile(gabName, writes ? O_RDWR : O_RDONLY);
  const std::uint64_t records = fileSize(fd, gabName) / recordLength;
  const std::size_t perBlock = recordsPerBlock(recordLength);
  Journal journal;
  if (undo) journal.open();

  std::vector<Block> step(blocksPerStep);
  for (Block& block : step) block.bytes.resize(perBlock * recordLength);
  std::uint64_t next = 0, freeRecords = 0;
  while (next < records) {
    std::size_t filled = 0;
    for (; filled < step.size() && next < records; ++filled) {
      Block& block = step[filled];
      const std::uint64_t count = std::min<std::uint64_t>(perBlock, records - next);
      block.offset = next * recordLength;
      block.length = static_cast<std::size_t>(count) * recordLength;
      block.changedFirst = block.length;
      block.changedEnd = 0;
      readAt(fd, block.bytes.data(), block.length, block.offset, gabName);
      for (std::size_t at = 0; at < block.length; at += recordLength) {
        char* const record = block.bytes.data() + at;
        if (elapsedDays(record + dateOffset, t) > messageLifetime) {
          if (undo) journal.keep(block.offset + at, record, recordLength);
          std::memset(record, ' ', recordLength);
          if (block.changedFirst == block.length) block.changedFirst = at;
          block.changedEnd = at + recordLength;
        }
        if (record[0] == ' ' && record[1] == ' ') ++freeRecords;
      }
      next += count;
    }
    if (!writes) continue;
    // The old bytes go before the new ones: written (undo-once) or on the disk (undo-steps).
    if (mode == Mode::undoOnce) journal.write();
    if (mode == Mode::undoSteps) journal.sync();
    for (std::size_t k = 0; k < filled; ++k) {
      const Block& block = step[k];
      if (block.changedEnd == 0) continue;
      const std::size_t length = block.changedEnd - block.changedFirst;
      const std::uint64_t offset = block.offset + block.changedFirst;
      writeAt(fd, block.bytes.data() + block.changedFirst, length, offset, gabName);
      if (mode == Mode::writeBack &&
          ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                            SYNC_FILE_RANGE_WRITE) != 0) {
        fail("cannot start the write-back of", gabName);
      }
    }
  }
  if (undo) {
    journal.sync();
    journal.close();
  }
  if (writes) syncFile(fd, gabName);
  ::close(fd);
  if (writes && freeRecords == records && ::unlink(gabName.c_str()) != 0) {
    fail("cannot delete", gabName);
  }
  return 0;
}
