// The restore's writes into the game's record files: the old bytes of the
// journal's ranges, gathered so that ranges of one file that lie close
// together go back with one read and one positioned write of the span they
// cover, and the cuts back to a file's old length.
//
// Order: a range put later wins over one put earlier where they overlap, in
// the window and across windows alike (each window is written before the
// next one reads), so the restore that puts the journal's ranges from the
// last to the first leaves the earliest copy of every byte, from before the
// day. Anything that is no range (a cut, a rename, a removal) ends the
// window first.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace grmaint {

class RestoreWriter {
 public:
  explicit RestoreWriter(Platform& platform) : platform_(platform) {}
  RestoreWriter(const RestoreWriter&) = delete;
  RestoreWriter& operator=(const RestoreWriter&) = delete;

  // Puts `bytes` at `offset` of `name`, now or with the window they join.
  void put(const std::string& name, std::uint64_t offset, std::string_view bytes);
  // Cuts `name` to `length` bytes (the window written first).
  void cut(const std::string& name, std::uint64_t length);
  // Writes the window out.
  void endWindow();
  // Ends the window and makes every file opened since the last sync
  // durable, closing it: what the restore did so far survives a power cut.
  void syncAll();
  // Closes `name` without a sync, before it is renamed over or removed: what
  // was written into it is no longer needed.
  void close(const std::string& name);

 private:
  struct Piece {
    std::uint64_t offset;
    std::size_t at;  // in pieceBytes_
    std::size_t length;
  };
  File& fileFor(const std::string& name);

  Platform& platform_;
  std::map<std::string, std::unique_ptr<File>> open_;  // opened since the last sync
  std::string windowName_;
  std::uint64_t windowStart_ = 0;
  std::uint64_t windowEnd_ = 0;
  std::vector<Piece> pieces_;  // in the order put
  std::string pieceBytes_;     // their bytes
  std::string span_;
};

}  // namespace grmaint
