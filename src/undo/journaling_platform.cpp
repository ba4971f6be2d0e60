#include "undo/journaling_platform.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "text/bytes.h"
#include "undo/undo_files.h"

namespace grmaint {
namespace {

// Far above any text file of a game, of which a run reads at most 1 MiB;
// a night that replaces a longer one keeps no undo data.
constexpr std::uint64_t longestKeptText = longestKeptBytes;
// Unchanged bytes between two changed ones that are kept with them rather
// than starting a new piece (whose own cost, its distance and length, is
// about this).
constexpr std::size_t keptPieceGap = 2;
}  // namespace

JournalingPlatform::~JournalingPlatform() = default;

// A file opened for writing: what each write or cut destroys is kept first.
// The bytes of its last read are kept, so that a write into them (a record
// channel writes inside the window it read) keeps its old bytes without
// reading them again.
class JournalingPlatform::CoveredFile final : public FileWrapper {
 public:
  CoveredFile(JournalingPlatform& platform, std::unique_ptr<File> target, std::string name)
      : FileWrapper(std::move(target)), platform_(platform), name_(std::move(name)) {}

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    const std::size_t got = FileWrapper::readAt(offset, buffer, count);
    platform_.afterRead(name_, offset, std::string_view(buffer, got));
    return got;
  }
  void writeAt(std::uint64_t offset, std::string_view data) override {
    platform_.beforeWrite(name_, *target(), offset, data);
    try {
      FileWrapper::writeAt(offset, data);
    } catch (...) {
      platform_.forgetLastRead(name_);  // the file may hold part of the write
      throw;
    }
    platform_.afterWrite(name_, offset, data);
  }
  void truncate(std::uint64_t length) override {
    platform_.beforeCut(name_, *target(), length);
    platform_.forgetLastRead(name_);
    FileWrapper::truncate(length);
    platform_.afterCut(name_, length);
  }

 private:
  JournalingPlatform& platform_;
  std::string name_;
};

JournalingPlatform::Covered* JournalingPlatform::coveredFile(const std::string& name) noexcept {
  const auto found = files_.find(name);
  if (found == files_.end() || !found->second.covered) return nullptr;
  return &*found->second.covered;
}

void JournalingPlatform::begin(const std::string& today) noexcept {
  JournalStart start = journal_.begin(today);
  try {
    for (const std::string& name : start.covered) files_[name].touched = true;
    if (start.present) {
      for (const std::string& name : *start.present) files_[name].present = true;
      listed_ = true;
    }
  } catch (const std::exception& failure) {
    giveUp(failure.what());
  }
}

void JournalingPlatform::finish() noexcept {
  if (!journal_.keeping()) return;
  try {
    // What the end record describes is on the disk before it is; a file the
    // run synced itself after its last change is not synced again.
    std::vector<std::string> touched;
    for (const auto& [name, facts] : files_) {
      if (facts.covered && facts.covered->unsynced) target().syncFile(name);
      if (facts.touched) touched.push_back(name);
    }
    JournalRecord end{.type = RecordType::end};
    const std::vector<std::string> names = summedNames(touched);
    // What --undo would refuse as more than a night covers is not kept.
    if (names.size() > mostCoveredNames || journal_.keptFileCount() > mostCoveredNames)
      return giveUp("the night changed more files than its undo data covers");
    for (const std::string& name : names) {
      end.sums.push_back(measured_ ? measuredSum(target(), name) : finalSum(name));
      if (end.sums.back().size > longestCoveredFile)
        return giveUp(name + " is longer than the undo data covers");
    }
    journal_.finish(end);
  } catch (const std::exception& failure) {
    giveUp(failure.what());
  }
}

FileSum JournalingPlatform::finalSum(const std::string& name) {
  Covered* found = wholeSums_.find(name) ? nullptr : coveredFile(name);
  // The last read, which no read after it has replaced.
  if (found != nullptr) sumLastRead(*found, std::numeric_limits<std::uint64_t>::max());
  return wholeSums_.endSum(target(), name, found != nullptr ? &found->summed : nullptr,
                           found != nullptr ? found->length : std::nullopt);
}

