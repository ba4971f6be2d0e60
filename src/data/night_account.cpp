/*
 * Counts the player records in use straight from the file and settles a run's player counts at its
 * end. The count reads blocks of records and turns a failure into countNotKnown, which the
 * settling passes on and countText shows as "?".
 */
#include "data/night_account.h"

#include <exception>
#include <string_view>

#include "data/player_file.h"

namespace grmaint {
namespace {}  // namespace

std::uint64_t playersInUse(Platform& platform) {
  constexpr std::size_t length = playerRecord::recordLength;
  constexpr std::size_t recordsABlock = 1024;
  try {
    std::unique_ptr<File> file;
    try {
      file = platform.openFile(std::string(playerRecord::fileName), OpenMode::readOnly);
    } catch (const RunFailure& failure) {
      if (failure.code() == FailureCode::notFound) return 0;
      throw;
    }
    // The size is taken once and bounds every read below. With 68-byte records, 69672 bytes are
    // 1024 records and 40 bytes over, so 1025 records; the second block then wants 40 bytes, not
    // 68.
    const std::uint64_t size = file->size();
    // A last record of more than half a record's bytes is a record.
    const std::uint64_t records = recordsInLength(size, length);
    std::uint64_t inUse = 0;
    std::string block(recordsABlock * length, '\0');
    for (std::uint64_t first = 0; first < records; first += recordsABlock) {
      const std::uint64_t count = std::min<std::uint64_t>(recordsABlock, records - first);
      // Bytes that no read fills must be NUL, or names left from the block before would be counted
      // again.
      std::fill(block.begin(), block.end(), '\0');
      std::uint64_t got = 0;
      const std::uint64_t wanted = std::min<std::uint64_t>(count * length, size - first * length);
      while (got < wanted) {
        const std::size_t read = file->readAt(first * length + got, block.data() + got,
                                              static_cast<std::size_t>(wanted - got));
        // The file ended sooner than its size said; the records not reached stay NUL and count as
        // free.
        if (read == 0) break;
        got += read;
      }
      for (std::uint64_t r = 0; r < count; ++r) {
        if (!isFreePlayerName(std::string_view(block).substr(static_cast<std::size_t>(r) * length,
                                                             playerRecord::nameWidth)))
          ++inUse;
      }
    }
    file->close();
    return inUse;
  } catch (const std::exception&) {
    return countNotKnown;
  }
}

void settlePlayerCounts(RunSummary& summary, Platform& platform) {
  const std::uint64_t removed = summary.playersRemoved.size();
  if (summary.everyPlayerSeen) {
    summary.playersAtGuard = summary.playersFound;
  } else {
    platform.setCountingAside(true);
    const std::uint64_t now = playersInUse(platform);
    platform.setCountingAside(false);
    // The file no longer holds the removed players: 47 counted now and 3 removed give 50 at the
    // guard and 47 at the end.
    summary.playersAtGuard = now == countNotKnown ? countNotKnown : now + removed;
  }
  summary.playersAtEnd =
      summary.playersAtGuard == countNotKnown ? countNotKnown : summary.playersAtGuard - removed;
}

std::string countText(std::uint64_t count) {
  return count == countNotKnown ? "?" : std::to_string(count);
}

}  // namespace grmaint
