// A step's copy of the first records of a record file, for a step that comes
// back to the same file again and again in one run (the season reset's
// passes): what it read once it takes from memory later, and a write that
// would leave records as they are is not made.
#pragma once

#include <string>
#include <string_view>

#include "data/file_channel.h"

namespace grmaint {

// Holds records 1 to count() as the file holds them (bytes past the file's
// end as NUL, as a read gives them) and the file's length. The game's files
// are quiet while a run works on them; a file found at another length when
// it is opened again is read anew all the same.
class RecordCopy {
 public:
  // Precondition: the file has just been opened on `channel`. Makes the copy
  // hold records 1 to `count`: kept when it holds them and the file still has
  // the length it knows, else read through the channel (under the caller's
  // label).
  void load(FileChannel& channel, RecordNumber count);

  // Record n (1 to count()) into the channel's buffer, as readRecord would.
  void toBuffer(FileChannel& channel, RecordNumber n) const;

  // Writes records 1 to `count`, record r made in the channel's buffer by
  // `make(r)`: only the span from the first to the last record that the file
  // does not already hold as made, so one write at most (under the caller's
  // label when the channel flushes it). The copy then holds them.
  template <typename Make>
  void write(FileChannel& channel, RecordNumber count, Make make) {
    made_.clear();
    for (RecordNumber r = 1; r <= count; ++r) {
      make(r);
      made_.append(channel.recordBytes());
    }
    writeMade(channel, count);
  }

  // The channel's buffer as record n, written only when the file does not
  // already hold it so.
  void writeRecord(FileChannel& channel, RecordNumber n);

  RecordNumber count() const { return count_; }

 private:
  // Whether the file holds record r with exactly these bytes.
  bool fileHolds(RecordNumber r, std::string_view bytes) const;
  void writeMade(FileChannel& channel, RecordNumber count);
  // Forgets the copy when it is not of the open file as it stands.
  void matchOpenFile(const FileChannel& channel);
  // Takes `records`, written from record `first` on, into the copy.
  void keep(RecordNumber first, std::string_view records);

  std::string bytes_;
  std::string made_;
  std::size_t recordLength_ = 0;
  RecordNumber count_ = 0;
  std::uint64_t fileLength_ = 0;
};

}  // namespace grmaint
