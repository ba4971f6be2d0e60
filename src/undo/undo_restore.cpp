// Taking the game back to what it was before the day's first maintenance
// run, from the undo data that the runs kept: the journal's records undone
// from the last to the first, read back in pieces between the marks that the
// plan's pass left, the ranges of a file written back span by span.
//
// The order, so that a restore stopped at any point, by a kill or by a power
// cut, leaves a state that the next --undo finishes exactly:
//  1. The journal is cut back to its valid records (a note torn by a stop),
//     the restore's beginning noted and the journal synced, before the first
//     change: from then on the journal up to there is on the disk, the
//     game's files may differ from what the run left, no night runs, and the
//     next --undo resumes (from the last note) over the game as the notes
//     say it is. Before the first change to a file since the last note, its
//     name is noted on the disk the same way: a stop before the next note
//     may leave that file anywhere between the two states.
//  2. The records are undone with no sync of their own: the ranges and the
//     cuts to a file's old length, the removals, the texts put back whole
//     and the kept files GRMAINT.UND.N moved back under their names (renames
//     left to the directory's next sync). Done again, each gives the same
//     result: a range or a text its bytes, a removal of nothing, a kept file
//     that is no longer there (moved back already) is passed over.
//  3. A note says that the records from a number on are done, with the
//     checksum of every file changed since the last note. Before it is
//     written, every file the restore opened and every text it put back is
//     synced, then the directory: everything the note covers is on the disk
//     before the note can be. The note is synced before the restore goes on,
//     so that notes reach the disk in their order.
//  4. A removal, text or move back of a name is done only when no record
//     since the last note touched that name (else a note comes first), so
//     that a restore resumed from a note never does one of them again after
//     what followed it there: never removes a file that an earlier record
//     has since moved back, nor writes ranges into it.
//     A file's owner, group and bits are given back by the record kept
//     before its first change, undone after the records of that change.
//  5. The end: a last note as in 3, then the restore's end noted and the
//     journal synced. The undo data is marked undone only once the game is
//     back on the disk; the next run discards it.
#include "undo/undo_restore.h"

#include <algorithm>
#include <set>

#include "data/game_files.h"
#include "data/text_file.h"
#include "text/text_helpers.h"
#include "undo/restore_writer.h"
#include "undo/undo_files.h"

namespace grmaint {
namespace {

const std::string journalName(undoJournalName);

void removeIfThere(Platform& platform, const std::string& name) {
  try {
    platform.removeFile(name);
  } catch (const RunFailure& failure) {
    if (failure.code() != FailureCode::notFound) throw;
  }
}

[[noreturn]] void changedWhileRead() {
  throw RunFailure(FailureCode::ioError, "GRMAINT.UND changed while --undo read it", journalName,
                   "changed while read");
}

// The journal as a restore reads it back and appends its notes to it: each
// note reaches the file (the system's cache) before the restore goes on.
class RestoreJournal {
 public:
  RestoreJournal(Platform& platform, std::uint64_t end)
      : file_(platform.openFile(journalName, OpenMode::readWrite)), end_(end) {}
  void append(const JournalRecord& record) {
    // A note cut short by a stop goes with the first note: a restore that
    // fails before it leaves the undo data as it found it.
    if (!cut_) file_->truncate(end_);
    cut_ = true;
    std::string bytes;
    encodeRecord(record, bytes);
    file_->writeAt(end_, bytes);
    end_ += bytes.size();
  }
  void sync() { file_->flush(); }
  void close() {
    file_->flush();
    file_->close();
  }
  // The records that begin in [from, to), which the plan's pass checked:
  // their bytes into `bytes`, where each begins into `starts`.
  void read(std::uint64_t from, std::uint64_t to, std::string& bytes,
            std::vector<std::size_t>& starts) {
    bytes.resize(static_cast<std::size_t>(to - from));
    if (file_->readAt(from, bytes.data(), bytes.size()) != bytes.size()) changedWhileRead();
    starts.clear();
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t length = framedLength(std::string_view(bytes).substr(at));
      if (length == 0) changedWhileRead();
      starts.push_back(at);
      at += length;
    }
  }

 private:
  std::unique_ptr<File> file_;
  std::uint64_t end_;
  bool cut_ = false;
};

// The restore's progress: what it did since its last note is made durable
// and then noted at once.
class Restore {
 public:
  // `noteBeginning`: the restore's beginning is not noted yet.
  Restore(Platform& platform, RestoreJournal& journal, bool noteBeginning)
      : platform_(platform), journal_(journal), files_(platform), noteBeginning_(noteBeginning) {}

