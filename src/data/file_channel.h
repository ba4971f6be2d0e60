// The single file channel: at most one file is open at any time, and a
// record file opened on it has one record buffer with its field slots.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/record_layout.h"
#include "run/platform.h"

namespace grmaint {

using RecordNumber = std::int64_t;

// Slot k (1 to fieldCount) views field k of the open record file's layout:
// its offset in the record buffer and its width. Unused slots have width 0.
struct FieldSlots {
  std::array<std::size_t, fieldCount + 1> offset{};
  std::array<std::size_t, fieldCount + 1> width{};
  std::size_t bound = 0;
};

class FileChannel {
 public:
  explicit FileChannel(Platform& platform) : platform_(platform) {}

  // Opens a record file read-write (created empty when missing), binds the
  // slots and returns the record count: the length divided by the record
  // length, rounded to the nearest record (a remainder of more than half a
  // record counts as one more).
  RecordNumber openRecordFile(const RecordLayout& layout);

  // Opens a text file or a file to be written whole.
  File& openText(const std::string& name, OpenMode mode);

  // Record n (from 1) into the buffer; bytes past the end read as NUL.
  // Records are read ahead in blocks; the block is kept equal to the file's
  // bytes by every write made through the channel.
  void readRecord(RecordNumber n);
  // The whole buffer as record n, written to the file at once; the file grows
  // to end with record n. A write that fails while growing the file (a full
  // disk) cuts it back to the length it had, so that no record is left torn.
  void writeRecord(RecordNumber n);

  // Makes every record file written through the channel since the last call
  // durable; for the commit points of a run, before the text file that marks
  // the work done is replaced, and before the run ends. The channel must be
  // closed.
  void syncWrittenFiles();

  // Slot k's text: exactly the field's width in characters.
  std::string fieldText(std::size_t k) const;
  // Stores `text` left-justified in slot k, cut or blank-filled to its width.
  void setField(std::size_t k, std::string_view text);

  // Closes the open file; harmless when nothing is open. Reports a failed close.
  void closeFile();
  // Closes without reporting anything: for the error trap and cleanup paths.
  void abandon() noexcept;

  bool isOpen() const { return file_ != nullptr; }
  File& file();
  const FieldSlots& slots() const { return slots_; }

  // Throws unless no file is open: `name` is what was to be opened.
  void requireClosed(const std::string& name) const;

 private:
  std::uint64_t recordOffset(RecordNumber n) const;

  Platform& platform_;
  std::unique_ptr<File> file_;
  std::string fileName_;
  std::size_t recordLength_ = 0;
  std::uint64_t fileLength_ = 0;
  bool wroteOpenFile_ = false;
  std::vector<std::string> writtenFiles_;
  std::string buffer_;
  FieldSlots slots_;
  // Read-ahead: the file's bytes from readAheadOffset_ on, as many as were there.
  std::string readAhead_;
  std::uint64_t readAheadOffset_ = 0;
};

}  // namespace grmaint
