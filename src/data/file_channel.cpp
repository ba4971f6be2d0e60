#include "data/file_channel.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/failure.h"

namespace grmaint {

void FileChannel::requireClosed(const std::string& name) const {
  if (file_) {
    throw RunFailure(FailureCode::ioError,
                     "cannot open " + name + " while " + fileName_ + " is open");
  }
}

RecordNumber FileChannel::openRecordFile(const RecordLayout& layout) {
  const std::string name(layout.fileName);
  requireClosed(name);
  if (layout.widths.size() > fieldCount) failOutOfRange(name + " has too many fields");
  file_ = platform_.openFile(name, OpenMode::readWrite);
  fileName_ = name;
  recordLength_ = layout.recordLength;
  buffer_.assign(recordLength_, '\0');
  clearRecord();
  slots_ = FieldSlots{};
  std::size_t offset = 0;
  for (std::size_t k = 1; k <= layout.widths.size(); ++k) {
    slots_.offset[k] = offset;
    slots_.width[k] = layout.widths[k - 1];
    offset += layout.widths[k - 1];
  }
  slots_.bound = layout.widths.size();
  // The last record whose offset a signed 64-bit number holds, divided out
  // once here rather than for every record.
  recordLimit_ = static_cast<RecordNumber>(std::numeric_limits<std::int64_t>::max() /
                                           static_cast<std::int64_t>(recordLength_));
  resetWindow();
  wroteOpenFile_ = false;
  const std::uint64_t length = file_->size();
  fileLength_ = length;
  return static_cast<RecordNumber>(recordsInLength(length, recordLength_));
}

File& FileChannel::openText(const std::string& name, OpenMode mode) {
  requireClosed(name);
  file_ = platform_.openFile(name, mode);
  fileName_ = name;
  // Length 0 marks a text file; setField and setRecordBytes refuse to work on it.
  recordLength_ = 0;
  buffer_.clear();
  clearRecord();
  return *file_;
}

File& FileChannel::file() {
  if (!file_) throw RunFailure(FailureCode::ioError, "no file is open");
  return *file_;
}

void FileChannel::failNoRecord(RecordNumber n) const {
  if (!file_ || recordLength_ == 0) {
    throw RunFailure(FailureCode::ioError, "no record file is open");
  }
  failOutOfRange("record " + std::to_string(n) + " of " + fileName_);
}

void FileChannel::failNoSlot(std::size_t k) { failOutOfRange("field slot " + std::to_string(k)); }

void FileChannel::resetWindow() {
  windowOffset_ = 0;
  windowLength_ = 0;
  dirtyStart_ = dirtyEnd_ = 0;
  writeBackBytes_ = 0;
  forgetHoles();
  // The window must hold at least one whole record. It is kept from file to file and only grows;
  // its bytes start out unset, and windowLength_ tells how many count.
  const std::size_t wanted = std::max(readAheadSize, recordLength_);
  if (windowCapacity_ < wanted) {
    window_ = std::make_unique_for_overwrite<char[]>(wanted);
    windowCapacity_ = wanted;
  }
}

// Makes buffer_ the current record. It must follow each change of the buffer's size or content by
// assign or clear, which may move its storage.
void FileChannel::clearRecord() {
  record_ = buffer_.data();
  recordInPlace_ = false;
}

// Copies a record that lies in the window to buffer_ before it is changed, so that an edit without
// writeRecord never reaches the file.
void FileChannel::ownRecord() {
  if (!recordInPlace_) return;
  std::memcpy(buffer_.data(), record_, recordLength_);
  clearRecord();
}

// What is known is a hole from holeFrom_ to dataStart_, then data up to dataEnd_. With no data
// before the file's end, the hole runs to that end and every offset from holeFrom_ on is known.
bool FileChannel::knowsDataAt(std::uint64_t offset) const {
  return offset >= holeFrom_ && (offset < dataEnd_ || dataStart_ >= fileLength_);
}

bool FileChannel::knownHole(std::uint64_t offset, std::uint64_t end) const {
  return knowsDataAt(offset) && std::min(end, fileLength_) <= dataStart_;
}

bool FileChannel::fitsOneWindow() const { return fileLength_ <= windowCapacity_; }

void FileChannel::learnDataAt(std::uint64_t offset) {
  // A file that one read takes whole is read whole: its holes read as NUL
  // bytes, and asking where they lie would cost more than the read.
  if (offset >= fileLength_ || fitsOneWindow() || knowsDataAt(offset)) return;
  // The file's holes as the writes leave them.
  flushWrites();
  const DataRegion region = file_->dataFrom(offset);
  holeFrom_ = offset;
  dataStart_ = std::max(offset, std::min(region.start, fileLength_));
  dataEnd_ = std::max(dataStart_, std::min(region.end, fileLength_));
}

RecordNumber FileChannel::nextRecordWithData(RecordNumber n) {
  const std::uint64_t offset = recordOffset(n);
  const bool held =
      offset >= windowOffset_ && offset + recordLength_ <= windowOffset_ + windowLength_;
  if (held || offset >= fileLength_ || fitsOneWindow()) return n;
  learnDataAt(offset);
  if (!knownHole(offset, offset + recordLength_)) return n;
  // The record that holds the first byte of data, or the one after the
  // last record that starts within the file.
  const std::uint64_t next =
      dataStart_ < fileLength_ ? dataStart_ : fileLength_ + recordLength_ - 1;
  return static_cast<RecordNumber>(next / recordLength_) + 1;
}

void FileChannel::readRecord(RecordNumber n) {
  const std::uint64_t offset = recordOffset(n);
  const bool held =
      offset >= windowOffset_ && offset + recordLength_ <= windowOffset_ + windowLength_;
  if (!held) {
    // Unwritten bytes exist only in the window, so they must go out before it is refilled. The
    // length is then 0 until the read succeeds, so a failed read leaves no stale bytes in use.
    flushWrites();
    windowLength_ = 0;
    // Nothing is asked of the system past the end the channel knows.
    const std::uint64_t left = offset < fileLength_ ? fileLength_ - offset : 0;
    auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(windowCapacity_, left));
    if (wanted > 0) {
      learnDataAt(offset);
      if (knownHole(offset, offset + recordLength_)) {
        // The NUL bytes of a hole, up to the data after it, without a read.
        wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, dataStart_ - offset));
        std::fill_n(window_.get(), wanted, '\0');
        windowLength_ = wanted;
      } else {
        // Read ahead no further than the data goes, past a hole's start
        // only for the rest of the record that the data ends in.
        if (offset >= dataStart_ && offset < dataEnd_) {
          // Rounded up to whole records: from offset 0 with data up to 250 and records of 100
          // bytes, 3 records or 300 bytes are read.
          const std::uint64_t records = (dataEnd_ - offset + recordLength_ - 1) / recordLength_;
          wanted =
              static_cast<std::size_t>(std::min<std::uint64_t>(wanted, records * recordLength_));
        }
        windowLength_ = file_->readAt(offset, window_.get(), wanted);
      }
    }
    windowOffset_ = offset;
  }
  const std::size_t start = static_cast<std::size_t>(offset - windowOffset_);
  if (start + recordLength_ <= windowLength_) {
    record_ = window_.get() + start;
    recordInPlace_ = true;
    return;
  }
  // The end of the file cuts the record short.
  const std::size_t got = windowLength_ - std::min(start, windowLength_);
  std::memcpy(buffer_.data(), window_.get() + start, got);
  // Record 3 of a 250-byte file with 100-byte records gets 50 bytes and 50 NULs; a record past the
  // end is all NULs.
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(got), buffer_.end(), '\0');
  clearRecord();
}

