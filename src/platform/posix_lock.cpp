// The game's locks on POSIX. A writer takes the writers' lock (only the
// game's writers may open it, so no reader can hold it), then the readers'
// lock exclusively: it keeps the readers' lock file it finds only when that
// is free and no one but the writers may open it, and otherwise puts a new
// one, held before it has the name, in its place. Reports that queue on the
// new file wait for the writer; those still reading on the old file get a
// short grace, and learn at their end that the file was replaced.
#include "platform/posix_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/posix_calls.h"
#include "platform/real_platform.h"

namespace grmaint::posix {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int baseFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
const std::string writersName(writersLockFileName);
const std::string readersName(gameLockFileName);
// How many times a taker starts again on a lock file that was replaced,
// removed or taken from under it meanwhile.
constexpr int lockAttempts = 16;
// How long a writer that replaced the readers' lock waits for the reports
// still reading on the old one: a report takes well under a second on the
// largest game, and one that takes longer is told at its end.
constexpr std::chrono::milliseconds readerGrace{2000};
constexpr std::chrono::milliseconds pollInterval{10};

void checkInterrupted() {
  if (interruptSignal() != 0) throw RunFailure(FailureCode::ioError, "interrupted");
}

struct stat statusOf(int fd, const std::string& name) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) failWithErrno("lock", name, errno);
  return info;
}

// Whether `name`, not followed through a link, leads to the file of `fd`.
bool namedBy(int directory, const std::string& name, int fd) {
  struct stat held {};
  struct stat named {};
  if (::fstat(fd, &held) != 0) return false;
  if (::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Whether the file has access ACL entries beyond its owner, group and other
// bits (named users or groups, a mask). A file system without ACLs has none.
bool hasExtendedAcl(int fd) {
#ifdef __linux__
  unsigned char acl[1024];
  const ssize_t size = ::fgetxattr(fd, "system.posix_acl_access", acl, sizeof acl);
  if (size < 0) return errno == ERANGE;  // too long to read is more than the bits
  constexpr std::size_t header = 4;
  constexpr std::size_t entry = 8;
  for (std::size_t at = header; at + entry <= static_cast<std::size_t>(size); at += entry) {
    const unsigned tag = acl[at] | (static_cast<unsigned>(acl[at + 1]) << 8);
    constexpr unsigned userObject = 0x01;
    constexpr unsigned groupObject = 0x04;
    constexpr unsigned other = 0x20;
    if (tag != userObject && tag != groupObject && tag != other) return true;
  }
#else
  static_cast<void>(fd);
#endif
  return false;
}

// Read and write for the owner, and for the directory's group where the
// group may write the directory: the writers' lock is for no one else.
mode_t writersBits(const struct stat& dir) { return (dir.st_mode & S_IWGRP) != 0 ? 0660 : 0600; }

// The readers' lock: read and write for each class of users that may write
// the directory, nothing for the others.
mode_t readersBits(const struct stat& dir) {
  mode_t bits = 0;
  if ((dir.st_mode & S_IWUSR) != 0) bits |= 0600;
  if ((dir.st_mode & S_IWGRP) != 0) bits |= 0060;
  if ((dir.st_mode & S_IWOTH) != 0) bits |= 0006;
  return bits;
}

// A lock file this process has just made: the directory's owner when root
// makes it, the directory's group where the process may give it (no group
// bits where it may not), no ACL entries beyond its bits, and `bits`.
bool settleMadeLockFile(int fd, const struct stat& dir, mode_t bits) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  if (::geteuid() == 0 && info.st_uid != dir.st_uid &&
      ::fchown(fd, dir.st_uid, static_cast<gid_t>(-1)) != 0)
    return false;
  if (info.st_gid != dir.st_gid && ::fchown(fd, static_cast<uid_t>(-1), dir.st_gid) != 0)
    bits &= ~static_cast<mode_t>(0070);
#ifdef __linux__
  if (::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP &&
      errno != EOPNOTSUPP)
    return false;
#endif
  return ::fchmod(fd, bits) == 0;
}

// Whether the readers' lock file `info` is one that only the game's writers
// may open: one link, bits no wider than the writers', group bits only for
// the directory's group, no further ACL entries.
bool openOnlyToWriters(int fd, const struct stat& info, const struct stat& dir) {
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return false;
  if ((info.st_mode & 07777 & ~readersBits(dir)) != 0) return false;
  if ((info.st_mode & 0070) != 0 && info.st_gid != dir.st_gid) return false;
  return !hasExtendedAcl(fd);
}

std::string groupText(gid_t gid) {
  const std::optional<std::string> name = groupNameOf(gid);
  return name ? *name : std::to_string(gid);
}

std::string userText(uid_t uid) {
  const std::optional<std::string> name = userNameOf(uid);
  return name ? *name : std::to_string(uid);
}

[[noreturn]] void refuseWritersLock(FailureCode code, const std::string& what,
                                    const std::string& fix) {
  throw RunFailure(code, writersName + " " + what, "lock", writersName, what).withFix(fix);
}

// The writers' lock as found: refused, with the command that mends it, when
// others than the game's writers might open it or it is no file of the game.
void vetWritersLock(int fd, const struct stat& dir) {
  const struct stat info = statusOf(fd, writersName);
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1)
    refuseWritersLock(FailureCode::notAFile, "is not a file of its own", "rm " + writersName);
  if (info.st_uid != dir.st_uid && info.st_uid != ::geteuid())
    refuseWritersLock(FailureCode::permissionDenied,
                      "belongs to another user than the directory's owner",
                      "chown " + userText(dir.st_uid) + " " + writersName);
  if ((info.st_mode & 0007) != 0)
    refuseWritersLock(FailureCode::permissionDenied, "may be opened by others",
                      "chmod o= " + writersName);
  if ((info.st_mode & 0070) != 0 && info.st_gid != dir.st_gid)
    refuseWritersLock(FailureCode::permissionDenied,
                      "may be opened by another group than the directory's",
                      "chgrp " + groupText(dir.st_gid) + " " + writersName);
  if (hasExtendedAcl(fd))
    refuseWritersLock(FailureCode::permissionDenied, "has ACL entries beyond its bits",
                      "setfacl -b " + writersName);
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of its lock
    fd_ = fd;
  }

 private:
  int fd_;
};

