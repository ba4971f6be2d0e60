#include "report/game_view.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/game_files.h"
#include "report/view_file.h"

namespace grmaint {
namespace {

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
    for (const ViewPiece& piece : each.second->pieces)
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
  for (const ViewPiece& piece : entry.pieces) {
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