void JournalingPlatform::sumLastRead(Covered& covered, std::uint64_t nextRead) noexcept {
  const LastRead& lastRead = covered.lastRead;
  PrefixSum& summed = covered.summed;
  const std::uint64_t end = lastRead.end();
  if (lastRead.bytes().empty() || lastRead.offset() > summed.length || summed.length >= end) return;
  // The bytes from a read further on are summed from that read, which holds
  // them as the writes after it leave them.
  const std::uint64_t stop = nextRead > summed.length ? std::min(end, nextRead) : end;
  summed.hash.add(
      lastRead.bytes().substr(static_cast<std::size_t>(summed.length - lastRead.offset()),
                              static_cast<std::size_t>(stop - summed.length)));
  summed.length = stop;
}

void JournalingPlatform::noteCounts(const std::vector<std::uint64_t>& numbers) noexcept {
  if (!journal_.keeping()) return;
  try {
    journal_.add({.type = RecordType::counts, .numbers = numbers});
  } catch (const std::exception& failure) {
    giveUp(failure.what());
  }
}

std::unique_ptr<File> JournalingPlatform::openFile(const std::string& name, OpenMode mode) {
  if (mode != OpenMode::readOnly) wholeSums_.forget(name);
  if (journal_.keeping() && mode == OpenMode::readOnly && isCoveredName(name))
    return wholeSums_.watchReads(name, PlatformWrapper::openFile(name, mode));
  if (!journal_.keeping() || mode == OpenMode::readOnly || !isCoveredName(name))
    return PlatformWrapper::openFile(name, mode);
  const auto known = files_.find(name);
  const bool present = known != files_.end() && known->second.present;
  if (coveredFile(name) == nullptr && listed_ && present) return openListedFile(name, mode);
  if (coveredFile(name) == nullptr) {
    Covered covered;
    try {
      try {
        std::unique_ptr<File> old = target().openFile(name, OpenMode::readOnly);
        covered.existed = true;
        covered.size = old->size();
        old->close();
        if (covered.size > longestCoveredFile)
          failOutOfRange(name + " is longer than the undo data covers");
      } catch (const RunFailure& failure) {
        // Something other than a file there: the opening fails as it would.
        if (failure.code() == FailureCode::notAFile) {
          std::unique_ptr<File> file = PlatformWrapper::openFile(name, mode);
          giveUp(name + " was opened where no file was");
          return file;
        }
        if (failure.code() != FailureCode::notFound) throw;
      }
      if (covered.existed) keepAccess(name);
      // A file that stood there needs a sync only once the run changes it;
      // one the opening makes is new to the disk.
      covered.unsynced = !covered.existed;
      journal_.add({.type = RecordType::fileState,
                    .name = name,
                    .existed = covered.existed,
                    .size = covered.size});
      journal_.writePending();
    } catch (const std::exception& failure) {
      giveUp(failure.what());
      return PlatformWrapper::openFile(name, mode);
    }
    FileFacts& facts = files_[name];
    facts.covered = std::move(covered);
    facts.touched = true;
  }
  std::unique_ptr<File> file = PlatformWrapper::openFile(name, mode);
  opened(name, *file, mode);
  return std::make_unique<CoveredFile>(*this, std::move(file), name);
}