class GameLock final : public DirectoryLock {
 public:
  GameLock(Descriptor directory, Descriptor writers, Descriptor readers)
      : directory_(std::move(directory)),
        writers_(std::move(writers)),
        readers_(std::move(readers)) {}

  bool stillHeld() override {
    if (writers_.get() >= 0 && !namedBy(directory_.get(), writersName, writers_.get()))
      return false;
    return namedBy(directory_.get(), readersName, readers_.get());
  }

 private:
  Descriptor directory_;
  Descriptor writers_;
  Descriptor readers_;
};

class Taker {
 public:
  Taker(int directory, const std::string& directoryName, const LockRequest& request,
        const LockStep& step)
      : directory_(directory),
        directoryName_(directoryName),
        request_(request),
        step_(step),
        deadline_(Clock::now() + request.limit) {}

  std::unique_ptr<DirectoryLock> take() {
    const int copy = ::fcntl(directory_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) failWithErrno("lock", directoryName_, errno);
    Descriptor directory(copy);
    if (request_.use == LockUse::report) {
      Descriptor readers = sharedReadersLock();
      if (readers.get() < 0) return nullptr;
      return std::make_unique<GameLock>(std::move(directory), Descriptor(), std::move(readers));
    }
    Descriptor writers = writersLock();
    Descriptor readers = exclusiveReadersLock();
    removeLeftReplacements();
    return std::make_unique<GameLock>(std::move(directory), std::move(writers), std::move(readers));
  }

