// The game directory's files on POSIX (its locks are in posix_lock.cpp),
// and the status of directory entries.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

#include "platform/posix_calls.h"
#include "platform/posix_lock.h"
#include "platform/random_source.h"
#include "platform/real_platform.h"
#include "platform/standard_output.h"

namespace grmaint {
namespace {

using posix::failWithErrno;
using posix::freshSeed;
using posix::groupNameOf;
using posix::interruptedRetries;
using posix::openAtRetrying;
using posix::userNameOf;

void checkInterrupted() {
  if (interruptSignal() != 0) throw RunFailure(FailureCode::ioError, "interrupted");
}

// Every opened descriptor: not inherited, never following a link, and never
// waiting on a FIFO or device that stands in the place of a file.
constexpr int baseFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

#ifdef O_PATH
constexpr int directoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Whether the process may give files away (root): then files it makes keep
// the owner of what they replace, or the directory's owner.
bool mayChangeOwner() { return ::geteuid() == 0; }

// The user whose rule on files with other links (hard links) the opens
// follow: the process's own, or the one it reads for (see refusesOtherLinks).
struct LinkRule {
  std::optional<uid_t> worker;
  std::vector<std::uint32_t> groups;  // the worker's

  bool refuses(const struct stat& info) const {
    if (info.st_nlink <= 1) return false;
    const uid_t uid = worker.value_or(::geteuid());
    if (refusesOtherLinks(uid)) return true;
    if (::geteuid() != 0) return false;
    // Root reading for another user takes only what that user may read.
    mode_t bit = S_IROTH;
    if (info.st_uid == uid) {
      bit = S_IRUSR;
    } else if (std::find(groups.begin(), groups.end(), info.st_gid) != groups.end()) {
      bit = S_IRGRP;
    }
    return (info.st_mode & bit) == 0;
  }
};

// The file's length is taken from the open's own stat and kept by every write
// and truncation made through it: the game's files are quiet during a run.
class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // Checks that the descriptor is a regular file and notes its length. A file
  // with other links is judged by `links`.
  void requireRegular(const LinkRule& links) {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) failWithErrno("stat", name_, errno);
    if (!S_ISREG(info.st_mode)) {
      throw RunFailure(FailureCode::notAFile, name_ + " is not a file", "open", name_,
                       "not a regular file");
    }
    if (links.refuses(info)) {
      throw RunFailure(FailureCode::notAFile, name_ + " has other links", "open", name_,
                       "a file with other links (hard links)");
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
  }

  std::uint64_t size() override { return size_; }

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    std::size_t done = 0;
    int interrupted = 0;
    while (done < count) {
      checkInterrupted();
      const ssize_t got =
          ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR && ++interrupted <= interruptedRetries) continue;
        failWithErrno("read", name_, errno);
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void writeAt(std::uint64_t offset, std::string_view data) override {
    std::size_t done = 0;
    int interrupted = 0;
    while (done < data.size()) {
      checkInterrupted();
      const ssize_t put =
          ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR && ++interrupted <= interruptedRetries) continue;
        failWithErrno("write", name_, errno);
      }
      // A write that takes nothing would take nothing again.
      if (put == 0) failWithErrno("write", name_, EIO);
      done += static_cast<std::size_t>(put);
      size_ = std::max(size_, offset + done);
    }
  }

  void truncate(std::uint64_t length) override {
    for (int interrupted = 0; ::ftruncate(fd_, static_cast<off_t>(length)) != 0;) {
      if (errno != EINTR || ++interrupted > interruptedRetries) {
        failWithErrno("truncate", name_, errno);
      }
    }
    size_ = length;
  }

  void flush() override { syncDescriptor(fd_, name_); }

  // Every failure is passed over, not only EINVAL and ENOSYS (a file system
  // or kernel without it) and EINTR: nothing relies on the write-back having
  // started. The bytes reach the disk at the fsync of the commit point, which
  // also reports an I/O error met while writing them back (the kernel keeps
  // it for every descriptor open on the file), so the durability rules lose
  // nothing, and a run fails at the same point as without the hint.
  void startWriteBack(std::uint64_t offset, std::uint64_t length) override {
#ifdef __linux__
    if (fd_ < 0 || length == 0) return;
    constexpr std::uint64_t largest = std::numeric_limits<off_t>::max();
    if (offset > largest || length > largest - offset) return;
    static_cast<void>(::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length),
                                        SYNC_FILE_RANGE_WRITE));
#else
    static_cast<void>(offset);
    static_cast<void>(length);