std::unique_ptr<File> JournalingPlatform::openListedFile(const std::string& name, OpenMode mode) {
  // The file is there: opening it creates nothing, and what it held at its
  // first opening is the opened file's length.
  std::unique_ptr<File> file;
  try {
    file = PlatformWrapper::openFile(name, mode);
  } catch (const RunFailure& failure) {
    if (failure.code() == FailureCode::notAFile) giveUp(name + " was opened where no file was");
    throw;
  }
  try {
    Covered covered;
    covered.existed = true;
    covered.unsynced = false;  // until the run changes it
    covered.size = file->size();
    if (covered.size > longestCoveredFile)
      failOutOfRange(name + " is longer than the undo data covers");
    // Written with the record of the first change, as no opening is one.
    keepAccess(name);
    journal_.add(
        {.type = RecordType::fileState, .name = name, .existed = true, .size = covered.size});
    FileFacts& facts = files_[name];
    facts.covered = std::move(covered);
    facts.touched = true;
  } catch (const std::exception& failure) {
    giveUp(failure.what());
    return file;
  }
  opened(name, *file, mode);
  return std::make_unique<CoveredFile>(*this, std::move(file), name);
}

std::unique_ptr<File> JournalingPlatform::openReplacement(const std::string& tempName,
                                                          const std::string& targetName) {
  std::unique_ptr<File> file = PlatformWrapper::openReplacement(tempName, targetName);
  if (!journal_.keeping()) return file;
  return wholeSums_.watchWrites(tempName, std::move(file));
}

void JournalingPlatform::rename(const std::string& from, const std::string& to, bool synced) {
  keepBeforeReplacing(to);
  forgetBytes(from);
  try {
    PlatformWrapper::rename(from, to, synced);
  } catch (...) {
    // Either name may hold either file now.
    wholeSums_.forget(from);
    wholeSums_.forget(to);
    throw;
  }
  wholeSums_.renamed(from, to);
}

void JournalingPlatform::forgetBytes(const std::string& name) noexcept {
  Covered* found = coveredFile(name);
  if (found == nullptr) return;
  found->lastRead.forget();
  found->summed = PrefixSum{};
  found->length.reset();
}

void JournalingPlatform::keepBeforeReplacing(const std::string& to) {
  forgetBytes(to);
  files_[to].present = true;
  if (journal_.keeping() && isCoveredName(to) && !files_[to].keptWhole) {
    try {
      const std::optional<std::string> old = readWhole(target(), to, longestKeptText);
      if (old) keepAccess(to);
      journal_.add({.type = RecordType::whole,
                    .name = to,
                    .existed = old.has_value(),
                    .bytes = old.value_or("")});
      journal_.writePending();
      FileFacts& facts = files_[to];
      facts.keptWhole = true;
      if (!old) facts.madeWhole = true;
      facts.touched = true;
    } catch (const std::exception& failure) {
      giveUp(failure.what());
    }
  }
}

void JournalingPlatform::syncFile(const std::string& name) {
  PlatformWrapper::syncFile(name);
  if (Covered* found = coveredFile(name)) found->unsynced = false;
}

void JournalingPlatform::expectRewrites(const std::string& name) {
  if (journal_.keeping() && isCoveredName(name)) files_[name].wholeAtFirstChange = true;
}

void JournalingPlatform::removeFile(const std::string& name) {
  removeKeeping(name);
  wholeSums_.removed(name);
}

void JournalingPlatform::removeKeeping(const std::string& name) {
  if (!journal_.keeping() || !isCoveredName(name)) {
    wholeSums_.forget(name);
    return PlatformWrapper::removeFile(name);
  }
  // A file this run made, which its undo removes anyway: its record of that
  // is all the undo needs, and nothing is moved.
  const auto known = files_.find(name);
  const bool made =
      known != files_.end() &&
      ((known->second.covered && !known->second.covered->existed) || known->second.madeWhole);
  if (made) {
    wholeSums_.forget(name);
    PlatformWrapper::removeFile(name);
    forgetRemoved(name);
    return;
  }
  // The kept file's checksum, from what the run saw of it where it can (only
  // its length, for undo data that is only measured).
  FileSum old;
  try {
    old = measured_ ? measuredSum(target(), name) : finalSum(name);
  } catch (const RunFailure& failure) {
    giveUp(failure.what());
  }
  wholeSums_.forget(name);
  // Nothing there, or nothing that can be kept: removed as it would be.
  if (!journal_.keeping() || old.kind != FileSum::regular) return PlatformWrapper::removeFile(name);
  if (old.size > longestCoveredFile) {
    giveUp(name + " is longer than the undo data covers");
    return PlatformWrapper::removeFile(name);
  }
  const std::string kept = journal_.nextKeptName();
  try {
    keepAccess(name);
    journal_.add({.type = RecordType::moved,
                  .name = name,
                  .other = kept,
                  .size = old.size,
                  .hash = old.hash});
    journal_.writePending();
    target().renameFile(name, kept);
  } catch (const std::exception& failure) {
    giveUp(failure.what());
    return PlatformWrapper::removeFile(name);
  }
  journal_.keptFileMade(kept);
  forgetRemoved(name);
  files_[name].touched = true;
}