void FileChannel::writeRecord(RecordNumber n) {
  const std::uint64_t offset = recordOffset(n);
  // Out of the window, which the write changes.
  ownRecord();
  if (!wroteOpenFile_) {
    wroteOpenFile_ = true;
    // syncWrittenFiles empties writtenFiles_, so a file written again later must be able to enter
    // it anew. everWritten_ keeps its names through that.
    if (std::find(writtenFiles_.begin(), writtenFiles_.end(), fileName_) == writtenFiles_.end()) {
      writtenFiles_.push_back(fileName_);
    }
    if (std::find(everWritten_.begin(), everWritten_.end(), fileName_) == everWritten_.end()) {
      everWritten_.push_back(fileName_);
    }
  }
  const bool dirty = dirtyEnd_ > dirtyStart_;
  // The dirty range has a single label, so that a late write failure is put down to the step that
  // made the change. A new step therefore flushes the old one's bytes first.
  if (dirty && dirtyLabel_ != currentStep_) flushWrites();
  // Inside the window, or growing it at its end while it has room.
  const bool fits = offset >= windowOffset_ && offset <= windowOffset_ + windowLength_ &&
                    offset + recordLength_ <= windowOffset_ + windowCapacity_;
  if (!fits) {
    flushWrites();
    windowOffset_ = offset;
    windowLength_ = 0;
  }
  const std::size_t start = static_cast<std::size_t>(offset - windowOffset_);
  std::memcpy(window_.get() + start, buffer_.data(), recordLength_);
  windowLength_ = std::max(windowLength_, start + recordLength_);
  if (dirtyEnd_ > dirtyStart_) {
    // One range covers all the changes: after records 2 and 5, records 3 and 4 are written too,
    // with the bytes the window holds for them.
    dirtyStart_ = std::min(dirtyStart_, offset);
    dirtyEnd_ = std::max(dirtyEnd_, offset + recordLength_);
  } else {
    dirtyStart_ = offset;
    dirtyEnd_ = offset + recordLength_;
  }
  dirtyLabel_ = currentStep_;
}

