#include "report/view_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "data/file_channel.h"
#include "text/bytes.h"

namespace grmaint {
namespace {

// Unchanged bytes between two changed ones that are kept with them rather
// than in a piece of their own.
constexpr std::size_t pieceGap = 32;
// The journal's bytes are held while it is no longer than this: long enough
// for the note of a run that could keep no undo data, which the report
// reads back; a night's journal itself is only counted.
constexpr std::uint64_t heldJournalBytes = 64 * 1024;

// The first piece that ends after `offset`.
std::deque<ViewPiece>::iterator firstAfter(std::deque<ViewPiece>& pieces, std::uint64_t offset) {
  return std::partition_point(pieces.begin(), pieces.end(),
                              [offset](const ViewPiece& p) { return p.end <= offset; });
}

// Reads the real bytes of `entry` from `offset` into `buffer`, NUL bytes
// past what the real file still holds, a record channel's window at a time.
void readBase(ViewEntry& entry, std::uint64_t offset, char* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count && entry.base && offset + done < entry.baseLength) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(
        {FileChannel::readAheadSize, count - done, entry.baseLength - offset - done}));
    const std::size_t got = entry.base->readAt(offset + done, buffer + done, wanted);
    done += got;
    if (got < wanted) break;  // shorter than found: the rest reads as NUL
  }
  std::fill(buffer + done, buffer + count, '\0');
}

void copyPiece(const ViewEntry& entry, const ViewPiece& piece, std::uint64_t from, std::uint64_t to,
               char* out) {
  const auto count = static_cast<std::size_t>(to - from);
  if (!piece.literal)
    std::fill_n(out, count, piece.fill);
  else
    std::memcpy(out, entry.pool.data() + piece.at + (from - piece.start), count);
}

// The real bytes first, each block with one read, then the pieces over them.
std::size_t readEntry(ViewEntry& entry, std::uint64_t offset, char* buffer, std::size_t count) {
  if (offset >= entry.length) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, entry.length - offset));
  const std::uint64_t stop = offset + count;
  readBase(entry, offset, buffer, count);
  for (auto piece = firstAfter(entry.pieces, offset);
       piece != entry.pieces.end() && piece->start < stop; ++piece) {
    const std::uint64_t from = std::max(offset, piece->start);
    copyPiece(entry, *piece, from, std::min(stop, piece->end), buffer + (from - offset));
  }
  return count;
}

// Cuts every piece out of [start, end).
void clearSpan(std::deque<ViewPiece>& pieces, std::uint64_t start, std::uint64_t end) {
  if (pieces.empty() || pieces.back().end <= start) return;  // a file written from its start on
  auto first = firstAfter(pieces, start);
  auto last = first;
  std::deque<ViewPiece> kept;
  for (; last != pieces.end() && last->start < end; ++last) {
    if (last->start < start) {
      ViewPiece left = *last;
      left.end = start;
      kept.push_back(left);
    }
    if (last->end > end) {
      ViewPiece right = *last;
      right.start = end;
      if (right.literal) right.at += static_cast<std::uint32_t>(end - last->start);
      kept.push_back(right);
    }
  }
  const auto at = pieces.erase(first, last);
  pieces.insert(at, kept.begin(), kept.end());
}

// A literal piece of `bytes` from `start`, its bytes added to the pool. The
// pool of a file is bounded: more changed bytes than it takes are refused.
ViewPiece literalPiece(ViewEntry& entry, std::uint64_t start, std::string_view bytes) {
  if (entry.pool.size() + bytes.size() > std::numeric_limits<std::uint32_t>::max())
    failOutOfRange("the changes the preview keeps");
  ViewPiece piece{.start = start,
                  .end = start + bytes.size(),
                  .at = static_cast<std::uint32_t>(entry.pool.size()),
                  .literal = true,
                  .fill = '\0'};
  entry.pool.append(bytes);
  return piece;
}

ViewPiece fillPiece(std::uint64_t start, std::uint64_t end, char fill) {
  return {.start = start, .end = end, .at = 0, .literal = false, .fill = fill};
}

// Whether `right` goes on where `left` ends, its bytes too.
bool continues(const ViewPiece& left, const ViewPiece& right) {
  if (left.end != right.start || left.literal != right.literal) return false;
  return left.literal ? left.at + (left.end - left.start) == right.at : left.fill == right.fill;
}

// Puts `piece` in place of whatever covered its span, joined with a
// neighbour that it goes on from (the same repeated byte, or the bytes
// after its own in the pool).
void putPiece(ViewEntry& entry, const ViewPiece& piece) {
  std::deque<ViewPiece>& pieces = entry.pieces;
  clearSpan(pieces, piece.start, piece.end);
  auto at = pieces.empty() || pieces.back().end <= piece.start ? pieces.end()
                                                               : firstAfter(pieces, piece.start);
  if (at != pieces.begin() && continues(*std::prev(at), piece)) {
    std::prev(at)->end = piece.end;
    return;
  }
  if (at != pieces.end() && !piece.literal && continues(piece, *at)) {
    at->start = piece.start;
    return;
  }
  pieces.insert(at, piece);
}