 private:
  void at(std::string_view step, const std::string& name) const {
    if (step_) step_(step, name);
  }

  struct stat directoryStatus() const {
    struct stat dir {};
    if (::fstat(directory_, &dir) != 0) failWithErrno("lock", directoryName_, errno);
    return dir;
  }

  [[noreturn]] void failLockHeld(const std::string& name) const {
    throw RunFailure(FailureCode::lockHeld,
                     "another run holds the game in " + directoryName_ + " (" + name + ")", "lock",
                     name, "another run holds the lock");
  }

  // Takes flock `kind` on `fd`, trying again until `until`; the wait is
  // told once for the whole request. Returns whether it was taken.
  bool lockUntil(int fd, int kind, Clock::time_point until) {
    while (::flock(fd, kind | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) failWithErrno("lock", directoryName_, errno);
      checkInterrupted();
      if (Clock::now() >= until) return false;
      if (!told_ && request_.waiting) request_.waiting();
      told_ = true;
      std::this_thread::sleep_for(pollInterval);
    }
    return true;
  }

  Descriptor writersLock() {
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
      const struct stat dir = directoryStatus();
      at("open writers' lock", writersName);
      Descriptor fd(openAtRetrying(directory_, writersName.c_str(), baseFlags | O_RDWR, 0));
      if (fd.get() < 0 && errno == ENOENT) {
        at("make writers' lock", writersName);
        fd.reset(openAtRetrying(directory_, writersName.c_str(),
                                baseFlags | O_RDWR | O_CREAT | O_EXCL, 0600));
        if (fd.get() < 0 && errno == EEXIST) continue;  // made meanwhile: vetted as found
        if (fd.get() < 0) failWithErrno("lock", directoryName_, errno);
        if (!settleMadeLockFile(fd.get(), dir, writersBits(dir)))
          failWithErrno("lock", writersName, errno);
      }
      if (fd.get() < 0) failWithErrno("open", writersName, errno);
      vetWritersLock(fd.get(), dir);
      at("take writers' lock", writersName);
      if (!lockUntil(fd.get(), LOCK_EX, deadline_)) failLockHeld(writersName);
      at("check writers' lock", writersName);
      if (!namedBy(directory_, writersName, fd.get())) continue;
      vetWritersLock(fd.get(), dir);
      return fd;
    }
    failLockHeld(writersName);
  }

  // The readers' lock, held exclusively by the holder of the writers' lock.
  Descriptor exclusiveReadersLock() {
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
      const struct stat dir = directoryStatus();
      at("open readers' lock", readersName);
      // The mode does not matter to flock; a file this user may not write
      // is still waited on.
      Descriptor old(openAtRetrying(directory_, readersName.c_str(), baseFlags | O_RDONLY, 0));
      // What stands there that is no file (a link, a FIFO, a directory), or
      // a file this user may not open, is named and kept: it may be
      // anyone's, and every run fails on it until the operator moves it.
      if (old.get() < 0 && errno != ENOENT) failWithErrno("open", readersName, errno);
      const bool found = old.get() >= 0;
      const struct stat info = found ? statusOf(old.get(), readersName) : dir;
      if (found && !S_ISREG(info.st_mode)) {
        throw RunFailure(FailureCode::notAFile, readersName + " is not a file", "open", readersName,
                         "not a regular file");
      }
      if (found && openOnlyToWriters(old.get(), info, dir)) {
        at("take readers' lock", readersName);
        if (::flock(old.get(), LOCK_EX | LOCK_NB) == 0) {
          if (namedBy(directory_, readersName, old.get())) return old;
          continue;
        }
        // Held exclusively where only writers may open it: by a writer
        // that knows only this lock (an older grmaint), waited for as a run.
        if (::flock(old.get(), LOCK_SH | LOCK_NB) != 0) {
          if (!lockUntil(old.get(), LOCK_EX, deadline_)) failLockHeld(readersName);
          if (namedBy(directory_, readersName, old.get())) return old;
          continue;
        }
      }
      bool mayNotMake = false;
      Descriptor made = replacedReadersLock(dir, mayNotMake);
      // A directory where this user may make no file has no other writer
      // to fear: the lock file found is held as it is.
      if (mayNotMake && old.get() >= 0) {
        at("take readers' lock", readersName);
        if (!lockUntil(old.get(), LOCK_EX, deadline_)) failLockHeld(readersName);
        if (namedBy(directory_, readersName, old.get())) return old;
        continue;
      }
      if (made.get() < 0) continue;
      // The reports already reading on the old file, a short while.
      if (old.get() >= 0) {
        at("wait for reports", readersName);
        lockUntil(old.get(), LOCK_EX, std::min(deadline_, Clock::now() + readerGrace));
      }
      return made;
    }
    failLockHeld(readersName);
  }

  // A new readers' lock under a name of this run's own, held before it is
  // renamed over the readers' lock; nothing (to start again) when another
  // file took either name meanwhile, or, with `mayNotMake`, when this user
  // may make no file in the directory.
  Descriptor replacedReadersLock(const struct stat& dir, bool& mayNotMake) {
    std::string name;
    Descriptor fd;
    for (int tries = 0; fd.get() < 0 && tries < lockAttempts; ++tries) {
      char suffix[24];
      std::snprintf(suffix, sizeof suffix, ".%016llx",
                    static_cast<unsigned long long>(freshSeed()));
      name = readersName + suffix;
      at("make readers' lock", name);
      fd.reset(
          openAtRetrying(directory_, name.c_str(), baseFlags | O_RDWR | O_CREAT | O_EXCL, 0600));
      if (fd.get() < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        mayNotMake = true;
        return fd;
      }
      if (fd.get() < 0 && errno != EEXIST) failWithErrno("lock", directoryName_, errno);
    }
    if (fd.get() < 0) failWithErrno("lock", directoryName_, EEXIST);
    const auto forget = [&] {
      // Only what still is this run's file goes; another's under the name stays.
      if (namedBy(directory_, name, fd.get())) ::unlinkat(directory_, name.c_str(), 0);
      fd.reset();
    };
    if (!settleMadeLockFile(fd.get(), dir, readersBits(dir))) {
      const int error = errno;
      forget();
      failWithErrno("lock", name, error);
    }
    at("take new readers' lock", name);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      forget();
      return fd;
    }
    at("rename readers' lock", name);
    if (!namedBy(directory_, name, fd.get())) {
      fd.reset();
      return fd;
    }
    if (::renameat(directory_, name.c_str(), directory_, readersName.c_str()) != 0) {
      const int error = errno;
      forget();
      failWithErrno("rename", readersName, error, "rename " + name + " to " + readersName);
    }
    at("check readers' lock", readersName);
    if (!namedBy(directory_, readersName, fd.get())) fd.reset();
    return fd;
  }

  // New readers' lock files left by a run stopped before its rename (and
  // by older versions, GRMAINT.LCK.NEW): no one else makes them while this
  // run holds both locks. Removed by name, never followed.
  void removeLeftReplacements() {
    const int fd = openAtRetrying(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return;
    }
    std::vector<std::string> left;
    const std::string prefix = readersName + ".";
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
      const std::string_view rest = name.substr(prefix.size());
      const bool made =
          rest.size() == 16 && rest.find_first_not_of("0123456789abcdef") == std::string_view::npos;
      if (made || rest == "NEW") left.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : left) {
      at("remove left replacement", name);
      ::unlinkat(directory_, name.c_str(), 0);
    }
  }

  // The readers' lock held shared, for a report; nothing when there is no
  // lock file or the file system is read-only.
  Descriptor sharedReadersLock() {
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
      at("open readers' lock", readersName);
      Descriptor fd(openAtRetrying(directory_, readersName.c_str(), baseFlags | O_RDWR, 0));
      if (fd.get() < 0) {
        // No lock file, or a read-only mount: no run can be changing the
        // game now. One that this user may not open is another's to hold.
        if (errno == ENOENT || errno == EROFS) return fd;
        failWithErrno("open", readersName, errno);
      }
      const struct stat info = statusOf(fd.get(), readersName);
      if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
        throw RunFailure(FailureCode::notAFile, readersName + " is not a file of its own", "open",
                         readersName, "not a regular file with one link");
      }
      at("take readers' lock", readersName);
      if (!lockUntil(fd.get(), LOCK_SH, deadline_)) failLockHeld(readersName);
      at("check readers' lock", readersName);
      if (namedBy(directory_, readersName, fd.get())) return fd;
    }
    failLockHeld(readersName);
  }

  int directory_;
  const std::string& directoryName_;
  const LockRequest& request_;
  const LockStep& step_;
  Clock::time_point deadline_;
  bool told_ = false;
};

