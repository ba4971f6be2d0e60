// The preview's view of a game directory: the game's own files read where
// they stand, and everything the preview's run writes, renames, makes and
// deletes kept in memory over them, so that the game directory is only
// listed and read, and nothing is ever made anywhere else.
//
// Memory: a file's changes are kept as pieces over its real bytes (24 bytes
// each), and only the bytes whose value a write changes (a stretch of one
// repeated byte, such as an erased record, as its range and that byte). So
// the view follows what tonight changes, not the game's size: the erasure of
// every message of any GAB.GRD is one piece. The undo data's journal is
// counted, not kept: its bytes are held only while it is no longer than a
// note. A rollover night changes little here: its reset rewrites at most the
// 48 records of GREEF.GRD, WHO.GRD and TEAM.GRD that the game's tables hold,
// and its text files, a few KiB. The worst case is a night that changes a
// few fields of every record of the largest files a report reads, such as
// the release of 150,000 held players (a location and a date in each state
// record, a location in each who record): about 11 MiB of pieces.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_wrapper.h"
#include "report/game_entries.h"

namespace grmaint {

struct ViewEntry;

// A stretch of a file's bytes, from `start` up to `end`.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

class GameView final : public PlatformWrapper {
 public:
  // Over `source`'s directory, which must outlive the view, with the game's
  // files among `entries`: the files the maintenance reads, opened where they
  // stand (through `source`, so never through a link and with its rules on
  // files with other links), an empty file for the others that it would only
  // remove (further *.GRD files, temporary files, the files the undo data
  // moved aside), and the undo data's journal when it is a readable file.
  // Nothing else of the directory is opened. A game file that cannot be
  // opened or read, or that is a link or no regular file, is left out with
  // its reason.
  GameView(Platform& source, const std::vector<DirectoryEntry>& entries);
  ~GameView() override;

  const std::vector<LeftOutEntry>& leftOut() const { return leftOut_; }

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override;
  std::unique_ptr<File> openReplacement(const std::string& tempName,
                                        const std::string& targetName) override;
  void removeFile(const std::string& name) override;
  std::vector<DirectoryEntry> listDirectory() override;
  // Nothing of the view is on a disk, and nothing of the game is locked by it.
  void syncFile(const std::string&) override {}
  void syncDirectory() override {}
  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest&) override {
    return std::make_unique<DirectoryLock>();
  }

  // The stretches of `name` that may differ from the file the view found
  // under that name (with a few unchanged bytes between them at times), or
  // nothing when the name no longer leads to that file (it was replaced,
  // renamed, made, or was never there).
  std::optional<std::vector<ByteRange>> changedRanges(const std::string& name) const;
  // The bytes of changes the view holds for the files under their names now
  // (a run of one repeated byte holds none), which is what its memory follows.
  std::uint64_t keptBytes() const;

 protected:
  // Both renames, synced or not, move the name in the view only.
  void rename(const std::string& from, const std::string& to, bool synced) override;

 private:
  std::shared_ptr<ViewEntry>* find(const std::string& name);
  const std::shared_ptr<ViewEntry>* find(const std::string& name) const;
  void place(const std::string& name, std::shared_ptr<ViewEntry> entry);

  bool ignoreCase_;
  std::vector<std::pair<std::string, std::shared_ptr<ViewEntry>>> names_;
  std::vector<LeftOutEntry> leftOut_;
};

}  // namespace grmaint
