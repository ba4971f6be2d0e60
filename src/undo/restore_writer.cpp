#include "undo/restore_writer.h"

#include <algorithm>
#include <cstring>

namespace grmaint {
namespace {

// The longest span written at once, and the most bytes of ranges kept for
// it (ranges written again over each other).
constexpr std::uint64_t longestSpan = 1024 * 1024;
constexpr std::size_t mostPieceBytes = 2 * 1024 * 1024;
// Ranges at most this far apart go into one span: the bytes between them,
// read and written back unchanged, fill no page of their own, so the span
// makes no page dirty that the ranges would not.
constexpr std::uint64_t bridgedGap = 4096;

}  // namespace

File& RestoreWriter::fileFor(const std::string& name) {
  auto found = open_.find(name);
  if (found == open_.end())
    found = open_.emplace(name, platform_.openFile(name, OpenMode::readWrite)).first;
  return *found->second;
}

void RestoreWriter::put(const std::string& name, std::uint64_t offset, std::string_view bytes) {
  if (bytes.empty()) return;
  const std::uint64_t end = offset + bytes.size();
  if (!pieces_.empty()) {
    const std::uint64_t start = std::min(windowStart_, offset);
    const std::uint64_t stop = std::max(windowEnd_, end);
    const bool near = offset <= windowEnd_ + bridgedGap && windowStart_ <= end + bridgedGap;
    if (name != windowName_ || !near || stop - start > longestSpan ||
        pieceBytes_.size() + bytes.size() > mostPieceBytes)
      endWindow();
  }
  if (pieces_.empty()) {
    windowName_ = name;
    windowStart_ = offset;
    windowEnd_ = end;
  }
  windowStart_ = std::min(windowStart_, offset);
  windowEnd_ = std::max(windowEnd_, end);
  pieces_.push_back({offset, pieceBytes_.size(), bytes.size()});
  pieceBytes_.append(bytes);
}

void RestoreWriter::endWindow() {
  if (pieces_.empty()) return;
  File& file = fileFor(windowName_);
  if (pieces_.size() == 1) {
    file.writeAt(windowStart_, pieceBytes_);
  } else {
    // Where the ranges leave gaps, the span holds the file's bytes as they are.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> covered;
    covered.reserve(pieces_.size());
    for (const Piece& piece : pieces_)
      covered.emplace_back(piece.offset, piece.offset + piece.length);
    std::sort(covered.begin(), covered.end());
    std::uint64_t reached = windowStart_;
    for (const auto& [start, end] : covered) {
      if (start > reached) break;
      reached = std::max(reached, end);
    }
    span_.resize(static_cast<std::size_t>(windowEnd_ - windowStart_));
    if (reached < windowEnd_) {
      // Past the file's end (a range that a cut had taken away) it holds NUL bytes.
      const std::size_t got = file.readAt(windowStart_, span_.data(), span_.size());
      std::memset(span_.data() + got, 0, span_.size() - got);
    }
    for (const Piece& piece : pieces_)
      std::memcpy(span_.data() + (piece.offset - windowStart_), pieceBytes_.data() + piece.at,
                  piece.length);
    file.writeAt(windowStart_, span_);
  }
  pieces_.clear();
  pieceBytes_.clear();
}

void RestoreWriter::cut(const std::string& name, std::uint64_t length) {
  endWindow();
  // A file of that length already is left as it is: a cut would change its
  // times, which a sync then has to write.
  File& file = fileFor(name);
  if (file.size() != length) file.truncate(length);
}

void RestoreWriter::close(const std::string& name) {
  if (name == windowName_) endWindow();
  const auto found = open_.find(name);
  if (found == open_.end()) return;
  std::unique_ptr<File> file = std::move(found->second);
  open_.erase(found);
  file->close();
}

void RestoreWriter::syncAll() {
  endWindow();
  // Every file opened, written or not: what a restore stopped before this
  // one did to it since its last sync is durable only with this sync.
  while (!open_.empty()) {
    std::unique_ptr<File> file = std::move(open_.begin()->second);
    open_.erase(open_.begin());
    file->flush();
    file->close();
  }
}

}  // namespace grmaint
