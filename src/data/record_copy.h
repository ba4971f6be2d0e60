// A step's copy of the first records of a record file, for a step that comes
// back to the same file again and again in one run (the season reset's
// passes): what it read once it takes from memory later, what it made of a
// record it makes again only when the record or what it is made from
// changed, and a write that would leave records as they are is not made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/file_channel.h"

namespace grmaint {

// Holds records 1 to count() as the file holds them (bytes past the file's
// end as NUL, as a read gives them) and the file's length. The game's files
// are quiet while a run works on them; a file found at another length when
// it is opened again is read anew all the same.
//
// A record is renewed when the copy takes it from the file or a write
// changes its bytes, until the next write: a caller that keeps what it made
// of each record (a table entry) needs to make it again only for the renewed
// ones, and it then holds what making it from every record would give.
class RecordCopy {
 public:
  // Precondition: the file has just been opened on `channel`. Makes the copy
  // hold records 1 to `count`: kept when it holds them and the file still has
  // the length it knows, else read through the channel (under the caller's
  // label), every record renewed.
  void load(FileChannel& channel, RecordNumber count);

  // Record n (1 to count()) into the channel's buffer, as readRecord would.
  void toBuffer(FileChannel& channel, RecordNumber n) const;
  bool renewed(RecordNumber n) const {
    return n >= 1 && n <= count_ && renewed_[static_cast<std::size_t>(n - 1)] != 0;
  }

  // Writes records 1 to `count`, record r made in the channel's buffer by
  // `make(r)`. A record that the file holds and that is neither renewed nor
  // `changed(r)` (what it is made from is as it was when it was last made)
  // is taken as the file holds it, without making it. Only the span from
  // the first to the last record that the file does not already hold as
  // made is written, so one write at most (under the caller's label when the
  // channel flushes it). The copy then holds them, renewed where they changed.
  template <typename Make, typename Changed>
  void write(FileChannel& channel, RecordNumber count, Make make, Changed changed) {
    matchOpenFile(channel);
    made_.clear();
    for (RecordNumber r = 1; r <= count; ++r) {
      if (inFile(r) && !renewed(r) && !changed(r)) {
        made_.append(record(r));
      } else {
        make(r);
        made_.append(channel.recordBytes());
      }
    }
    writeMade(channel, count);
  }

  // The channel's buffer as record n, written only when the file does not
  // already hold it so.
  void writeRecord(FileChannel& channel, RecordNumber n);

  RecordNumber count() const { return count_; }

 private:
  std::string_view record(RecordNumber r) const;
  // Whether the copy holds record r and the file holds all of it.
  bool inFile(RecordNumber r) const;
  bool fileHolds(RecordNumber r, std::string_view bytes) const {
    return inFile(r) && record(r) == bytes;
  }
  void writeMade(FileChannel& channel, RecordNumber count);
  // Forgets the copy when it is not of the open file as it stands.
  void matchOpenFile(const FileChannel& channel);
  // Takes `records`, written from record `first` on, into the copy.
  void keep(RecordNumber first, std::string_view records);

  std::string bytes_;
  std::vector<char> renewed_;  // one a record held
  std::string made_;
  std::size_t recordLength_ = 0;
  RecordNumber count_ = 0;
  std::uint64_t fileLength_ = 0;
};

}  // namespace grmaint
