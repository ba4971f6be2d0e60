// The platform that keeps the night's undo data: over the platform of the
// game directory, once begun, it keeps before each change what the change
// destroys, and passes the change on unaltered. Keeping the undo data never
// changes what the run does: whatever keeping fails (a full disk, a quota, a
// GRMAINT.UND that is a directory or may not be written), the undo data is
// discarded as far as it can be, the operator is told once on standard
// error, and from then on every call only passes through.
//
// Durability: each record reaches the journal file (the system's cache)
// before the change it covers, so that a process stopped dead at any point
// leaves undo data that restores the state before the run. The journal is
// synced once, at the end, after the files the run wrote; the run's begin
// record holds the machine's boot id, so that a journal whose end is
// missing is taken as the undo data of a run stopped dead on the same boot
// (whole in the cache) and as incomplete after a restart (power may have cut
// what had not reached the disk).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/last_read.h"
#include "platform/platform_wrapper.h"
#include "undo/fast_hash.h"
#include "undo/journal_file.h"
#include "undo/kept_ranges.h"
#include "undo/undo_journal.h"
#include "undo/whole_sums.h"

namespace grmaint {

class JournalingPlatform : public PlatformWrapper {
 public:
  // How many separate ranges a night lists as kept, over all its files (16
  // bytes each: 256 KiB), so that the memory of the undo data stays the same
  // however many records a night changes. Past it, a range kept is no longer
  // listed, and a write over it again keeps its bytes again, as they are by
  // then: the undo data grows only by what the night writes twice, and stays
  // right, because --undo puts the kept ranges back from the last to the
  // first, so that the oldest bytes of a range are the ones left. The nights
  // that write a range twice (the reset's passes over the small files) list
  // far fewer ranges than this; the expiry of a large GAB.GRD, which writes
  // each record once in increasing order, is the one that goes past it.
  static constexpr std::size_t defaultRangeBudget = 16 * 1024;

  // With `measured`, as a preview of the run keeps it, the undo data is only
  // measured: its end record holds the files' lengths without reading them
  // for their checksums, at the same length, since nothing reads it back.
  explicit JournalingPlatform(Platform& target, std::size_t rangeBudget = defaultRangeBudget,
                              bool measured = false)
      : PlatformWrapper(target), journal_(target), rangesLeft_(rangeBudget), measured_(measured) {}
  ~JournalingPlatform() override;

  // Starts keeping undo data for the run of `today` (MM-DD-YYYY): a journal of
  // another day (or one already undone) is discarded with its kept files and
  // a new one begun; the day's own is added to.
  void begin(const std::string& today) noexcept;
  // Ends the run's undo data: the files the run wrote are synced, then the end
  // record with what the run left, then the journal.
  void finish() noexcept;
  // Whether the run's undo data is whole so far.
  bool keeping() const { return journal_.keeping(); }
  // Adds what the run did (its history counts) to the undo data; written
  // with the end record.
  void noteCounts(const std::vector<std::uint64_t>& numbers) noexcept;
  // Whether the run's undo data was finished whole: --undo can take the
  // night back.
  bool kept() const { return journal_.state() == JournalState::finished; }

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override;
  // A replacement's writes, and the reads of a file opened for reading, are
  // summed, so that a file they cover whole needs no read for the end record.
  std::unique_ptr<File> openReplacement(const std::string& tempName,
                                        const std::string& targetName) override;
  void removeFile(const std::string& name) override;
  void syncFile(const std::string& name) override;
  // The file is kept whole at its first change this run (in one record, with
  // the bytes the run's first read of it holds), so that the passes after
  // it add nothing to the undo data.
  void expectRewrites(const std::string& name) override;
  // Keeps the old text of the file renamed over, for both renames.
  void rename(const std::string& from, const std::string& to, bool synced) override;

 private:
  // A file opened for writing, whose reads, writes and cuts come to the
  // hooks below.
  class CoveredFile;