#endif
  }

  int descriptor() const override { return fd_; }

  DataRegion dataFrom(std::uint64_t offset) override {
    const DataRegion everything{offset, std::numeric_limits<std::uint64_t>::max()};
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
    if (fd_ < 0) return everything;
    const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) {
      // ENXIO: nothing but holes from `offset` to the end. Anything else (a
      // file system that cannot tell) leaves it all to be read.
      if (errno != ENXIO) return everything;
      const std::uint64_t end = std::max(offset, size_);
      return {end, end};
    }
    const off_t hole = ::lseek(fd_, data, SEEK_HOLE);
    if (hole < data) return {static_cast<std::uint64_t>(data), everything.end};
    return {static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole)};
#else
    return everything;
#endif
  }

  std::uint64_t copyFrom(File& source, std::uint64_t offset, std::uint64_t count) override {
#ifdef __linux__
    const int from = source.descriptor();
    if (from < 0 || fd_ < 0) return 0;
    const std::uint64_t end = offset + count;
    std::uint64_t done = offset;  // every byte before it is in this file
    while (done < end) {
      checkInterrupted();
      // The next run of data; a hole before it is left a hole here.
      const off_t data = ::lseek(from, static_cast<off_t>(done), SEEK_DATA);
      if (data < 0) return errno == ENXIO ? count : done - offset;  // ENXIO: a hole to the end
      if (static_cast<std::uint64_t>(data) >= end) return count;
      const off_t hole = ::lseek(from, data, SEEK_HOLE);
      if (hole < 0) return done - offset;
      const std::uint64_t stop = std::min(static_cast<std::uint64_t>(hole), end);
      off_t in = data;
      off_t out = data;
      while (static_cast<std::uint64_t>(in) < stop) {
        checkInterrupted();
        const ssize_t copied =
            ::copy_file_range(from, &in, fd_, &out,
                              static_cast<std::size_t>(stop - static_cast<std::uint64_t>(in)), 0);
        if (copied < 0 && errno == EINTR) continue;
        // Not possible here (another file system, a kernel without it), a
        // failure, or the end of a file that became shorter: the caller
        // goes on from `in` with reads and writes.
        if (copied <= 0) return static_cast<std::uint64_t>(in) - offset;
        size_ = std::max(size_, static_cast<std::uint64_t>(out));
      }
      done = stop;
    }
    return count;
#else
    (void)source;
    (void)offset;
    (void)count;
    return 0;
#endif
  }

  void close() override {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) failWithErrno("close", name_, errno);
  }

  // fsync, retried when a signal interrupts it. A file system that cannot
  // sync (EINVAL) or is read-only has nothing of ours to make durable.
  static void syncDescriptor(int fd, const std::string& name) {
    for (int interrupted = 0; ::fsync(fd) != 0;) {
      if (errno == EINTR && ++interrupted <= interruptedRetries) continue;
      if (errno == EINVAL || errno == EROFS) return;
      failWithErrno("sync", name, errno);
    }
  }

 private:
  int fd_;
  std::string name_;
  std::uint64_t size_ = 0;
};

class PosixPlatform final : public Platform {
 public:
  explicit PosixPlatform(std::string directory) : directory_(std::move(directory)) {}
  // Over a directory already open: the platform takes over `fd`.
  PosixPlatform(std::string directory, int fd)
      : directory_(std::move(directory)), directoryFd_(fd) {}
  ~PosixPlatform() override {
    if (directoryFd_ >= 0) ::close(directoryFd_);
    if (pendingDirectorySync_ >= 0) ::close(pendingDirectorySync_);
  }

