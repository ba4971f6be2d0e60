#include "undo/journaling_platform.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "undo/journal_reader.h"
#include "undo/undo_files.h"

namespace grmaint {
namespace {

// Far above any text file of a game, of which a run reads at most 1 MiB;
// a night that replaces a longer one keeps no undo data.
constexpr std::uint64_t longestKeptText = longestKeptBytes;
// Unchanged bytes between two changed ones that are kept with them rather
// than starting a new piece (whose own cost, its distance and length, is
// about this).
constexpr std::size_t joinedGap = 2;
// The longest read whose bytes are held for the writes that follow it.
constexpr std::size_t longestHeldRead = 1024 * 1024;
const std::string journalName(undoJournalName);

// A file opened for writing: what each write or cut destroys is kept first.
// The bytes of its last read are held, so that a write into them (a record
// channel writes inside the window it read) keeps its old bytes without
// reading them again.
class JournalFile final : public FileWrapper {
 public:
  JournalFile(JournalingPlatform& platform, std::unique_ptr<File> target, std::string name)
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
      platform_.forgetHeld(name_);  // the file may hold part of the write
      throw;
    }
    platform_.afterWrite(name_, offset, data);
  }
  void truncate(std::uint64_t length) override {
    platform_.beforeCut(name_, *target(), length);
    platform_.forgetHeld(name_);
    FileWrapper::truncate(length);
    platform_.afterCut(name_, length);
  }

 private:
  JournalingPlatform& platform_;
  std::string name_;
};

// The first index in [from, to) where `a` and `b` differ, or `to`: equal
// stretches are passed over eight bytes at a time.
std::size_t firstDifference(std::string_view a, std::string_view b, std::size_t from,
                            std::size_t to) {
  constexpr std::size_t word = sizeof(std::uint64_t);
  while (to - from >= word) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + from, word);
    std::memcpy(&y, b.data() + from, word);
    if (x != y) break;
    from += word;
  }
  while (from < to && a[from] == b[from]) ++from;
  return from;
}

std::uint64_t keptNumber(const std::string& name) {
  return std::stoull(name.substr(undoJournalName.size() + 1));
}

}  // namespace

JournalingPlatform::~JournalingPlatform() = default;

void JournalingPlatform::begin(const std::string& today) noexcept {
  date_ = today;
  try {
    std::vector<std::string> oldKept;
    const std::optional<DayJournal> old = readDayJournal(target(), journalName);
    oldJournal_ = old.has_value();
    if (old) {
      oldKept = old->kept;
      // A run of the day stopped before its first record was whole changed
      // nothing: its journal holds no run, and this one begins anew.
      const bool noRun = !old->hasRun && old->damage.empty() && (!old->badTail || old->cutShort);
      if (old->headerValid && old->date == today && !old->undone && !old->undoBegun && !noRun) {
        if (continueDay(*old, oldKept)) return;
        startNew(oldKept);
        giveUp("the undo data of an earlier run today is incomplete or damaged");
        return;
      }
    }
    startNew(oldKept);
  } catch (const std::exception& failure) {
    giveUp(failure.what());
  }
}

bool JournalingPlatform::continueDay(const DayJournal& parsed,
                                     const std::vector<std::string>& oldKept) {
  if (!parsed.damage.empty() || (parsed.badTail && !parsed.cutShort) || !parsed.hasRun ||
      parsed.unavailable)
    return false;
  const std::string boot = target().bootId();
  if ((!parsed.runEnd || parsed.badTail) && (boot.empty() || parsed.runBoot != boot)) return false;
  touched_.insert(parsed.names.begin(), parsed.names.end());
  JournalRecord changed{.type = RecordType::changed};
  if (parsed.runEnd) {
    for (const FileSum& sum : *parsed.runEnd)
      if (sumOf(target(), sum.name) != sum) changed.names.push_back(sum.name);
  }
  journal_ = target().openFile(journalName, OpenMode::readWrite);
  journal_->truncate(parsed.validLength);  // a record cut short by a stop
  journalEnd_ = parsed.validLength;
  keptFiles_ = oldKept;
  for (const std::string& name : oldKept) nextKept_ = std::max(nextKept_, keptNumber(name) + 1);
  add({.type = RecordType::begin, .other = boot});
  if (!changed.names.empty()) add(changed);
  return true;
}

