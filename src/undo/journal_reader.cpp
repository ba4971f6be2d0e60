/*
 * Walks a journal front to back through one sliding buffer and sums up the day it records. The
 * constructor checks the header; each call of next then scans the record at at_, calls fill for
 * more bytes when the scan asks for them, and moves at_ past the record. The first bytes that form
 * no whole valid record end the walk, and only then are the facts of the tail set. readDayJournal
 * drives that loop into a DayJournal, from which undoStoppedPartWay answers its one question.
 */
#include "undo/journal_reader.h"

#include <algorithm>
#include <cstring>

#include "data/file_channel.h"
#include "undo/undo_files.h"

namespace grmaint {

JournalReader::JournalReader(File& file, std::uint64_t size) : file_(file), size_(size) {
  if (fill(journalHeaderSize) &&
      readHeader(std::string_view(buffer_).substr(0, journalHeaderSize), date_)) {
    headerValid_ = true;
    at_ = journalHeaderSize;
    validLength_ = at_;
  } else {
    // A rejected header leaves no date and a valid length of 0, and next gives false at once with
    // badTail still false.
    date_.clear();
    ended_ = true;
  }
}

std::size_t JournalReader::available() const {
  return static_cast<std::size_t>(bufferStart_ + buffer_.size() - at_);
}

bool JournalReader::fill(std::size_t count) {
  if (available() >= count) return true;
  if (count > size_ - at_) return false;  // the file ends first: nothing read for it
  const std::size_t kept = available();
  // The unread bytes slide to the front: with 50 bytes buffered from offset 100 and at_ at 140,
  // the last 10 move to index 0 and bufferStart_ becomes 140. The two ranges may overlap, hence
  // memmove.
  std::memmove(buffer_.data(), buffer_.data() + (at_ - bufferStart_), kept);
  bufferStart_ = at_;
  const auto wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>(std::max(count, FileChannel::readAheadSize), size_ - at_));
  buffer_.resize(wanted);
  std::size_t got = kept;
  while (got < wanted) {
    const std::size_t read = file_.readAt(at_ + got, buffer_.data() + got, wanted - got);
    if (read == 0) break;  // shorter than it was: what is there is all there is
    got += read;
  }
  buffer_.resize(got);
  return got >= count;
}

bool JournalReader::next(JournalRecord& record) {
  if (ended_) return false;
  bool runsPastEnd = false;
  while (at_ < size_) {
    const RecordScan scan =
        scanRecord(std::string_view(buffer_).substr(at_ - bufferStart_, available()), record, true);
    // A scan that lacks bytes is repeated from the record's start once the buffer holds the length
    // it asked for.
    if (scan.result == RecordScan::more && fill(scan.length)) continue;
    runsPastEnd = scan.result == RecordScan::more;
    tooLong_ = scan.tooLong;
    if (scan.result != RecordScan::whole) break;
    offset_ = at_;
    at_ += scan.length;
    validLength_ = at_;
    ++count_;
    // A range of the file the record before it named is judged already.
    const bool ranges = record.type == RecordType::range || record.type == RecordType::pieces;
    const bool judged = ranges && record.name == lastRangeName_;
    // Only the first damage is kept, yet reading goes on, so later records still count towards
    // validLength.
    if (damage_.empty() && !judged) {
      damage_ = recordDamage(record);
      if (damage_.empty() && ranges) lastRangeName_ = record.name;
    }
    if (record.type == RecordType::moved && damage_.empty()) {
      if (kept_.size() >= mostCoveredNames)
        damage_ = "it names more files than any game has";
      else if (!kept_.insert(record.other).second)
        damage_ = "it keeps two files as " + record.other;
    }
    return true;
  }
  endAtTail(runsPastEnd);
  return false;
}

void JournalReader::endAtTail(bool runsPastEnd) {
  ended_ = true;
  badTail_ = at_ < size_;
  if (!badTail_) return;
  // The result is ignored, as a tail shorter than this is judged by the bytes there are.
  fill(static_cast<std::size_t>(std::min<std::uint64_t>(13, size_ - at_)));
  const std::string_view tail = std::string_view(buffer_).substr(at_ - bufferStart_, available());
  cutShort_ = runsPastEnd && startsAsRecord(tail);
  tailType_ = tail.size() >= 5 ? static_cast<unsigned char>(tail[4]) : 0;
}

std::optional<DayJournal> readDayJournal(Platform& platform, const std::string& name) {
  const OpenedFile opened = openAtMost(platform, name, longestJournal);
  if (!opened.file) return std::nullopt;
  DayJournal day;
  JournalReader reader(*opened.file, opened.size);
  day.headerValid = reader.headerValid();
  day.date = reader.date();
  JournalRecord record;
  while (reader.next(record)) {
    if (!record.name.empty()) day.names.insert(record.name);
    switch (record.type) {
      case RecordType::moved:
        day.kept.push_back(record.other);
        break;
      case RecordType::begin:
        day.hasRun = true;
        day.runBoot = record.other;
        // A new run drops the end of the one before: begin, end, begin leaves runEnd empty, since
        // the last run has no end record.
        day.runEnd.reset();
        break;
      case RecordType::end:
        day.runEnd = record.sums;
        break;
      case RecordType::unavailable:
        day.unavailable = true;
        break;
      case RecordType::undoBegun:
        day.undoBegun = true;
        break;
      case RecordType::undone:
        day.undone = true;
        break;
      default:
        break;
    }
    if (day.names.size() + day.kept.size() > 2 * mostCoveredNames) {
      day.damage = "it names more files than any game has";
      // Stopping here bounds the memory used, but next has not given false, so badTail and
      // cutShort stay false.
      break;
    }
  }
  opened.file->close();
  if (day.damage.empty()) day.damage = reader.damage();
  day.badTail = reader.badTail();
  day.cutShort = reader.cutShort();
  day.validLength = reader.validLength();
  return day;
}

bool undoStoppedPartWay(Platform& platform) {
  try {
    const std::optional<DayJournal> day = readDayJournal(platform, std::string(undoJournalName));
    return day && day->headerValid && day->undoBegun && !day->undone;
  } catch (const RunFailure&) {
    // A journal that cannot be read counts as not stopped part-way, as does an absent one.
    return false;
  }
}

}  // namespace grmaint
