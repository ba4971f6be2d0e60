// Locks of the game directory held as another process holds them: the
// test's own descriptor of a lock file, locked, or a child process that
// takes a lock and keeps it until the test lets it go.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace grmaint::test {

// A lock file opened with `openFlags` and locked `how` (flock's LOCK_EX or
// LOCK_SH, with LOCK_NB not to wait), by a descriptor that no program the
// test starts inherits; held until let go.
class HeldLockFile {
 public:
  explicit HeldLockFile(const std::string& path, int how = LOCK_EX, int openFlags = O_RDWR);
  ~HeldLockFile() { letGo(); }
  HeldLockFile(const HeldLockFile&) = delete;
  HeldLockFile& operator=(const HeldLockFile&) = delete;

  // Whether the file was opened and locked.
  bool held() const { return held_; }
  // The open descriptor, -1 once let go or when the file did not open.
  int descriptor() const { return descriptor_; }
  // Closes the descriptor, and with it the lock.
  void letGo();

 private:
  int descriptor_ = -1;
  bool held_ = false;
};

// A child process that runs `take` and, where it says it took its lock,
// keeps it until let go: `take` leaves what holds the lock open (a lock
// released from its owner, a descriptor never closed).
class HoldingChild {
 public:
  explicit HoldingChild(const std::function<bool()>& take);
  ~HoldingChild() { letGo(); }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  // Whether the child holds its lock; false when `take` failed.
  bool holding() const { return holding_; }
  // Ends the child, which lets its lock go.
  void letGo();

 private:
  pid_t child_ = -1;
  bool holding_ = false;
};

}  // namespace grmaint::test
