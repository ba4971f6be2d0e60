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
#include "data/step_labels.h"
#include "platform/platform.h"

namespace grmaint {

using RecordNumber = std::int64_t;

// Slot k (1 to fieldCount) views field k of the open record file's layout:
// its offset in the record buffer and its width. Unused slots have width 0.
struct FieldSlots {
  std::array<std::size_t, fieldCount + 1> offset{};
  std::array<std::size_t, fieldCount + 1> width{};
  std::size_t bound = 0;
};

// Records are read ahead, and written, through one window of the open file:
// a block read at once, which record writes update in place. The bytes
// written since the last flush (the dirty span) reach the file with one write
// before a read outside the window, before a write under another step label
// than theirs or outside the window, before the file is closed, and when the
// channel is abandoned. A failed flush is reported with the label of the step
// that made the writes. Once the flushes since the last one have written
// writeBackBatch bytes, their write-back toward the disk is started, so that
// the disk works while the scan goes on and the sync of the commit point
// finds little left to do. The game's files are taken to be quiet while a run
// works on them.
//
// A record read is looked at where it lies in the window; it is copied to
// the record buffer only when it is changed, or when the window does not
// hold it whole.
class FileChannel {
 public:
  // `currentStep` is the run's step label: writes remember it, and a failed
  // flush sets it back to theirs.
  FileChannel(Platform& platform, Label& currentStep)
      : platform_(platform), currentStep_(currentStep) {}

  // Opens a record file read-write (created empty when missing), binds the
  // slots and returns the record count: the length divided by the record
  // length, rounded to the nearest record (a remainder of more than half a
  // record counts as one more).
  RecordNumber openRecordFile(const RecordLayout& layout);

  // Opens a text file or a file to be written whole.
  File& openText(const std::string& name, OpenMode mode);

  // The bytes read ahead at a time (a record longer than this is read whole),
  // and the written bytes whose write-back is started together.
  static constexpr std::size_t readAheadSize = 1024 * 1024;
  static constexpr std::uint64_t writeBackBatch = 256 * 1024;

  // Record n (from 1) into the buffer; bytes past the end read as NUL, and
  // so do the holes of a sparse file, which are not read where the file is
  // longer than the window.
  void readRecord(RecordNumber n);
  // The first record from n on that holds bytes the file keeps as data, or
  // a number past the file's records when none does: the records before it
  // lie wholly in holes (or past the end) and read as NUL bytes. On a file
  // without holes, or one no longer than the window, n.
  RecordNumber nextRecordWithData(RecordNumber n);
  // The whole buffer as record n; the file grows to end with record n. A
  // flush that fails while growing the file (a full disk) cuts it back to the
  // length it had, so that no record is left torn.
  void writeRecord(RecordNumber n);
  // Writes the dirty span now.
  void flushWrites();

  // Makes every record file written through the channel since the last call
  // durable; for the commit points of a run, before the text file that marks
  // the work done is replaced, and before the run ends. The channel must be
  // closed.
  void syncWrittenFiles();
  // Every record file written through the channel in this run, in order.
  const std::vector<std::string>& filesWritten() const { return everWritten_; }

  // Slot k's text: exactly the field's width in characters.
  std::string fieldText(std::size_t k) const;
  // The same, as a view into the record buffer, valid until the buffer
  // changes or another record is read or written. Inline: it is called for
  // every record of a pass.
  std::string_view fieldView(std::size_t k) const {
    if (k < 1 || k > slots_.bound || recordLength_ == 0) failNoSlot(k);
    return {record_ + slots_.offset[k], slots_.width[k]};
  }
  // Stores `text` left-justified in slot k, cut or blank-filled to its width.
  void setField(std::size_t k, std::string_view text);
  // The whole record buffer, valid as fieldView is; and the buffer set from
  // `bytes` (one record's worth), for a record the caller already holds.
  std::string_view recordBytes() const { return {record_, recordLength_}; }
  void setRecordBytes(std::string_view bytes);
  // The open file's length as the channel knows it: the open's own, grown by
  // every write that has reached the file since.
  std::uint64_t fileLength() const { return fileLength_; }

