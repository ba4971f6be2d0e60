// Reading the undo journal in chunks, record by record, so that the memory a
// reading takes is a chunk and the longest record whatever the journal's
// length: what a restore or a run needs of the journal is gathered as its
// records pass, never by holding them all.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "undo/undo_journal.h"

namespace grmaint {

class JournalReader {
 public:
  // Reads `file`, of `size` bytes, from its start: the header first.
  JournalReader(File& file, std::uint64_t size);

  bool headerValid() const { return headerValid_; }
  const std::string& date() const { return date_; }

  // Reads the next valid record into `record` (whose strings keep their
  // room); false once the valid records end, the facts of the tail known.
  bool next(JournalRecord& record);
  // Of the record that `next` gave: how many records come before it, and
  // where it begins.
  std::size_t index() const { return count_ - 1; }
  std::uint64_t offset() const { return offset_; }

  // The header and the valid records read so far.
  std::uint64_t validLength() const { return validLength_; }
  // Once `next` gave false: bytes follow the valid records that are no
  // whole valid record; those bytes could be an append stopped part-way
  // (cut short by the end of the file); the type byte they begin with, 0
  // when there is none.
  bool badTail() const { return badTail_; }
  bool cutShort() const { return cutShort_; }
  // The bytes after the valid records begin as a record longer than any
  // of its type: damage, not a stopped append.
  bool tooLong() const { return tooLong_; }
  unsigned tailType() const { return tailType_; }
  // The first valid record whose content makes no sense, as parseJournal
  // tells it; "" when none.
  const std::string& damage() const { return damage_; }

 private:
  // Whether `count` bytes from the next record on are in the buffer, reading
  // more when the file holds them; never reads past the file's end.
  bool fill(std::size_t count);
  std::size_t available() const;
  // `runsPastEnd`: the record there, or its frame, would end past the file's end.
  void endAtTail(bool runsPastEnd);

  File& file_;
  std::uint64_t size_;
  std::string buffer_;
  std::uint64_t bufferStart_ = 0;  // the file offset of buffer_[0]
  std::uint64_t at_ = 0;           // where the next record begins
  std::uint64_t offset_ = 0;
  std::uint64_t validLength_ = 0;
  std::size_t count_ = 0;
  std::string date_;
  std::string damage_;
  std::string lastRangeName_;
  // Where the moved records keep files: each name once.
  std::set<std::string> kept_;
  bool headerValid_ = false;
  bool ended_ = false;
  bool badTail_ = false;
  bool cutShort_ = false;
  bool tooLong_ = false;
  unsigned tailType_ = 0;
};

// What a run that comes again on the journal's day needs of it, gathered in
// one reading in chunks: whether it can be added to, the files it names and
// keeps, and the last run's beginning and end.
struct DayJournal {
  bool headerValid = false;
  std::string date;
  std::vector<std::string> kept;  // where its moved records keep deleted files
  std::set<std::string> names;    // every file its records name
  bool unavailable = false;
  bool undoBegun = false;
  bool undone = false;
  std::string damage;  // as parseJournal tells it
  bool badTail = false;
  bool cutShort = false;
  std::uint64_t validLength = 0;
  bool hasRun = false;                         // a begin record
  std::string runBoot;                         // the last run's boot id
  std::optional<std::vector<FileSum>> runEnd;  // the last run's end record
};

// The journal `name` read so; nothing when no regular file stands there.
// Throws RunFailure(outOfRange) for one longer than any night's, and the
// RunFailure of a failed read.
std::optional<DayJournal> readDayJournal(Platform& platform, const std::string& name);

}  // namespace grmaint