void JournalingPlatform::startNew(const std::vector<std::string>& oldKept) {
  // The old journal goes first, so that no journal is left that names a kept
  // file already removed. Where none was read, the new one's opening takes
  // whatever stands there away.
  if (oldJournal_) {
    try {
      target().removeFile(journalName);
    } catch (const RunFailure& failure) {
      if (failure.code() != FailureCode::notFound) throw;
    }
  }
  std::vector<std::string> stale = oldKept;
  try {
    for (const DirectoryEntry& entry : target().listDirectory()) {
      if (isKeptFileName(entry.name)) stale.push_back(entry.name);
      if (entry.type == EntryType::regularFile) present_.insert(entry.name);
    }
    listed_ = true;
  } catch (const RunFailure&) {
    // A directory that may not be listed: the old journal named its files.
  }
  removeKeptFiles(stale);
  // A file of its own, never one that stood there, with the game's bits.
  journal_ = target().openReplacement(journalName, "SAILORS.GRD");
  journalEnd_ = 0;
  pending_ = encodeHeader(date_);
  add({.type = RecordType::begin, .other = target().bootId()});
}

void JournalingPlatform::finish() noexcept {
  if (!journal_) return;
  try {
    // What the end record describes is on the disk before it is; a file the
    // run synced itself after its last change is not synced again.
    for (const auto& [name, covered] : covered_)
      if (covered.unsynced) target().syncFile(name);
    JournalRecord end{.type = RecordType::end};
    const std::vector<std::string> names =
        summedNames(std::vector<std::string>(touched_.begin(), touched_.end()));
    // What --undo would refuse as more than a night covers is not kept.
    if (names.size() > mostCoveredNames || keptFiles_.size() > mostCoveredNames)
      return giveUp("the night changed more files than its undo data covers");
    for (const std::string& name : names) {
      end.sums.push_back(measured_ ? measuredSum(target(), name) : finalSum(name));
      if (end.sums.back().size > longestCoveredFile)
        return giveUp(name + " is longer than the undo data covers");
    }
    add(end);
    writePending();
    journal_->flush();
    journal_->close();
    journal_.reset();
    kept_ = true;
  } catch (const std::exception& failure) {
    giveUp(failure.what());
  }
}

FileSum JournalingPlatform::finalSum(const std::string& name) {
  if (std::optional<FileSum> replaced = wholeSums_.find(name)) return *replaced;
  const auto found = covered_.find(name);
  if (found == covered_.end()) return sumOf(target(), name);
  Covered& covered = found->second;
  // The last read, which no read after it has replaced.
  sumHeld(covered, std::numeric_limits<std::uint64_t>::max());
  // Summed whole already: the file is the regular file the run opened, of the
  // length its writes left.
  if (covered.length && covered.summed.length == *covered.length)
    return {.name = name,
            .kind = FileSum::regular,
            .size = *covered.length,
            .hash = covered.summed.hash.value()};
  return sumOf(target(), name, covered.summed.hash, covered.summed.length);
}

void JournalingPlatform::sumHeld(Covered& covered, std::uint64_t nextRead) noexcept {
  const Held& held = covered.held;
  Summed& summed = covered.summed;
  const std::uint64_t end = held.offset + held.bytes.size();
  if (held.bytes.empty() || held.offset > summed.length || summed.length >= end) return;
  // The bytes from a read further on are summed from that read, which holds
  // them as the writes after it leave them.
  const std::uint64_t stop = nextRead > summed.length ? std::min(end, nextRead) : end;
  summed.hash.add(std::string_view(held.bytes)
                      .substr(static_cast<std::size_t>(summed.length - held.offset),
                              static_cast<std::size_t>(stop - summed.length)));
  summed.length = stop;
}