  void beforeWrite(const std::string& name, File& file, std::uint64_t offset,
                   std::string_view data) noexcept;
  void beforeCut(const std::string& name, File& file, std::uint64_t length) noexcept;
  // What a read or a write through such a file passed: the bytes now there.
  // The checksum of a file that the run reads from its start on in order
  // comes from these reads, not from reading the file again at the end.
  void afterRead(const std::string& name, std::uint64_t offset, std::string_view bytes) noexcept;
  void afterWrite(const std::string& name, std::uint64_t offset, std::string_view data) noexcept;
  // The file's bytes and length are no longer known (a cut, a failed write);
  // a cut that passed leaves the length it asked for.
  void forgetLastRead(const std::string& name) noexcept;
  void afterCut(const std::string& name, std::uint64_t length) noexcept;
  // The length of the file opened for writing, as its opening found it; for
  // an append, which writes wherever the end is, nothing.
  void opened(const std::string& name, File& file, OpenMode mode) noexcept;

  struct Covered {
    bool existed = false;
    std::uint64_t size = 0;  // at the first opening
    KeptRanges kept;
    LastRead lastRead;
    // The checksum of the file's first bytes, as they are now: fed the bytes
    // of the last read that follow them when the next read replaces them,
    // and begun again by a change to the bytes summed.
    PrefixSum summed;
    bool unsynced = true;  // opened, or changed since the run last synced it
    // The file's length now, as its opening and the writes and cuts since
    // left it; nothing when it is not known (an append, a failed write, a
    // rename). A file summed up to it needs no opening for the end record.
    std::optional<std::uint64_t> length;
  };
  // What the run's undo data knows of one file, by its name.
  struct FileFacts {
    std::optional<Covered> covered;  // opened for writing this run
    // A regular file of the directory as this run's undo data began, kept
    // up to date by the run's renames and removals (see listed_).
    bool present = false;
    bool touched = false;             // the day's undo data covers it
    bool accessKept = false;          // its owner, group and bits are kept this run
    bool keptWhole = false;           // its old text kept whole before a rename over it
    bool madeWhole = false;           // of those, one that was not there
    bool wholeAtFirstChange = false;  // kept whole at its first change
  };

  // The removal, with what the removed file held kept first.
  void removeKeeping(const std::string& name);
  // The first opening for writing of a file the directory's listing showed.
  std::unique_ptr<File> openListedFile(const std::string& name, OpenMode mode);
  // Keeps the old bytes of [start, end) not kept yet whose value `newData`
  // (placed at `newOffset`; empty for a cut) changes.
  void keepRange(Covered& covered, const std::string& name, File& file, std::uint64_t start,
                 std::uint64_t end, std::string_view newData, std::uint64_t newOffset);
  // Lists [start, end) as kept while the budget of listed ranges lasts.
  void listKept(KeptRanges& kept, std::uint64_t start, std::uint64_t end);
  // Keeps the old text of `to` before the first rename over it this run.
  void keepBeforeReplacing(const std::string& to);
  // Passes the bytes of the last read that follow those summed to the sum,
  // up to the offset of the read that replaces them (all of them for a read
  // before the bytes summed, or at the end).
  void sumLastRead(Covered& covered, std::uint64_t nextRead) noexcept;
  // The file's bytes are no longer those of the last read or summed (a
  // rename over it or away from it).
  void forgetBytes(const std::string& name) noexcept;
  // The end record's entry for `name`: from the bytes summed during the run
  // and those after them, which only are read.
  FileSum finalSum(const std::string& name);
  // Before the first record of the run that covers `name` while it is
  // there: its owner, group and bits, so that the undo gives them back.
  void keepAccess(const std::string& name);
  // The facts a removal or a move aside leaves of `name`.
  void forgetRemoved(const std::string& name) noexcept;
  // The file opened for writing this run, or none.
  Covered* coveredFile(const std::string& name) noexcept;
  // Gives the journal up and forgets what the run's undo data held.
  void giveUp(const std::string& reason) noexcept;

  JournalFile journal_;
  // Separate ranges that may still be listed as kept this run.
  std::size_t rangesLeft_;
  // Scratch of keepRange, kept from write to write.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps_;
  std::vector<KeptPiece> pieces_;
  std::map<std::string, FileFacts> files_;
  WholeSums wholeSums_;
  bool listed_ = false;  // whether the directory's regular files are known
  bool measured_;
};

}  // namespace grmaint