  // Undoes record number `index`.
  void undo(const JournalRecord& record, std::size_t index) {
    switch (record.type) {
      case RecordType::range:
        aboutToChange(record.name);
        files_.put(record.name, record.offset, record.bytes);
        break;
      case RecordType::pieces: {
        aboutToChange(record.name);
        // A record's pieces never overlap, so their order does not matter to
        // the bytes; from the last to the first, they go on downwards from
        // the span of the record after them, as that one's did.
        std::size_t end = record.bytes.size();
        for (std::size_t k = record.pieces.size(); k > 0; --k) {
          const RecordPiece& piece = record.pieces[k - 1];
          end -= piece.length;
          files_.put(record.name, piece.offset,
                     std::string_view(record.bytes).substr(end, piece.length));
        }
        break;
      }
      case RecordType::fileState:
        if (record.existed) {
          aboutToChange(record.name);
          files_.cut(record.name, record.size);
        } else {
          changeName(record.name, [&] { removeIfThere(platform_, record.name); });
        }
        break;
      case RecordType::whole:
        changeName(record.name, [&] {
          if (!record.existed) return removeIfThere(platform_, record.name);
          const std::string temp = replacementName(record.name);
          std::unique_ptr<File> file = platform_.openReplacement(temp, record.name);
          file->writeAt(0, record.bytes);
          file->close();
          platform_.renameFileUnsynced(temp, record.name);
          putBackWhole_.push_back(record.name);
        });
        break;
      case RecordType::access:
        // Comes before the records of the file's first change, so it is
        // undone after them: over the bytes they put back, and before the
        // note that covers them, so that a restore stopped between the two
        // gives the file its owner and bits again when resumed.
        aboutToChange(record.name);
        platform_.setFileAccess(record.name,
                                {.uid = record.uid, .gid = record.gid, .mode = record.mode});
        break;
      case RecordType::moved:
        changeName(record.name, [&] {
          // A kept file no longer there was moved back by a restore stopped
          // since; the directory's sync below makes that durable.
          if (keptLength(platform_, record.other))
            platform_.renameFileUnsynced(record.other, record.name);
        });
        break;
      default:
        break;
    }
    if (touched_.empty() || record.name != lastTouched_) {
      touched_.insert(record.name);
      lastTouched_ = record.name;
    }
    done_ = index;
  }

  // The restore's end, which notes all as done. The temporary files that a
  // night stopped in a whole write left go first: they are no part of the
  // game before the night.
  void finish() {
    for (const std::string_view name : temporaryFileNames) {
      try {
        removeIfThere(platform_, std::string(name));
      } catch (const RunFailure&) {
        // Left for the next run, which removes them before it writes anything.
      }
    }
    syncDone();
    journal_.append({.type = RecordType::undone});
    journal_.sync();
  }

  // After a failure: what was done is noted as far as it can be, so that the
  // next --undo finds every file as a note says.
  void noteWhatWasDone() noexcept {
    try {
      checkpoint();
    } catch (const std::exception&) {
      // The files the restore began to change are noted as such already.
    }
  }

  // Whether the restore changed a game file (or began to).
  bool changedAny() const { return changedAny_; }

 private:
  // A removal, a file put back whole or a kept file moved back: never done
  // where a record since the last note touched the same name, so that a
  // restore resumed from that note never does it again after what followed
  // it there.
  template <typename Change>
  void changeName(const std::string& name, const Change& change) {
    if (touched_.count(name) != 0) checkpoint();
    aboutToChange(name);
    files_.close(name);
    change();
  }

  // Before the first change to `name` since the last note, the journal says
  // on the disk that it begins to change: a restore stopped before the next
  // note may have left the file anywhere between the two states.
  void aboutToChange(const std::string& name) {
    if (touched_.count(name) != 0) return;
    // The first change of all is preceded by the note of the restore's
    // beginning, on the disk with this one: until then a failure leaves the
    // game and its undo data as they were.
    if (noteBeginning_) journal_.append({.type = RecordType::undoBegun});
    noteBeginning_ = false;
    journal_.append({.type = RecordType::undoChanging, .name = name});
    journal_.sync();
    touched_.insert(name);
    changedAny_ = true;
  }

  // Every file the restore opened or put back whole is synced, then the
  // directory, and only then the note that the records from done_ on are
  // done.
  void checkpoint() {
    syncDone();
    JournalRecord note{.type = RecordType::undoProgress, .offset = done_};
    for (const std::string& name : touched_)
      if (isCoveredName(name)) note.sums.push_back(sumOf(platform_, name));
    journal_.append(note);
    journal_.sync();
    putBackWhole_.clear();
    touched_.clear();
    lastTouched_.clear();
  }

  void syncDone() {
    files_.syncAll();
    for (const std::string& name : putBackWhole_) platform_.syncFile(name);
    platform_.syncDirectory();
  }

  Platform& platform_;
  RestoreJournal& journal_;
  RestoreWriter files_;
  std::set<std::string> touched_;  // names of the records done since the last note
  std::string lastTouched_;
  std::vector<std::string> putBackWhole_;
  std::uint64_t done_ = 0;
  bool noteBeginning_;
  bool changedAny_ = false;
};

void restoreAll(const UndoPlan& plan, RestoreJournal& journal, Restore& restore) {
  std::string bytes;
  std::vector<std::size_t> starts;
  JournalRecord record;
  // Backwards, so that of all the day's records of a range the earliest one,
  // from before the day, is written last.
  for (std::size_t m = plan.marks.size(); m > 0; --m) {
    const JournalMark& from = plan.marks[m - 1];
    if (from.index >= plan.toUndo) continue;
    const std::uint64_t to = m < plan.marks.size() ? plan.marks[m].offset : plan.journalLength;
    journal.read(from.offset, to, bytes, starts);
    for (std::size_t k = starts.size(); k > 0; --k) {
      const std::size_t index = from.index + k - 1;
      if (index >= plan.toUndo) continue;
      if (scanRecord(std::string_view(bytes).substr(starts[k - 1]), record, false).result !=
          RecordScan::whole)
        changedWhileRead();
      restore.undo(record, index);
    }
  }
  restore.finish();
}

}  // namespace

void carryOutUndo(Platform& platform, const UndoPlan& plan, bool* changed) {
  RestoreJournal journal(platform, plan.journalLength);
  Restore restore(platform, journal, !plan.resuming);
  try {
    restoreAll(plan, journal, restore);
  } catch (...) {
    if (changed != nullptr) *changed = restore.changedAny();
    if (restore.changedAny()) restore.noteWhatWasDone();
    throw;
  }
  journal.close();
}

}  // namespace grmaint
