// The game's locks on POSIX: the writers' lock, which every writer takes
// exclusively first and which only the game's writers may open, and the
// readers' lock, which reports take shared and which only the holder of the
// writers' lock replaces. For the POSIX sources of this folder, and for the
// tests that put files under the lock names between its steps.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace grmaint::posix {

// Called just before each system call of taking, replacing and checking the
// locks, with the step's name and the file it works on; a test puts files
// under the lock names there, as a co-admin might at that moment.
using LockStep = std::function<void(std::string_view step, const std::string& name)>;

// Takes the game's locks in the directory open as `directory` (named
// `directoryName` in messages), as Platform::lockGameDirectory tells.
std::unique_ptr<DirectoryLock> takeGameLock(int directory, const std::string& directoryName,
                                            const LockRequest& request, const LockStep& step = {});

// The writer holding the writers' lock in `directory`, as
// Platform::writerHoldingGame tells: from the system's table of locks
// (Linux's /proc/locks) where it can be read, else from a try of the lock
// where this user may open it.
std::optional<LockHolder> writerHolding(int directory);

// The process holding an exclusive flock on the file `device`:`inode` in a
// table of locks as /proc/locks gives it; nothing when the table shows none.
std::optional<std::uint32_t> exclusiveHolderIn(std::string_view table, std::uint64_t device,
                                               std::uint64_t inode);

}  // namespace grmaint::posix