std::optional<std::string> readProcessLocks() {
  Descriptor fd(openAtRetrying(AT_FDCWD, "/proc/locks", O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
  if (fd.get() < 0) return std::nullopt;
  constexpr std::size_t most = 4 * 1024 * 1024;
  std::string table;
  char block[16 * 1024];
  while (table.size() < most) {
    const ssize_t got = ::read(fd.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    table.append(block, static_cast<std::size_t>(got));
  }
  return table;
}

}  // namespace

std::unique_ptr<DirectoryLock> takeGameLock(int directory, const std::string& directoryName,
                                            const LockRequest& request, const LockStep& step) {
  return Taker(directory, directoryName, request, step).take();
}

std::optional<std::uint32_t> exclusiveHolderIn(std::string_view table, std::uint64_t device,
                                               std::uint64_t inode) {
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu",
                static_cast<unsigned>(major(static_cast<dev_t>(device))),
                static_cast<unsigned>(minor(static_cast<dev_t>(device))),
                static_cast<unsigned long long>(inode));
  while (!table.empty()) {
    const std::size_t end = std::min(table.find('\n'), table.size());
    const std::string_view line = table.substr(0, end);
    table.remove_prefix(std::min(end + 1, table.size()));
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line
    // has "->" after its number.
    std::vector<std::string_view> fields;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t start = line.find_first_not_of(' ', at);
      if (start == std::string_view::npos) break;
      const std::size_t stop = std::min(line.find(' ', start), line.size());
      fields.push_back(line.substr(start, stop - start));
      at = stop;
    }
    if (fields.size() < 6 || fields[1] != "FLOCK" || fields[3] != "WRITE" || fields[5] != wanted)
      continue;
    std::uint64_t pid = 0;
    bool digits = !fields[4].empty() && fields[4].size() <= 10;
    for (const char c : fields[4]) {
      digits = digits && c >= '0' && c <= '9';
      if (digits) pid = pid * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (digits && pid > 0 && pid <= 0xffffffffu) return static_cast<std::uint32_t>(pid);
  }
  return std::nullopt;
}

std::optional<LockHolder> writerHolding(int directory) {
  struct stat named {};
  if (::fstatat(directory, writersName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(named.st_mode))
    return std::nullopt;
  if (const std::optional<std::string> table = readProcessLocks()) {
    const auto pid = exclusiveHolderIn(*table, named.st_dev, named.st_ino);
    if (pid) return LockHolder{pid};
    // A table that shows other locks shows them all; an empty one may be
    // hidden from this process.
    if (!table->empty()) return std::nullopt;
  }
  // A try that gives the lock back at once, which only a writer may make.
  Descriptor fd(openAtRetrying(directory, writersName.c_str(), baseFlags | O_RDONLY, 0));
  if (fd.get() < 0) return std::nullopt;
  if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) return std::nullopt;
  if (errno != EWOULDBLOCK) return std::nullopt;
  return LockHolder{};
}

}  // namespace grmaint::posix