void JournalingPlatform::forgetRemoved(const std::string& name) noexcept {
  const auto found = files_.find(name);
  if (found == files_.end()) return;
  found->second.present = false;
  found->second.covered.reset();
  found->second.keptWhole = false;
  found->second.madeWhole = false;
}

void JournalingPlatform::beforeWrite(const std::string& name, File& file, std::uint64_t offset,
                                     std::string_view data) noexcept {
  Covered* found = coveredFile(name);
  if (!journal_.keeping() || found == nullptr) return;
  found->unsynced = true;
  // Bytes summed already change: the sum starts again.
  if (offset < found->summed.length) found->summed = PrefixSum{};
  try {
    const std::uint64_t end = std::min(offset + data.size(), found->size);
    bool& whole = files_[name].wholeAtFirstChange;
    if (offset < end && whole) {
      whole = false;
      keepRange(*found, name, file, 0, found->size, {}, 0);
    }
    if (offset < end) keepRange(*found, name, file, offset, end, data, offset);
    journal_.writePending();
  } catch (const std::exception& failure) {
    giveUp(failure.what());
  }
}

void JournalingPlatform::afterRead(const std::string& name, std::uint64_t offset,
                                   std::string_view bytes) noexcept {
  Covered* found = coveredFile(name);
  if (!journal_.keeping() || found == nullptr) return;
  sumLastRead(*found, offset);
  found->lastRead.read(offset, bytes);
}

void JournalingPlatform::afterWrite(const std::string& name, std::uint64_t offset,
                                    std::string_view data) noexcept {
  Covered* found = coveredFile(name);
  if (found == nullptr) return;
  std::optional<std::uint64_t>& length = found->length;
  if (length) length = std::max(*length, offset + data.size());
  found->lastRead.wrote(offset, data);
}

void JournalingPlatform::forgetLastRead(const std::string& name) noexcept {
  Covered* found = coveredFile(name);
  if (found == nullptr) return;
  found->lastRead.forget();
  found->length.reset();
}

void JournalingPlatform::afterCut(const std::string& name, std::uint64_t length) noexcept {
  if (Covered* found = coveredFile(name)) found->length = length;
}

void JournalingPlatform::opened(const std::string& name, File& file, OpenMode mode) noexcept {
  Covered* found = coveredFile(name);
  if (found == nullptr) return;
  found->length.reset();
  if (mode != OpenMode::readWrite) return;
  try {
    found->length = file.size();
  } catch (const std::exception&) {
    // Not known: the end record reads the file.
  }
}

void JournalingPlatform::beforeCut(const std::string& name, File& file,
                                   std::uint64_t length) noexcept {
  Covered* found = coveredFile(name);
  if (!journal_.keeping() || found == nullptr) return;
  found->unsynced = true;
  if (length < found->summed.length) found->summed = PrefixSum{};
  try {
    if (length < found->size) keepRange(*found, name, file, length, found->size, {}, 0);
    journal_.writePending();
  } catch (const std::exception& failure) {
    giveUp(failure.what());
  }
}

