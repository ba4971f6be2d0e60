#include "report/game_view.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>

#include "data/file_channel.h"
#include "data/game_files.h"

namespace grmaint {

// Changed bytes of a file, kept over its real bytes from `start` up to
// `end`: the bytes of its file's pool from `at` on, or `fill` repeated. A
// piece is small, for a night may change a few fields of every record.
struct Piece {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint32_t at = 0;
  bool literal = false;
  char fill = '\0';
};

// One file of the view. An open file keeps its entry when the name is
// renamed or removed, as an open file does its inode.
struct ViewEntry {
  std::unique_ptr<File> base;    // the real file, open for reading; none for a file made
  std::uint64_t baseLength = 0;  // the real bytes still seen, from the start
  std::uint64_t length = 0;
  std::deque<Piece> pieces;  // sorted, apart, all below `length`
  std::string pool;          // the bytes of the literal pieces, and of pieces since overwritten
  std::size_t poolLooked = 1 << 20;  // the pool's length at which its waste is looked at next
  std::string foundName;             // the name the view found the real file under; "" for one made
  std::uint64_t foundLength = 0;
  bool countOnly = false;  // the undo data's journal
  bool discarded = false;  // its written bytes are no longer held
  // The bytes of the last read, as the file holds them now: a record
  // channel writes inside the window it has just read, so what a write
  // changes is told without reading the bytes again.
  std::uint64_t heldOffset = 0;
  std::string held;
};

namespace {

// Reads of the real files go in blocks of this size at most.
constexpr std::size_t blockSize = readBlockSize;
// Unchanged bytes between two changed ones that are kept with them rather
// than in a piece of their own.
constexpr std::size_t joinedGap = 32;
// The journal's bytes are held while it is no longer than this: long enough
// for the note of a run that could keep no undo data, which the report
// reads back; a night's journal itself is only counted.
constexpr std::uint64_t heldJournalBytes = 64 * 1024;
// The longest read whose bytes are held for the writes that follow it: a
// record channel's window. They are let go when the file is closed.
constexpr std::size_t longestHeldRead = FileChannel::readAheadSize;

// The failure of an operation on a name the view does not hold, told as the
// system tells it.
[[noreturn]] void failMissing(const std::string& operation, const std::string& name,
                              const std::string& shown = "") {
  const std::string reason = std::strerror(ENOENT);
  throw RunFailure(FailureCode::notFound,
                   (shown.empty() ? operation + " " + name : shown) + ": " + reason, operation,
                   name, reason);
}

bool oneOf(const std::string& name, const auto& names, bool ignoreCase) {
  for (const auto& known : names) {
    if (sameFileName(name, std::string(known), ignoreCase)) return true;
  }
  return false;
}

bool endsWithGrd(const std::string& name, bool ignoreCase) {
  constexpr std::size_t suffixLength = 4;
  return name.size() > suffixLength &&
         sameFileName(name.substr(name.size() - suffixLength), ".GRD", ignoreCase);
}

// The first piece that ends after `offset`.
std::deque<Piece>::iterator firstAfter(std::deque<Piece>& pieces, std::uint64_t offset) {
  return std::partition_point(pieces.begin(), pieces.end(),
                              [offset](const Piece& p) { return p.end <= offset; });
}

// Reads the real bytes of `entry` from `offset` into `buffer`, NUL bytes
// past what the real file still holds.
void readBase(ViewEntry& entry, std::uint64_t offset, char* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count && entry.base && offset + done < entry.baseLength) {
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>({blockSize, count - done, entry.baseLength - offset - done}));
    const std::size_t got = entry.base->readAt(offset + done, buffer + done, wanted);
    done += got;
    if (got < wanted) break;  // shorter than found: the rest reads as NUL
  }
  std::fill(buffer + done, buffer + count, '\0');
}

