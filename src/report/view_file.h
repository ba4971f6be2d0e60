// The in-memory file of the preview's view: a game file's real bytes, read
// where they stand, with the changes the preview's run writes kept over
// them as pieces, so that the game file itself is never written.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "data/last_read.h"
#include "platform/platform.h"

namespace grmaint {

// Changed bytes of a file, kept over its real bytes from `start` up to
// `end`: the bytes of its file's pool from `at` on, or `fill` repeated. A
// piece is small, for a night may change a few fields of every record.
struct ViewPiece {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint32_t at = 0;
  bool literal = false;
  char fill = '\0';
};

// One file of the view. An open file keeps its entry when the name is
// renamed or removed, as an open file does its inode.
struct ViewEntry {
  std::unique_ptr<File> base;    // the real file, open for reading; none for a file made
  std::uint64_t baseLength = 0;  // the real bytes still seen, from the start
  std::uint64_t length = 0;
  std::deque<ViewPiece> pieces;  // sorted, apart, all below `length`
  std::string pool;              // the bytes of the literal pieces, and of pieces since overwritten
  std::size_t poolLooked = 1 << 20;  // the pool's length at which its waste is looked at next
  std::string foundName;             // the name the view found the real file under; "" for one made
  std::uint64_t foundLength = 0;
  bool countOnly = false;  // the undo data's journal
  bool discarded = false;  // its written bytes are no longer held
  LastRead lastRead;       // let go when a file of the entry is closed
};

// A file of the view opened on `entry`; one opened to append writes at its end.
class ViewFile final : public File {
 public:
  ViewFile(std::shared_ptr<ViewEntry> entry, bool append)
      : entry_(std::move(entry)), append_(append) {}

  std::uint64_t size() override { return entry_->length; }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override;
  void writeAt(std::uint64_t offset, std::string_view data) override;
  void truncate(std::uint64_t length) override;
  void flush() override {}
  void close() override { entry_->lastRead.release(); }
  DataRegion dataFrom(std::uint64_t offset) override;

 private:
  std::shared_ptr<ViewEntry> entry_;
  bool append_;
};

}  // namespace grmaint