void FileChannel::flushWrites() {
  if (dirtyEnd_ <= dirtyStart_ || !file_) return;
  const std::uint64_t start = dirtyStart_;
  const std::uint64_t end = dirtyEnd_;
  // Cleared before the write, so that a later flush from closeFile or abandon does not try failed
  // bytes again.
  dirtyStart_ = dirtyEnd_ = 0;
  try {
    file_->writeAt(start,
                   std::string_view(window_.get() + static_cast<std::size_t>(start - windowOffset_),
                                    static_cast<std::size_t>(end - start)));
  } catch (const RunFailure&) {
    windowLength_ = 0;  // no longer known to equal the file
    forgetHoles();
    // A failed write may have lengthened the file in part, so it is cut back to the length known
    // before.
    if (end > fileLength_) {
      try {
        file_->truncate(fileLength_);
      } catch (const RunFailure&) {
        // The write's own failure is the one reported.
      }
    }
    currentStep_ = dirtyLabel_;
    throw;
  }
  fileLength_ = std::max(fileLength_, end);
  // Data written into a known hole ends what is known of it.
  if (start < dataStart_ && end > holeFrom_) forgetHoles();
  noteWritten(start, end);
}

// Joins the written ranges into one span, gaps included, while counting only the bytes written.
// Once the count reaches the batch size, write-back starts for the whole span and counting begins
// again.
void FileChannel::noteWritten(std::uint64_t start, std::uint64_t end) {
  if (writeBackBytes_ == 0) {
    writeBackStart_ = start;
    writeBackEnd_ = end;
  } else {
    writeBackStart_ = std::min(writeBackStart_, start);
    writeBackEnd_ = std::max(writeBackEnd_, end);
  }
  writeBackBytes_ += end - start;
  // Smaller batches cost more in calls than the overlap gains.
  if (writeBackBytes_ < writeBackBatch) return;
  writeBackBytes_ = 0;
  file_->startWriteBack(writeBackStart_, writeBackEnd_ - writeBackStart_);
}

std::string FileChannel::fieldText(std::size_t k) const { return std::string(fieldView(k)); }

// Changes only the buffer; writeRecord must follow for the file to get it. In a field of width 5,
// "ABCDEFG" becomes "ABCDE" and "AB" gets three spaces.
void FileChannel::setField(std::size_t k, std::string_view text) {
  if (k < 1 || k > slots_.bound || recordLength_ == 0) failNoSlot(k);
  ownRecord();
  const std::size_t width = slots_.width[k];
  const std::size_t kept = std::min(text.size(), width);
  char* const field = buffer_.data() + slots_.offset[k];
  std::copy_n(text.data(), kept, field);
  std::fill_n(field + kept, width - kept, ' ');
}

void FileChannel::setRecordBytes(std::string_view bytes) {
  if (recordLength_ == 0 || bytes.size() != recordLength_) {
    throw RunFailure(FailureCode::ioError, "no record of " + fileName_ + " to set");
  }
  buffer_.assign(bytes);
  clearRecord();
}

void FileChannel::syncWrittenFiles() {
  requireClosed("the written files");
  while (!writtenFiles_.empty()) {
    platform_.syncFile(writtenFiles_.back());
    // Removed only after its sync succeeded, so if syncFile throws, that file and the rest stay
    // listed for another call.
    writtenFiles_.pop_back();
  }
}

void FileChannel::closeFile() {
  if (!file_) return;
  flushWrites();
  // Taken out of file_ before close, so the channel counts as closed even if close throws. If the
  // flush above throws, the file stays open until abandon drops it.
  std::unique_ptr<File> file = std::move(file_);
  buffer_.clear();
  clearRecord();
  windowLength_ = 0;
  recordLength_ = 0;
  file->close();
}

void FileChannel::abandon() noexcept {
  // A failed flush sets currentStep_ to the step of the lost bytes; the saved label puts back the
  // step of the failure being handled.
  const Label label = currentStep_;
  try {
    flushWrites();
  } catch (const std::exception&) {
    // Lost with the run that failed; the failure being handled comes first.
  }
  currentStep_ = label;
  file_.reset();
  buffer_.clear();
  clearRecord();
  windowLength_ = 0;
  dirtyStart_ = dirtyEnd_ = 0;
  recordLength_ = 0;
}

}  // namespace grmaint