void copyPiece(const ViewEntry& entry, const Piece& piece, std::uint64_t from, std::uint64_t to,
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
void clearSpan(std::deque<Piece>& pieces, std::uint64_t start, std::uint64_t end) {
  if (pieces.empty() || pieces.back().end <= start) return;  // a file written from its start on
  auto first = firstAfter(pieces, start);
  auto last = first;
  std::deque<Piece> kept;
  for (; last != pieces.end() && last->start < end; ++last) {
    if (last->start < start) {
      Piece left = *last;
      left.end = start;
      kept.push_back(left);
    }
    if (last->end > end) {
      Piece right = *last;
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
Piece literalPiece(ViewEntry& entry, std::uint64_t start, std::string_view bytes) {
  if (entry.pool.size() + bytes.size() > std::numeric_limits<std::uint32_t>::max())
    failOutOfRange("the changes the preview keeps");
  Piece piece{.start = start,
              .end = start + bytes.size(),
              .at = static_cast<std::uint32_t>(entry.pool.size()),
              .literal = true,
              .fill = '\0'};
  entry.pool.append(bytes);
  return piece;
}

Piece fillPiece(std::uint64_t start, std::uint64_t end, char fill) {
  return {.start = start, .end = end, .at = 0, .literal = false, .fill = fill};
}

// Whether `right` goes on where `left` ends, its bytes too.
bool continues(const Piece& left, const Piece& right) {
  if (left.end != right.start || left.literal != right.literal) return false;
  return left.literal ? left.at + (left.end - left.start) == right.at : left.fill == right.fill;
}

// Puts `piece` in place of whatever covered its span, joined with a
// neighbour that it goes on from (the same repeated byte, or the bytes
// after its own in the pool).
void putPiece(ViewEntry& entry, const Piece& piece) {
  std::deque<Piece>& pieces = entry.pieces;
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

// The first index from `from` on where `a` and `b` differ, or their length:
// equal stretches are passed over eight bytes at a time.
std::size_t firstDifference(std::string_view a, std::string_view b, std::size_t from) {
  constexpr std::size_t stretch = 64;
  while (a.size() - from >= stretch && std::memcmp(a.data() + from, b.data() + from, stretch) == 0)
    from += stretch;
  constexpr std::size_t word = sizeof(std::uint64_t);
  while (a.size() - from >= word) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + from, word);
    std::memcpy(&y, b.data() + from, word);
    if (x != y) break;
    from += word;
  }
  while (from < a.size() && a[from] == b[from]) ++from;
  return from;
}

// Keeps the part of `data` that differs from `old` (both from `offset`), as
// pieces of changed bytes at most joinedGap unchanged bytes apart. A change
// to a stretch of one repeated byte (an erased record) is kept as that whole
// stretch, the bytes it leaves as they were included, so that the records a
// night erases one after another make one piece.
void keepChanges(ViewEntry& entry, std::uint64_t offset, std::string_view data,
                 std::string_view old) {
  constexpr std::size_t shortestStretch = 8;
  std::size_t i = 0;
  while (i < data.size()) {
    i = firstDifference(data, old, i);
    if (i == data.size()) break;
    std::size_t stretch = i;
    while (stretch < data.size() && data[stretch] == data[i]) ++stretch;
    if (stretch - i >= shortestStretch) {
      putPiece(entry, fillPiece(offset + i, offset + stretch, data[i]));
      i = stretch;
      continue;
    }
    std::size_t last = i;
    for (std::size_t k = i + 1; k < data.size() && k <= last + joinedGap; ++k) {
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
  for (const Piece& piece : entry.pieces)
    if (piece.literal) live += piece.end - piece.start;
  if (entry.pool.size() < 2 * live) return;
  std::string pool;
  pool.reserve(static_cast<std::size_t>(live));
  for (Piece& piece : entry.pieces) {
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
  std::string& held = entry.held;
  const bool inHeld = offset >= entry.heldOffset && end <= entry.heldOffset + held.size();
  std::string read;
  if (!inHeld) {
    read.resize(data.size());
    readEntry(entry, offset, read.data(), read.size());
  }
  const auto at = static_cast<std::size_t>(offset - entry.heldOffset);
  keepChanges(entry, offset, data,
              inHeld ? std::string_view(held).substr(at, data.size()) : std::string_view(read));
  // A channel reads its next window before it writes there again.
  if (offset < entry.heldOffset + held.size() && end > entry.heldOffset) held.clear();
  entry.length = std::max(entry.length, end);
  compactPool(entry);
}

void truncateEntry(ViewEntry& entry, std::uint64_t length) {
  entry.held.clear();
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

class ViewFile final : public File {
 public:
  ViewFile(std::shared_ptr<ViewEntry> entry, bool append)
      : entry_(std::move(entry)), append_(append) {}

  std::uint64_t size() override { return entry_->length; }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    const std::size_t got = readEntry(*entry_, offset, buffer, count);
    if (entry_->countOnly) return got;
    if (got <= longestHeldRead) {
      entry_->held.assign(buffer, got);
      entry_->heldOffset = offset;
    } else {
      entry_->held.clear();
    }
    return got;
  }
  void writeAt(std::uint64_t offset, std::string_view data) override {
    writeEntry(*entry_, append_ ? entry_->length : offset, data);
  }
  void truncate(std::uint64_t length) override { truncateEntry(*entry_, length); }
  void flush() override {}
  void close() override { entry_->held = std::string(); }
  DataRegion dataFrom(std::uint64_t offset) override { return dataOf(*entry_, offset); }

 private:
  std::shared_ptr<ViewEntry> entry_;
  bool append_;
};

std::string reasonFor(const RunFailure& failure) {
  return failure.code() == FailureCode::notAFile ? "not a regular file" : "unreadable";
}

}  // namespace

GameView::GameView(Platform& source, const std::vector<DirectoryEntry>& entries)
    : PlatformWrapper(source), ignoreCase_(source.namesIgnoreCase()) {
  for (const DirectoryEntry& entry : entries) {
    const std::string& name = entry.name;
    // The undo data is the run's own: what cannot be read of it is no file
    // the preview goes without, and is never named as one.
    const bool journal = sameFileName(name, std::string(undoJournalName), ignoreCase_);
    const bool undoData = journal || isKeptFileName(name);
    const bool content = journal || (oneOf(name, gameFileNames, ignoreCase_) &&
                                     !sameFileName(name, std::string(errorLogName), ignoreCase_));
    // The temporary files, which a run removes, and the error log, which it
    // only appends to (the report reads its tail where it stands), are
    // empty in the view, and so is every other *.GRD file and every file
    // the undo data moved aside, which the run only removes.
    const bool placeholder = oneOf(name, temporaryFileNames, ignoreCase_) ||
                             sameFileName(name, std::string(errorLogName), ignoreCase_) ||
                             endsWithGrd(name, ignoreCase_) || isKeptFileName(name);
    if (!content && !placeholder) continue;
    if (entry.type == EntryType::directory || entry.type == EntryType::other) {
      if (!undoData)
        leftOut_.push_back(
            {name, entry.type == EntryType::directory ? "directory" : "not a regular file"});
      continue;
    }
    auto made = std::make_shared<ViewEntry>();
    made->countOnly = journal;
    if (content) {
      try {
        made->base = source.openFile(name, OpenMode::readOnly);
        // What the file holds when it is opened: a file that keeps growing
        // never keeps the preview going.
        made->length = made->baseLength = made->foundLength = made->base->size();
        // A file that may be opened but not read is told now, not halfway.
        char first = 0;
        if (made->length > 0) made->base->readAt(0, &first, 1);
      } catch (const RunFailure& failure) {
        if (!undoData) leftOut_.push_back({name, reasonFor(failure)});
        continue;
      }
    }
    made->foundName = name;
    names_.emplace_back(name, std::move(made));
  }
}

GameView::~GameView() = default;

std::shared_ptr<ViewEntry>* GameView::find(const std::string& name) {
  for (auto& [known, entry] : names_)
    if (sameFileName(known, name, ignoreCase_)) return &entry;
  return nullptr;
}

const std::shared_ptr<ViewEntry>* GameView::find(const std::string& name) const {
  for (const auto& [known, entry] : names_)
    if (sameFileName(known, name, ignoreCase_)) return &entry;
  return nullptr;
}

void GameView::place(const std::string& name, std::shared_ptr<ViewEntry> entry) {
  if (std::shared_ptr<ViewEntry>* old = find(name)) {
    *old = std::move(entry);
    return;
  }
  names_.emplace_back(name, std::move(entry));
}

std::unique_ptr<File> GameView::openFile(const std::string& name, OpenMode mode) {
  if (std::shared_ptr<ViewEntry>* entry = find(name))
    return std::make_unique<ViewFile>(*entry, mode == OpenMode::append);
  if (mode == OpenMode::readOnly) failMissing("open", name);
  auto made = std::make_shared<ViewEntry>();
  made->countOnly = sameFileName(name, std::string(undoJournalName), ignoreCase_);
  names_.emplace_back(name, made);
  return std::make_unique<ViewFile>(std::move(made), mode == OpenMode::append);
}

std::unique_ptr<File> GameView::openReplacement(const std::string& tempName, const std::string&) {
  auto made = std::make_shared<ViewEntry>();
  made->countOnly = sameFileName(tempName, std::string(undoJournalName), ignoreCase_);
  place(tempName, made);
  return std::make_unique<ViewFile>(std::move(made), false);
}

void GameView::rename(const std::string& from, const std::string& to, bool) {
  std::shared_ptr<ViewEntry>* entry = find(from);
  if (entry == nullptr) failMissing("rename", to, "rename " + from + " to " + to);
  if (sameFileName(from, to, ignoreCase_)) return;
  std::shared_ptr<ViewEntry> moved = std::move(*entry);
  removeFile(from);
  place(to, std::move(moved));
}

void GameView::removeFile(const std::string& name) {
  const auto found = std::find_if(names_.begin(), names_.end(), [&](const auto& each) {
    return sameFileName(each.first, name, ignoreCase_);
  });
  if (found == names_.end()) failMissing("delete", name);
  names_.erase(found);
}

std::vector<DirectoryEntry> GameView::listDirectory() {
  std::vector<DirectoryEntry> entries;
  entries.reserve(names_.size());
  for (const auto& each : names_) entries.push_back({each.first, EntryType::regularFile});
  return entries;
}

std::uint64_t GameView::keptBytes() const {
  std::uint64_t bytes = 0;
  for (const auto& each : names_)
    for (const Piece& piece : each.second->pieces)
      if (piece.literal) bytes += piece.end - piece.start;
  return bytes;
}

std::optional<std::vector<ByteRange>> GameView::changedRanges(const std::string& name) const {
  const std::shared_ptr<ViewEntry>* found = find(name);
  if (found == nullptr) return std::nullopt;
  const ViewEntry& entry = **found;
  if (entry.foundName.empty() || !sameFileName(entry.foundName, name, ignoreCase_))
    return std::nullopt;
  // Stretches a few unchanged bytes apart are told as one: a reader goes
  // through a record or two more, and a night that changes a field of every
  // record tells one stretch.
  constexpr std::uint64_t joined = 256;
  std::vector<ByteRange> ranges;
  for (const Piece& piece : entry.pieces) {
    if (!ranges.empty() && piece.start <= ranges.back().end + joined)
      ranges.back().end = piece.end;
    else
      ranges.push_back({piece.start, piece.end});
  }
  // Bytes cut off, or added past the real ones: NUL bytes, or gone.
  const std::uint64_t end = std::max(entry.length, entry.foundLength);
  if (entry.baseLength < end) ranges.push_back({entry.baseLength, end});
  return ranges;
}

}  // namespace grmaint