  // Closes the open file; harmless when nothing is open. Reports a failed close.
  void closeFile();
  // Closes without reporting anything: for the error trap and cleanup paths.
  // What was written is kept: the dirty span is still written if it can be.
  void abandon() noexcept;

  bool isOpen() const { return file_ != nullptr; }
  File& file();

  // Throws unless no file is open: `name` is what was to be opened.
  void requireClosed(const std::string& name) const;

 private:
  [[noreturn]] static void failNoSlot(std::size_t k);
  // Record n's offset; the failures stay out of line, so that the check of
  // every record's number is a compare or two.
  std::uint64_t recordOffset(RecordNumber n) const {
    if (!file_ || recordLength_ == 0 || n < 1 || n > recordLimit_) failNoRecord(n);
    return static_cast<std::uint64_t>(n - 1) * recordLength_;
  }
  [[noreturn]] void failNoRecord(RecordNumber n) const;
  void resetWindow();
  // Whether the open file is no longer than the window.
  bool fitsOneWindow() const;
  // Makes the holes around `offset` (within the file) known, asking the
  // file when they are not and the file does not fit the window.
  void learnDataAt(std::uint64_t offset);
  bool knowsDataAt(std::uint64_t offset) const;
  // Whether the bytes of the file from `offset` up to `end` (or its end) are
  // known to lie in a hole.
  bool knownHole(std::uint64_t offset, std::uint64_t end) const;
  void forgetHoles() { holeFrom_ = dataStart_ = dataEnd_ = 0; }
  // The record looked at in the window, copied to the buffer to be changed.
  void ownRecord();
  void clearRecord();
  // Adds a flushed span to the write-back to start, and starts it once
  // there is enough.
  void noteWritten(std::uint64_t start, std::uint64_t end);

  Platform& platform_;
  Label& currentStep_;
  std::unique_ptr<File> file_;
  std::string fileName_;
  std::size_t recordLength_ = 0;
  RecordNumber recordLimit_ = 0;
  std::uint64_t fileLength_ = 0;
  bool wroteOpenFile_ = false;
  std::vector<std::string> writtenFiles_;
  std::vector<std::string> everWritten_;
  // The record: recordLength_ bytes at record_, which points into the window
  // while the record is looked at in place, and into buffer_ otherwise.
  std::string buffer_;
  const char* record_ = buffer_.data();
  bool recordInPlace_ = false;
  FieldSlots slots_;
  // The window: the file's bytes from windowOffset_ on, windowLength_ of
  // them, as the file holds them once the dirty span is written. Its storage
  // (windowCapacity_ bytes, never filled before use) is kept from file to file.
  std::unique_ptr<char[]> window_;
  std::size_t windowCapacity_ = 0;
  std::uint64_t windowOffset_ = 0;
  std::size_t windowLength_ = 0;
  std::uint64_t dirtyStart_ = 0;
  std::uint64_t dirtyEnd_ = 0;  // equal to dirtyStart_: nothing to write
  Label dirtyLabel_ = stepLabel::startUp;
  // Written by flushes since the last write-back was started: the span they
  // lie in, and how many bytes they wrote.
  std::uint64_t writeBackStart_ = 0;
  std::uint64_t writeBackEnd_ = 0;
  std::uint64_t writeBackBytes_ = 0;
  // What is known of the holes of the open file: the bytes from holeFrom_
  // up to dataStart_ lie in a hole, those from dataStart_ up to dataEnd_ are
  // data; a dataStart_ at the file's end or past it: holes to the end. All 0
  // while nothing is known.
  std::uint64_t holeFrom_ = 0;
  std::uint64_t dataStart_ = 0;
  std::uint64_t dataEnd_ = 0;
};

}  // namespace grmaint
