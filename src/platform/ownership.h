// The seam's words for ownership: who a process runs as, and one directory
// entry with its owner and bits, as the platforms tell them and the report's
// access model judges them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace grmaint {

// Who a process runs as: the user and every group it holds.
struct UserIdentity {
  std::string name;  // empty when the user database has no name for the id
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::vector<std::uint32_t> groups;  // the primary group included
};

// One directory entry as it stands, never followed through a link.
// What tells one file or directory from every other on the machine: its
// device and its inode (on Windows its volume and file index).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct EntryStatus {
  EntryType type = EntryType::other;
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uint32_t mode = 0;  // the permission bits, 07777
  std::uint64_t size = 0;
  // The last change of its content, in nanoseconds since the epoch.
  std::optional<std::int64_t> modifiedNanoseconds;
  std::uint64_t links = 1;  // the names it has (hard links)
};

// Whether a run working as `uid` refuses a file with other links (hard
// links): root does, since one of the links may lie outside the game
// directory; a run in another user's game works as that user, who may keep
// hard-linked backups.
inline bool refusesOtherLinks(std::uint32_t uid) { return uid == 0; }

}  // namespace grmaint