void JournalingPlatform::keepRange(Covered& covered, const std::string& name, File& file,
                                   std::uint64_t start, std::uint64_t end, std::string_view newData,
                                   std::uint64_t newOffset) {
  // The parts of [start, end) not kept yet hold the bytes from before the night.
  std::vector<std::pair<std::uint64_t, std::uint64_t>>& gaps = gaps_;
  gaps.clear();
  covered.kept.forEachGap(
      start, end, [&gaps](std::uint64_t from, std::uint64_t to) { gaps.emplace_back(from, to); });
  if (gaps.empty()) return;
  // Their old bytes: from the last read, or read with one call.
  const LastRead& lastRead = covered.lastRead;
  const std::uint64_t first = gaps.front().first;
  const std::uint64_t last = gaps.back().second;
  std::string read;
  std::string_view old;
  std::uint64_t oldOffset = first;
  if (lastRead.covers(first, last)) {
    old = lastRead.bytes();
    oldOffset = lastRead.offset();
  } else {
    read.resize(static_cast<std::size_t>(last - first));
    read.resize(file.readAt(first, read.data(), read.size()));
    old = read;
  }
  // Only the bytes whose value changes, in one record: a write of a whole
  // block that changes one record keeps that record. A cut changes every byte.
  std::vector<KeptPiece>& pieces = pieces_;
  pieces.clear();
  for (const auto& [gapStart, gapEnd] : gaps) {
    if (gapStart - oldOffset >= old.size()) break;  // past what a short read gave
    const std::string_view was = old.substr(static_cast<std::size_t>(gapStart - oldOffset),
                                            static_cast<std::size_t>(gapEnd - gapStart));
    const std::string_view now =
        newData.empty()
            ? std::string_view()
            : newData.substr(static_cast<std::size_t>(gapStart - newOffset), was.size());
    std::size_t i = newData.empty() ? 0 : firstDifference(was, now, 0, was.size());
    while (i < was.size()) {
      // Differences at most keptPieceGap bytes apart go into one piece.
      std::size_t stop = newData.empty() ? was.size() - 1 : i;
      while (stop + 1 < was.size()) {
        const std::size_t limit = std::min(was.size(), stop + keptPieceGap + 1);
        const std::size_t nextDifference = firstDifference(was, now, stop + 1, limit);
        if (nextDifference == limit) break;
        stop = nextDifference;
      }
      pieces.push_back({.offset = gapStart + i, .bytes = was.substr(i, stop + 1 - i)});
      listKept(covered.kept, gapStart + i, gapStart + stop + 1);
      i = stop + 1 < was.size() ? firstDifference(was, now, stop + 1, was.size()) : was.size();
    }
  }
  if (!pieces.empty()) journal_.addPieces(name, pieces);
}

void JournalingPlatform::listKept(KeptRanges& kept, std::uint64_t start, std::uint64_t end) {
  if (rangesLeft_ == 0) return;  // kept, not listed: see defaultRangeBudget
  const std::size_t before = kept.separateRanges();
  kept.add(start, end);
  const std::size_t after = kept.separateRanges();
  // Joining ranges frees room; one more takes it.
  if (after > before)
    rangesLeft_ -= std::min(rangesLeft_, after - before);
  else
    rangesLeft_ += before - after;
}

void JournalingPlatform::keepAccess(const std::string& name) {
  bool& kept = files_[name].accessKept;
  if (kept) return;
  kept = true;
  const std::optional<FileAccess> access = target().fileAccess(name);
  if (access)
    journal_.add({.type = RecordType::access,
                  .name = name,
                  .uid = access->uid,
                  .gid = access->gid,
                  .mode = access->mode});
}

void JournalingPlatform::giveUp(const std::string& reason) noexcept {
  journal_.giveUp(reason);
  for (auto& [name, facts] : files_) {
    facts.covered.reset();
    facts.keptWhole = false;
    facts.madeWhole = false;
  }
}

}  // namespace grmaint