// Keeps the part of `data` that differs from `old` (both from `offset`), as
// pieces of changed bytes at most pieceGap unchanged bytes apart. A change
// to a stretch of one repeated byte (an erased record) is kept as that whole
// stretch, the bytes it leaves as they were included, so that the records a
// night erases one after another make one piece.
void keepChanges(ViewEntry& entry, std::uint64_t offset, std::string_view data,
                 std::string_view old) {
  constexpr std::size_t shortestStretch = 8;
  std::size_t i = 0;
  while (i < data.size()) {
    i = firstDifference(data, old, i, data.size());
    if (i == data.size()) break;
    std::size_t stretch = i;
    while (stretch < data.size() && data[stretch] == data[i]) ++stretch;
    if (stretch - i >= shortestStretch) {
      putPiece(entry, fillPiece(offset + i, offset + stretch, data[i]));
      i = stretch;
      continue;
    }
    std::size_t last = i;
    for (std::size_t k = i + 1; k < data.size() && k <= last + pieceGap; ++k) {
      if (data[k] != old[k]) last = k;
    }
    const std::string_view changed = data.substr(i, last + 1 - i);
    if (changed.find_first_not_of(changed.front()) == std::string_view::npos)
      putPiece(entry, fillPiece(offset + i, offset + last + 1, changed.front()));
    else
      putPiece(entry, literalPiece(entry, offset + i, changed));
    i = last + 1;
  }
}

// Drops the bytes of the pool that no piece shows any more, once they are
// most of it: a file written over and over (the reset's passes) keeps what
// it holds now, not every write.
void compactPool(ViewEntry& entry) {
  // Looked at each time the pool doubles, so that it costs little a write.
  if (entry.pool.size() < entry.poolLooked) return;
  entry.poolLooked = 2 * entry.pool.size();
  std::uint64_t live = 0;
  for (const ViewPiece& piece : entry.pieces)
    if (piece.literal) live += piece.end - piece.start;
  if (entry.pool.size() < 2 * live) return;
  std::string pool;
  pool.reserve(static_cast<std::size_t>(live));
  for (ViewPiece& piece : entry.pieces) {
    if (!piece.literal) continue;
    const std::uint32_t at = static_cast<std::uint32_t>(pool.size());
    pool.append(entry.pool, piece.at, static_cast<std::size_t>(piece.end - piece.start));
    piece.at = at;
  }
  entry.pool = std::move(pool);
  entry.poolLooked = std::max<std::size_t>(2 * entry.pool.size(), 1 << 20);
}

void writeEntry(ViewEntry& entry, std::uint64_t offset, std::string_view data) {
  if (data.empty()) return;
  const std::uint64_t end = offset + data.size();
  if (entry.countOnly) {
    if (!entry.discarded && std::max(entry.length, end) <= heldJournalBytes) {
      putPiece(entry, literalPiece(entry, offset, data));
    } else {
      entry.pieces.clear();
      entry.pool.clear();
      entry.discarded = true;
    }
    entry.length = std::max(entry.length, end);
    return;
  }
  LastRead& lastRead = entry.lastRead;
  const bool inLastRead = lastRead.covers(offset, end);
  std::string read;
  if (!inLastRead) {
    read.resize(data.size());
    readEntry(entry, offset, read.data(), read.size());
  }
  const auto at = static_cast<std::size_t>(offset - lastRead.offset());
  keepChanges(entry, offset, data,
              inLastRead ? lastRead.bytes().substr(at, data.size()) : std::string_view(read));
  lastRead.wrote(offset, data);
  entry.length = std::max(entry.length, end);
  compactPool(entry);
}

void truncateEntry(ViewEntry& entry, std::uint64_t length) {
  entry.lastRead.forget();
  if (length < entry.length) clearSpan(entry.pieces, length, entry.length);
  entry.baseLength = std::min(entry.baseLength, length);
  entry.length = length;
}

// The first stretch of data of `entry` at or after `offset`: the real
// file's, or a piece's where one comes first. Past the real bytes, what the
// file holds reads as data. A stretch may be told to end early, where the
// next one begins: a reader asks again there.
DataRegion dataOf(ViewEntry& entry, std::uint64_t offset) {
  constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();
  DataRegion region{offset, unknown};
  if (entry.base && offset < entry.baseLength) {
    region = entry.base->dataFrom(offset);
    if (region.start >= entry.baseLength) region.start = std::max(offset, entry.baseLength);
    if (region.end >= entry.baseLength) region.end = unknown;
  }
  const auto piece = firstAfter(entry.pieces, offset);
  if (piece == entry.pieces.end() || piece->start >= region.start) return region;
  return {std::max(offset, piece->start), piece->end};
}

}  // namespace

std::size_t ViewFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
  const std::size_t got = readEntry(*entry_, offset, buffer, count);
  if (entry_->countOnly) return got;
  entry_->lastRead.read(offset, std::string_view(buffer, got));
  return got;
}

void ViewFile::writeAt(std::uint64_t offset, std::string_view data) {
  writeEntry(*entry_, append_ ? entry_->length : offset, data);
}

void ViewFile::truncate(std::uint64_t length) { truncateEntry(*entry_, length); }

DataRegion ViewFile::dataFrom(std::uint64_t offset) { return dataOf(*entry_, offset); }

}  // namespace grmaint