  DateTime now() override {
    // The clock is read at every call; the conversion to local time is
    // reused within the same second.
    const std::time_t seconds = std::time(nullptr);
    if (seconds != convertedSecond_) {
      std::tm local{};
      ::localtime_r(&seconds, &local);
      converted_ = DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_hour,        local.tm_min,     local.tm_sec};
      convertedSecond_ = seconds;
    }
    return converted_;
  }

  std::chrono::milliseconds monotonicTime() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }

  void seedRandom() override { random_.seed(freshSeed()); }
  double randomFraction() override { return random_.fraction(); }

  void clearScreen() override {
    // Only a terminal is cleared: redirected output holds no escape codes.
    if (::isatty(STDOUT_FILENO) == 1) print("\x1b[H\x1b[2J");
  }
  void print(std::string_view text) override { writeBestEffort(stdout, text); }
  void endLine() override { print("\n"); }
  void printError(std::string_view text) override { writeBestEffort(stderr, text); }

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    switch (mode) {
      case OpenMode::readOnly:
        return openChecked(name, O_RDONLY, false);
      case OpenMode::readWrite:
        return openChecked(name, O_RDWR, true);
      case OpenMode::append:
        return openChecked(name, O_WRONLY | O_APPEND, true);
    }
    throw RunFailure(FailureCode::ioError, "open " + name + ": unknown mode");
  }

  std::unique_ptr<File> openReplacement(const std::string& tempName,
                                        const std::string& targetName) override {
    struct stat old {};
    const bool replacing =
        ::fstatat(directory(), targetName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode) && (old.st_nlink == 1 || !mayChangeOwner());
    // A fresh file of its own: whatever stands under the temporary name, a
    // symbolic link above all, is removed rather than followed.
    if (::unlinkat(directory(), tempName.c_str(), 0) != 0 && errno != ENOENT) {
      failWithErrno("delete", tempName, errno);
    }
    const int fd = openAtRetrying(directory(), tempName.c_str(),
                                  baseFlags | O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) failWithErrno("open", tempName, errno);
    auto file = std::make_unique<PosixFile>(fd, tempName);
    file->requireRegular(links_);
    if (!replacing) {
      // As a new file would be made: the umask's bits, the directory's owner.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      if (::fchmod(fd, 0666 & ~mask) != 0) failWithErrno("chmod", tempName, errno);
      giveToDirectoryOwner(fd, tempName);
      return file;
    }
    // The old file's read and write bits only: an executable, setuid or
    // setgid file planted under a game name never comes back as one of ours.
    mode_t permissions = old.st_mode & 0666;
    if (mayChangeOwner()) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) failWithErrno("chown", tempName, errno);
    } else if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // The old group cannot be kept: its members lose nothing to another group.
      permissions &= ~static_cast<mode_t>(0070);
    }
    if (::fchmod(fd, permissions) != 0) failWithErrno("chmod", tempName, errno);
    return file;
  }

  void renameFile(const std::string& from, const std::string& to) override {
    renameOnly(from, to);
    // The rename itself (and an unsynced one before it) is made durable with
    // the directory.
    syncDirectory();
  }

  void syncDirectory() override {
    int dir = pendingDirectorySync_;
    pendingDirectorySync_ = -1;
    if (dir < 0) dir = openDirectoryToSync();
    try {
      PosixFile::syncDescriptor(dir, directory_);
    } catch (const RunFailure&) {
      ::close(dir);
      throw;
    }
    ::close(dir);
  }

  void renameFileUnsynced(const std::string& from, const std::string& to) override {
    renameOnly(from, to);
    // The directory is opened for its sync now, so that a directory that
    // cannot be opened fails this rename, as renameFile would.
    if (pendingDirectorySync_ < 0) pendingDirectorySync_ = openDirectoryToSync();
  }

  void removeFile(const std::string& name) override {
    if (::unlinkat(directory(), name.c_str(), 0) != 0) failWithErrno("delete", name, errno);
  }

  std::vector<DirectoryEntry> listDirectory() override {
    const int fd = openAtRetrying(directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) failWithErrno("list", directory_, errno);
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      const int error = errno;
      ::close(fd);
      failWithErrno("list", directory_, error);
    }
    std::vector<DirectoryEntry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat info {};
      EntryType type = EntryType::other;
      if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(info.st_mode))
          type = EntryType::regularFile;
        else if (S_ISLNK(info.st_mode))
          type = EntryType::symbolicLink;
        else if (S_ISDIR(info.st_mode))
          type = EntryType::directory;
      }
      entries.push_back({name, type});
      errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) failWithErrno("list", directory_, error);
    return entries;
  }

  void syncFile(const std::string& name) override {
    const int fd = openAtRetrying(directory(), name.c_str(), baseFlags | O_RDONLY, 0);
    if (fd < 0) {
      // Gone, or something else now stands there: nothing of ours to sync.
      if (errno == ENOENT || errno == ELOOP || errno == ENXIO) return;
      failWithErrno("sync", name, errno);
    }
    try {
      struct stat info {};
      if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) PosixFile::syncDescriptor(fd, name);
    } catch (const RunFailure&) {
      ::close(fd);
      throw;
    }
    ::close(fd);
  }

  std::optional<FileAccess> fileAccess(const std::string& name) override {
    struct stat info {};
    if (::fstatat(directory(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
      return std::nullopt;
    return FileAccess{static_cast<std::uint32_t>(info.st_uid),
                      static_cast<std::uint32_t>(info.st_gid),
                      static_cast<std::uint32_t>(info.st_mode & 07777)};
  }

  void setFileAccess(const std::string& name, const FileAccess& access) override {
    const int fd = openAtRetrying(directory(), name.c_str(), baseFlags | O_RDONLY, 0);
    if (fd < 0) failWithErrno("open", name, errno);
    PosixFile file(fd, name);
    file.requireRegular(links_);
    struct stat info {};
    if (::fstat(fd, &info) != 0) failWithErrno("stat", name, errno);
    // Only what differs is set: a user who owns the file may give it back
    // one of its own groups, never another owner.
    const uid_t uid = info.st_uid == access.uid ? static_cast<uid_t>(-1) : access.uid;
    const gid_t gid = info.st_gid == access.gid ? static_cast<gid_t>(-1) : access.gid;
    if ((uid != static_cast<uid_t>(-1) || gid != static_cast<gid_t>(-1)) &&
        ::fchown(fd, uid, gid) != 0)
      failWithErrno("chown", name, errno);
    if ((info.st_mode & 07777) != (access.mode & 0666) && ::fchmod(fd, access.mode & 0666) != 0)
      failWithErrno("chmod", name, errno);
    file.close();
  }

  bool namesIgnoreCase() const override { return false; }
  void judgeLinksAs(std::uint32_t uid, const std::vector<std::uint32_t>& groups) override {
    links_ = {static_cast<uid_t>(uid), groups};
  }

  std::optional<std::string> userName(std::uint32_t uid) override { return userNameOf(uid); }
  std::optional<std::string> groupName(std::uint32_t gid) override { return groupNameOf(gid); }

  std::string bootId() override {
    const int fd = openAtRetrying(AT_FDCWD, "/proc/sys/kernel/random/boot_id",
                                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) return "";
    char text[64] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    std::string id(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
  }

  std::optional<std::uint64_t> bootClock() override {
#ifdef CLOCK_BOOTTIME
    timespec wall{};
    timespec up{};
    if (::clock_gettime(CLOCK_REALTIME, &wall) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &up) != 0)
      return std::nullopt;
    // To the nearest second, so that two reads a moment apart agree.
    constexpr long long second = 1000000000;
    const long long start = (static_cast<long long>(wall.tv_sec) - up.tv_sec) * second +
                            (wall.tv_nsec - up.tv_nsec) + second / 2;
    if (start < 0) return std::nullopt;
    return static_cast<std::uint64_t>(start / second);
#else
    return std::nullopt;
#endif
  }

  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override {
    if (request.use == LockUse::run) actAsDirectoryOwner();
    return posix::takeGameLock(directory(), directory_, request);
  }

  std::optional<LockHolder> writerHoldingGame() override {
    return posix::writerHolding(directory());
  }

 private:
  // The game directory, opened once and then used for every name, so that
  // what the names mean cannot change under the run.
  void renameOnly(const std::string& from, const std::string& to) {
    if (::renameat(directory(), from.c_str(), directory(), to.c_str()) != 0) {
      failWithErrno("rename", to, errno, "rename " + from + " to " + to);
    }
  }

  int openDirectoryToSync() {
    const int dir = openAtRetrying(directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir < 0) failWithErrno("sync", directory_, errno);
    return dir;
  }

  int directory() {
    if (directoryFd_ < 0) {
      const int fd = openAtRetrying(AT_FDCWD, directory_.c_str(), directoryFlags, 0);
      if (fd < 0) failWithErrno("open", directory_, errno);
      directoryFd_ = fd;
    }
    return directoryFd_;
  }

  // A file the process has just made belongs to the directory's group, so
  // that the game's writers can still write it whoever made it: root gives
  // it the directory's owner too; another user gives it the group where it
  // is one of its members (best effort), and where it is not, the file gets
  // no group bits, so that no other group gains it.
  void giveToDirectoryOwner(int fd, const std::string& name) {
    struct stat dir {};
    if (::fstat(directory(), &dir) != 0) failWithErrno("stat", directory_, errno);
    if (mayChangeOwner()) {
      if (::fchown(fd, dir.st_uid, dir.st_gid) != 0) failWithErrno("chown", name, errno);
      return;
    }
    struct stat made {};
    if (::fstat(fd, &made) != 0 || made.st_gid == dir.st_gid) return;
    if (::fchown(fd, static_cast<uid_t>(-1), dir.st_gid) == 0) return;
    static_cast<void>(::fchmod(fd, made.st_mode & 0707));
  }

  // Opens `name`; with `create`, a missing file is made empty first. A file
  // that another process makes and removes between the two opens is tried a
  // few times; a directory that is gone (ENOENT on the creation) is a
  // failure at once, never a reason to try again.
  std::unique_ptr<PosixFile> openChecked(const std::string& name, int access, bool create) {
    int fd = openAtRetrying(directory(), name.c_str(), baseFlags | access, 0);
    bool made = false;
    constexpr int creationAttempts = 4;
    for (int attempt = 0; fd < 0 && errno == ENOENT && create && attempt < creationAttempts;
         ++attempt) {
      fd = openAtRetrying(directory(), name.c_str(), baseFlags | access | O_CREAT | O_EXCL, 0666);
      made = fd >= 0;
      if (fd >= 0 || errno != EEXIST) break;
      fd = openAtRetrying(directory(), name.c_str(), baseFlags | access, 0);
    }
    if (fd < 0) failWithErrno("open", name, errno);
    auto file = std::make_unique<PosixFile>(fd, name);
    file->requireRegular(links_);
    if (made) giveToDirectoryOwner(fd, name);
    // O_NONBLOCK, which kept a FIFO from hanging the open, does nothing to a regular file.
    return file;
  }

  // Run as root in a directory that belongs to another user, the run takes on
  // that user's identity (user, group, supplementary groups) for good, so
  // that it can do nothing there that the game's owner could not: write
  // through a hard link planted in the game, pass the owner's quota, or give
  // the owner a file that was not theirs.
  void actAsDirectoryOwner() {
    if (::geteuid() != 0) return;
    struct stat dir {};
    if (::fstat(directory(), &dir) != 0) failWithErrno("lock", directory_, errno);
    if (dir.st_uid == 0) return;
    const uid_t uid = dir.st_uid;
    gid_t gid = dir.st_gid;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(64 * 1024);
    const bool named =
        ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr;
    if (named) gid = found->pw_gid;
    const bool grouped = named ? ::initgroups(found->pw_name, gid) == 0 : ::setgroups(1, &gid) == 0;
    if (!grouped || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
      failWithErrno("take on the identity of the owner of", directory_, errno);
    }
  }

  std::string directory_;
  int directoryFd_ = -1;
  LinkRule links_;
  // The directory, opened by an unsynced rename for the next rename's sync.
  int pendingDirectorySync_ = -1;
  RandomSource random_;
  std::time_t convertedSecond_ = -1;
  DateTime converted_;
};

}  // namespace

std::unique_ptr<Platform> makeRealPlatform(const std::string& directory) {
  prepareProcess();
  return std::make_unique<PosixPlatform>(directory);
}

std::unique_ptr<Platform> enterGameDirectory(const std::string& directory) {
  prepareProcess();
  const int fd = openAtRetrying(AT_FDCWD, directory.c_str(), directoryFlags, 0);
  if (fd < 0) failWithErrno("open", directory, errno);
  if (::fchdir(fd) != 0) {
    const int error = errno;
    ::close(fd);
    failWithErrno("open", directory, error);
  }
  return std::make_unique<PosixPlatform>(directory, fd);
}

std::optional<EntryStatus> entryStatus(const std::string& directory, const std::string& name) {
  const std::string path = name == "." ? directory : directory + "/" + name;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  EntryStatus status;
  if (S_ISREG(info.st_mode))
    status.type = EntryType::regularFile;
  else if (S_ISLNK(info.st_mode))
    status.type = EntryType::symbolicLink;
  else if (S_ISDIR(info.st_mode))
    status.type = EntryType::directory;
  status.uid = info.st_uid;
  status.gid = info.st_gid;
  status.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
  status.size = static_cast<std::uint64_t>(info.st_size);
  status.links = static_cast<std::uint64_t>(info.st_nlink);
  status.modifiedNanoseconds =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  return status;
}

std::optional<FileIdentity> directoryIdentity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

bool onReadOnlyMount(const std::string& directory) {
  struct statvfs info {};
  return ::statvfs(directory.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

std::optional<std::uint64_t> freeBytesFor(const std::string& directory, std::uint32_t uid) {
  struct statvfs info {};
  if (::statvfs(directory.c_str(), &info) != 0) return std::nullopt;
  const std::uint64_t blocks = uid == 0 ? info.f_bfree : info.f_bavail;
  const std::uint64_t size = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  if (size != 0 && blocks > most / size) return most;
  return blocks * size;
}

}  // namespace grmaint