void JournalingPlatform::noteCounts(const std::vector<std::uint64_t>& numbers) noexcept {
  if (!journal_) return;
  try {
    add({.type = RecordType::counts, .numbers = numbers});
  } catch (const std::exception& failure) {
    giveUp(failure.what());
  }
}

std::unique_ptr<File> JournalingPlatform::openFile(const std::string& name, OpenMode mode) {
  if (mode != OpenMode::readOnly) wholeSums_.forget(name);
  if (journal_ && mode == OpenMode::readOnly && isCoveredName(name))
    return wholeSums_.watchReads(name, PlatformWrapper::openFile(name, mode));
  if (!journal_ || mode == OpenMode::readOnly || !isCoveredName(name))
    return PlatformWrapper::openFile(name, mode);
  if (covered_.count(name) == 0 && listed_ && present_.count(name) != 0)
    return openListedFile(name, mode);
  if (covered_.count(name) == 0) {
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
      add({.type = RecordType::fileState,
           .name = name,
           .existed = covered.existed,
           .size = covered.size});
      writePending();
    } catch (const std::exception& failure) {
      giveUp(failure.what());
      return PlatformWrapper::openFile(name, mode);
    }
    covered_[name] = std::move(covered);
    touched_.insert(name);
  }
  std::unique_ptr<File> file = PlatformWrapper::openFile(name, mode);
  opened(name, *file, mode);
  return std::make_unique<JournalFile>(*this, std::move(file), name);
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
    add({.type = RecordType::fileState, .name = name, .existed = true, .size = covered.size});
    covered_[name] = std::move(covered);
    touched_.insert(name);
  } catch (const std::exception& failure) {
    giveUp(failure.what());
    return file;
  }
  opened(name, *file, mode);
  return std::make_unique<JournalFile>(*this, std::move(file), name);
}

std::unique_ptr<File> JournalingPlatform::openReplacement(const std::string& tempName,
                                                          const std::string& targetName) {
  std::unique_ptr<File> file = PlatformWrapper::openReplacement(tempName, targetName);
  if (!journal_) return file;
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
  const auto found = covered_.find(name);
  if (found == covered_.end()) return;
  found->second.held.bytes.clear();
  found->second.summed = Summed{};
  found->second.length.reset();
}

void JournalingPlatform::keepBeforeReplacing(const std::string& to) {
  forgetBytes(to);
  present_.insert(to);
  if (journal_ && isCoveredName(to) && keptWhole_.count(to) == 0) {
    try {
      const std::optional<std::string> old = readWhole(target(), to, longestKeptText);
      if (old) keepAccess(to);
      add({.type = RecordType::whole,
           .name = to,
           .existed = old.has_value(),
           .bytes = old.value_or("")});
      writePending();
      keptWhole_.insert(to);
      if (!old) madeWhole_.insert(to);
      touched_.insert(to);
    } catch (const std::exception& failure) {
      giveUp(failure.what());
    }
  }
}

void JournalingPlatform::syncFile(const std::string& name) {
  PlatformWrapper::syncFile(name);
  const auto found = covered_.find(name);
  if (found != covered_.end()) found->second.unsynced = false;
}

void JournalingPlatform::expectRewrites(const std::string& name) {
  if (journal_ && isCoveredName(name)) wholeAtFirstChange_.insert(name);
}

void JournalingPlatform::removeFile(const std::string& name) {
  removeKeeping(name);
  wholeSums_.removed(name);
}

