/*
 * Takes flock locks for a test, either on a descriptor of its own process or in a forked child
 * that it kills to end the lock. Both kinds let go on destruction, and a second letGo() finds -1
 * and does nothing.
 */
#include "support/lock_holding.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace grmaint::test {

HeldLockFile::HeldLockFile(const std::string& path, int how, int openFlags)
    : descriptor_(::open(path.c_str(), openFlags | O_CLOEXEC)) {
  held_ = descriptor_ >= 0 && ::flock(descriptor_, how) == 0;
}

void HeldLockFile::letGo() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  held_ = false;
}

HoldingChild::HoldingChild(const std::function<bool()>& take) {
  int ready[2];
  if (::pipe(ready) != 0) return;
  std::fflush(nullptr);
  child_ = ::fork();
  if (child_ == 0) {
    ::close(ready[0]);
    // The byte goes out only once `take` has succeeded. If the child exits instead, the parent's
    // read meets the end of the pipe and returns 0.
    if (!take() || ::write(ready[1], "x", 1) != 1) std::_Exit(3);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  holding_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
}

void HoldingChild::letGo() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  child_ = -1;
  holding_ = false;
}

}  // namespace grmaint::test
