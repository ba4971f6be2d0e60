#include "data/record_copy.h"

#include <algorithm>

namespace grmaint {

void RecordCopy::load(FileChannel& channel, RecordNumber count) {
  const std::size_t length = channel.recordBytes().size();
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
}

void RecordCopy::toBuffer(FileChannel& channel, RecordNumber n) const {
  channel.setRecordBytes(std::string_view(bytes_).substr(
      static_cast<std::size_t>(n - 1) * recordLength_, recordLength_));
}

bool RecordCopy::fileHolds(RecordNumber r, std::string_view bytes) const {
  const auto end = static_cast<std::uint64_t>(r) * recordLength_;
  return r <= count_ && end <= fileLength_ &&
         std::string_view(bytes_).substr(static_cast<std::size_t>(r - 1) * recordLength_,
                                         recordLength_) == bytes;
}

void RecordCopy::matchOpenFile(const FileChannel& channel) {
  const std::size_t length = channel.recordBytes().size();
  if (length == recordLength_ && channel.fileLength() == fileLength_) return;
  bytes_.clear();
  count_ = 0;
  recordLength_ = length;
  fileLength_ = channel.fileLength();
}

void RecordCopy::keep(RecordNumber first, std::string_view records) {
  // Only a copy without gaps is kept: records past one more than it holds are forgotten.
  if (first > count_ + 1) return;
  const auto from = static_cast<std::size_t>(first - 1) * recordLength_;
  const std::size_t to = from + records.size();
  if (bytes_.size() < to) bytes_.resize(to);
  bytes_.replace(from, records.size(), records);
  count_ = std::max(count_, static_cast<RecordNumber>(to / recordLength_));
  fileLength_ = std::max<std::uint64_t>(fileLength_, to);
}

void RecordCopy::writeRecord(FileChannel& channel, RecordNumber n) {
  matchOpenFile(channel);
  if (fileHolds(n, channel.recordBytes())) return;
  channel.writeRecord(n);
  keep(n, channel.recordBytes());
}

void RecordCopy::writeMade(FileChannel& channel, RecordNumber count) {
  matchOpenFile(channel);
  const std::size_t length = recordLength_;
  const auto made = [&](RecordNumber r) {
    return std::string_view(made_).substr(static_cast<std::size_t>(r - 1) * length, length);
  };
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