void JournalingPlatform::removeKeeping(const std::string& name) {
  if (!journal_ || !isCoveredName(name)) {
    wholeSums_.forget(name);
    return PlatformWrapper::removeFile(name);
  }
  // A file this run made, which its undo removes anyway: its record of that
  // is all the undo needs, and nothing is moved.
  const auto found = covered_.find(name);
  if ((found != covered_.end() && !found->second.existed) || madeWhole_.count(name) != 0) {
    wholeSums_.forget(name);
    PlatformWrapper::removeFile(name);
    present_.erase(name);
    covered_.erase(name);
    keptWhole_.erase(name);
    madeWhole_.erase(name);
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
  if (!journal_ || old.kind != FileSum::regular) return PlatformWrapper::removeFile(name);
  if (old.size > longestCoveredFile) {
    giveUp(name + " is longer than the undo data covers");
    return PlatformWrapper::removeFile(name);
  }
  const std::string kept = keptFileName(nextKept_++);
  try {
    keepAccess(name);
    add({.type = RecordType::moved,
         .name = name,
         .other = kept,
         .size = old.size,
         .hash = old.hash});
    writePending();
    target().renameFile(name, kept);
  } catch (const std::exception& failure) {
    giveUp(failure.what());
    return PlatformWrapper::removeFile(name);
  }
  keptFiles_.push_back(kept);
  present_.erase(name);
  covered_.erase(name);
  keptWhole_.erase(name);
  madeWhole_.erase(name);
  touched_.insert(name);
}

void JournalingPlatform::beforeWrite(const std::string& name, File& file, std::uint64_t offset,
                                     std::string_view data) noexcept {
  const auto found = covered_.find(name);
  if (!journal_ || found == covered_.end()) return;
  found->second.unsynced = true;
  // Bytes summed already change: the sum starts again.
  if (offset < found->second.summed.length) found->second.summed = Summed{};
  try {
    const std::uint64_t end = std::min(offset + data.size(), found->second.size);
    if (offset < end && wholeAtFirstChange_.erase(name) != 0)
      keepRange(found->second, name, file, 0, found->second.size, {}, 0);
    if (offset < end) keepRange(found->second, name, file, offset, end, data, offset);
    writePending();
  } catch (const std::exception& failure) {
    giveUp(failure.what());
  }
}

void JournalingPlatform::afterRead(const std::string& name, std::uint64_t offset,
                                   std::string_view bytes) noexcept {
  const auto found = covered_.find(name);
  if (!journal_ || found == covered_.end()) return;
  Held& held = found->second.held;
  sumHeld(found->second, offset);
  held.bytes.clear();
  if (bytes.size() > longestHeldRead) return;
  try {
    held.bytes.assign(bytes);
    held.offset = offset;
  } catch (const std::exception&) {
    held.bytes.clear();  // the bytes are read again when they are needed
  }
}

void JournalingPlatform::afterWrite(const std::string& name, std::uint64_t offset,
                                    std::string_view data) noexcept {
  const auto found = covered_.find(name);
  if (found == covered_.end()) return;
  std::optional<std::uint64_t>& length = found->second.length;
  if (length) length = std::max(*length, offset + data.size());
  Held& held = found->second.held;
  if (offset >= held.offset && offset - held.offset <= held.bytes.size() &&
      data.size() <= held.bytes.size() - (offset - held.offset)) {
    held.bytes.replace(static_cast<std::size_t>(offset - held.offset), data.size(), data);
  } else if (offset < held.offset + held.bytes.size() && offset + data.size() > held.offset) {
    held.bytes.clear();
  }
}

void JournalingPlatform::forgetHeld(const std::string& name) noexcept {
  const auto found = covered_.find(name);
  if (found == covered_.end()) return;
  found->second.held.bytes.clear();
  found->second.length.reset();
}

void JournalingPlatform::afterCut(const std::string& name, std::uint64_t length) noexcept {
  const auto found = covered_.find(name);
  if (found != covered_.end()) found->second.length = length;
}

void JournalingPlatform::opened(const std::string& name, File& file, OpenMode mode) noexcept {
  const auto found = covered_.find(name);
  if (found == covered_.end()) return;
  found->second.length.reset();
  if (mode != OpenMode::readWrite) return;
  try {
    found->second.length = file.size();
  } catch (const std::exception&) {
    // Not known: the end record reads the file.
  }
}

void JournalingPlatform::beforeCut(const std::string& name, File& file,
                                   std::uint64_t length) noexcept {
  const auto found = covered_.find(name);
  if (!journal_ || found == covered_.end()) return;
  found->second.unsynced = true;
  if (length < found->second.summed.length) found->second.summed = Summed{};
  try {
    if (length < found->second.size)
      keepRange(found->second, name, file, length, found->second.size, {}, 0);
    writePending();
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
  // Their old bytes: held from the last read, or read with one call.
  const Held& held = covered.held;
  const std::uint64_t first = gaps.front().first;
  const std::uint64_t last = gaps.back().second;
  std::string read;
  std::string_view old;
  std::uint64_t oldOffset = first;
  if (first >= held.offset && last <= held.offset + held.bytes.size()) {
    old = held.bytes;
    oldOffset = held.offset;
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
      // Differences at most joinedGap bytes apart go into one piece.
      std::size_t stop = newData.empty() ? was.size() - 1 : i;
      while (stop + 1 < was.size()) {
        const std::size_t limit = std::min(was.size(), stop + joinedGap + 1);
        const std::size_t nextDifference = firstDifference(was, now, stop + 1, limit);
        if (nextDifference == limit) break;
        stop = nextDifference;
      }
      pieces.push_back({.offset = gapStart + i, .bytes = was.substr(i, stop + 1 - i)});
      listKept(covered.kept, gapStart + i, gapStart + stop + 1);
      i = stop + 1 < was.size() ? firstDifference(was, now, stop + 1, was.size()) : was.size();
    }
  }
  if (!pieces.empty()) encodePieces(name, pieces, pending_);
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
  if (!accessKept_.insert(name).second) return;
  const std::optional<FileAccess> access = target().fileAccess(name);
  if (access)
    add({.type = RecordType::access,
         .name = name,
         .uid = access->uid,
         .gid = access->gid,
         .mode = access->mode});
}

void JournalingPlatform::add(const JournalRecord& record) { encodeRecord(record, pending_); }

void JournalingPlatform::writePending() {
  if (pending_.empty()) return;
  if (pending_.size() > longestJournal - std::min(journalEnd_, longestJournal))
    failOutOfRange("the undo data would be longer than " + std::to_string(longestJournal) +
                   " bytes");
  journal_->writeAt(journalEnd_, pending_);
  journalEnd_ += pending_.size();
  pending_.clear();
}

void JournalingPlatform::removeKeptFiles(const std::vector<std::string>& names) noexcept {
  for (const std::string& name : names) {
    try {
      target().removeFile(name);
    } catch (const RunFailure&) {
      // Gone already, or left for the next night to try again.
    }
  }
}

void JournalingPlatform::giveUp(const std::string& reason) noexcept {
  // The journal file is made anew: the one in hand may be the one that failed.
  journal_.reset();
  pending_.clear();
  covered_.clear();
  keptWhole_.clear();
  madeWhole_.clear();
  removeKeptFiles(keptFiles_);
  keptFiles_.clear();
  // What is left says why, so that --undo can tell the operator; when even
  // that cannot be written, nothing is left.
  std::unique_ptr<File> journal;
  try {
    journal = target().openReplacement(journalName, "SAILORS.GRD");
    std::string note = encodeHeader(date_);
    encodeRecord({.type = RecordType::unavailable, .other = reason}, note);
    journal->writeAt(0, note);
    journal->close();
  } catch (const std::exception&) {
    journal.reset();
    try {
      target().removeFile(journalName);
    } catch (const RunFailure&) {
      // Nothing more to be done; --undo finds no undo data of this night.
    }
  }
  if (!toldFailure_) {
    target().printError("grmaint: the undo data of this night could not be kept (" + reason +
                        "); grmaint --undo cannot take this night back\n");
  }
  toldFailure_ = true;
}

}  // namespace grmaint
