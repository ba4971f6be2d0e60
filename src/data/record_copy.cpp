/*
 * Keeps a record file's leading records in one string, record r at (r - 1) times the record
 * length, so that later passes compare against memory. Loading and writing first check the copy
 * against the open file's record length and file length, and a mismatch empties it. Writes go to
 * the channel first and are then taken into the copy, which marks the changed records renewed.
 */
#include "data/record_copy.h"

#include <algorithm>

namespace grmaint {

void RecordCopy::load(FileChannel& channel, RecordNumber count) {
  const std::size_t length = channel.recordBytes().size();
  // A copy of more records than asked for is kept whole, so count() may exceed `count`.
  if (length == recordLength_ && channel.fileLength() == fileLength_ && count <= count_) return;
  bytes_.clear();
  count_ = 0;
  recordLength_ = length;
  fileLength_ = channel.fileLength();
  for (RecordNumber r = 1; r <= count; ++r) {
    channel.readRecord(r);
    bytes_.append(channel.recordBytes());
    count_ = r;
  }
  renewed_.assign(static_cast<std::size_t>(count_), 1);
}

std::string_view RecordCopy::record(RecordNumber r) const {
  return std::string_view(bytes_).substr(static_cast<std::size_t>(r - 1) * recordLength_,
                                         recordLength_);
}

void RecordCopy::toBuffer(FileChannel& channel, RecordNumber n) const {
  channel.setRecordBytes(record(n));
}

bool RecordCopy::inFile(RecordNumber r) const {
  // A record that the file ends inside of does not count, though the copy holds it NUL-padded:
  // with 68-byte records and 200 bytes, record 3 would need 204.
  return r >= 1 && r <= count_ && static_cast<std::uint64_t>(r) * recordLength_ <= fileLength_;
}

void RecordCopy::matchOpenFile(const FileChannel& channel) {
  const std::size_t length = channel.recordBytes().size();
  if (length == recordLength_ && channel.fileLength() == fileLength_) return;
  bytes_.clear();
  renewed_.clear();
  count_ = 0;
  recordLength_ = length;
  fileLength_ = channel.fileLength();
}

void RecordCopy::keep(RecordNumber first, std::string_view records) {
  // Only a copy without gaps is kept: records past one more than it holds are forgotten.
  if (first > count_ + 1) return;
  const std::size_t n = records.size() / recordLength_;
  for (std::size_t i = 0; i < n; ++i) {
    const RecordNumber r = first + static_cast<RecordNumber>(i);
    const std::string_view bytes = records.substr(i * recordLength_, recordLength_);
    if (r <= count_ && record(r) == bytes) continue;
    if (r > count_) {
      bytes_.append(bytes);
      renewed_.push_back(1);
      count_ = r;
    } else {
      bytes_.replace(static_cast<std::size_t>(r - 1) * recordLength_, recordLength_, bytes);
      renewed_[static_cast<std::size_t>(r - 1)] = 1;
    }
  }
  // Rewriting inside the file must not shorten the known length; only a write past the end raises
  // it.
  fileLength_ = std::max<std::uint64_t>(
      fileLength_, static_cast<std::uint64_t>(first - 1) * recordLength_ + records.size());
}

void RecordCopy::writeRecord(FileChannel& channel, RecordNumber n) {
  matchOpenFile(channel);
  if (fileHolds(n, channel.recordBytes())) return;
  channel.writeRecord(n);
  keep(n, channel.recordBytes());
}

void RecordCopy::writeMade(FileChannel& channel, RecordNumber count) {
  const std::size_t length = recordLength_;
  const auto made = [&](RecordNumber r) {
    return std::string_view(made_).substr(static_cast<std::size_t>(r - 1) * length, length);
  };
  // Cleared only now, since write() reads the marks while making the records; keep() then marks
  // just those whose bytes change.
  std::fill(renewed_.begin(), renewed_.end(), 0);
  // Trimmed from both ends: if only records 2 and 4 of 5 differ, 2 to 4 are written, the unchanged
  // 3 included.
  RecordNumber first = 1;
  while (first <= count && fileHolds(first, made(first))) ++first;
  RecordNumber last = count;
  while (last > first && fileHolds(last, made(last))) --last;
  if (first > last) return;
  for (RecordNumber r = first; r <= last; ++r) {
    channel.setRecordBytes(made(r));
    channel.writeRecord(r);
  }
  const auto from = static_cast<std::size_t>(first - 1) * length;
  keep(first, std::string_view(made_).substr(from, static_cast<std::size_t>(last) * length - from));
}

}  // namespace grmaint
