/*
 * Carries out the platform's operations with POSIX calls: clock, random numbers, console, and the
 * files and lock of one directory. makeRealPlatform first makes sure that the three standard
 * streams are occupied, then builds the platform object; each file name given to it is joined to
 * its directory. Files are opened through openChecked, which accepts regular files only and
 * returns an object that owns the descriptor. A whole-file replacement is opened under a temporary
 * name, written, and then put in place by renameFile. Failed file and directory calls mostly end
 * in failWithErrno, which turns errno into a RunFailure.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "run/random_source.h"
#include "run/real_platform.h"

namespace grmaint {
namespace {

// Groups errno values into the few stable failure codes. ENXIO is among the non-files because a
// write-only, non-blocking open of a FIFO without a reader reports it; an unlisted value such as
// EIO becomes ioError.
FailureCode codeForErrno(int error) {
  switch (error) {
    case ENOENT:
      return FailureCode::notFound;
    case EISDIR:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
      return FailureCode::notAFile;
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureCode::permissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FailureCode::diskFull;
    default:
      return FailureCode::ioError;
  }
}

// `what` is an operation and its object, as in "open DATE.GRD". The system's reason goes into the
// message and is also passed on its own, so that a handler can show it separately.
[[noreturn]] void failWithErrno(const std::string& what, int error) {
  const std::string reason = std::strerror(error);
  throw RunFailure(codeForErrno(error), what + ": " + reason, operationFile(what), reason);
}

// Owns its descriptor from construction on. Reads and writes name their offset, so no file
// position is shared between calls; the name serves only for failure messages.
class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::uint64_t size() override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) failWithErrno("stat " + name_, errno);
    return static_cast<std::uint64_t>(info.st_size);
  }

  // Returns fewer bytes than asked only at the end of the file. For 20 bytes at offset 90 of a
  // 100-byte file, the first pread gives 10, the next gives 0, and the result is 10.
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t got =
          ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        failWithErrno("read " + name_, errno);
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  // pwrite may take only part of the data, so the loop goes on from the first unwritten byte;
  // empty data makes no system call.
  void writeAt(std::uint64_t offset, std::string_view data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t put = ::pwrite(fd_, data.data() + done, data.size() - done,
                                   static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        failWithErrno("write " + name_, errno);
      }
      done += static_cast<std::size_t>(put);
    }
  }

  void flush() override {
    // EINVAL and EROFS mean that the file system offers no sync for this descriptor, which is not
    // treated as lost data; an error such as EIO is.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) failWithErrno("sync " + name_, errno);
  }

  int descriptor() const { return fd_; }

  void close() override {
    const int fd = fd_;
    // Cleared before the close, so that neither the destructor nor a second call closes the number
    // again, when it might already belong to another file. For the same reason an interrupted
    // close is not retried.
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) failWithErrno("close " + name_, errno);
  }

 private:
  int fd_;
  std::string name_;
};

class PosixDirectoryLock final : public DirectoryLock {
 public:
  explicit PosixDirectoryLock(int fd) : fd_(fd) {}
  ~PosixDirectoryLock() override { ::close(fd_); }  // closing releases the lock

 private:
  int fd_;
};

class PosixPlatform final : public Platform {
 public:
  explicit PosixPlatform(std::string directory) : directory_(std::move(directory)) {
    // A console that is gone must not end the run: writes to it fail instead.
    std::signal(SIGPIPE, SIG_IGN);
  }

  DateTime now() override {
    // The clock is read at every call; the conversion to local time is
    // reused within the same second.
    const std::time_t seconds = std::time(nullptr);
    // convertedSecond_ starts at -1, so the first call converts. tm counts years from 1900 and
    // months from 0: 124 and 0 become 2024 and 1.
    if (seconds != convertedSecond_) {
      std::tm local{};
      ::localtime_r(&seconds, &local);
      converted_ = DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_hour,        local.tm_min,     local.tm_sec};
      convertedSecond_ = seconds;
    }
    return converted_;
  }

  void seedRandom() override { random_.seed(freshSeed()); }
  double randomFraction() override { return random_.fraction(); }

  void clearScreen() override {
    // Only a terminal is cleared: redirected output holds no escape codes.
    if (::isatty(STDOUT_FILENO) == 1) print("\x1b[H\x1b[2J");
  }
  void print(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  void endLine() override { print("\n"); }
  void printError(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    int flags = O_CLOEXEC | O_NONBLOCK;  // a FIFO in the way must not hang the run
    switch (mode) {
      case OpenMode::readOnly:
        flags |= O_RDONLY;
        break;
      case OpenMode::readWrite:
        flags |= O_RDWR | O_CREAT;
        break;
      case OpenMode::append:
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        break;
    }
    return openChecked(name, flags, 0666);
  }

  std::unique_ptr<File> openReplacement(const std::string& tempName,
                                        const std::string& targetName) override {
    mode_t permissions = 0666;
    struct stat info {};
    // stat follows a link, so a target that links to a regular file passes on that file's
    // permissions. A missing target, or one that is no regular file, leaves 0666 for the umask to
    // narrow.
    const bool replacing = ::stat(path(targetName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    // Drops the file type bits and keeps the permission bits: 0100640 becomes 0640.
    if (replacing) permissions = info.st_mode & 07777;
    // A fresh file of its own: whatever stands under the temporary name, a
    // symbolic link above all, is removed rather than followed.
    if (::unlink(path(tempName).c_str()) != 0 && errno != ENOENT) {
      failWithErrno("delete " + tempName, errno);
    }
    // O_EXCL makes the open fail if something has taken the name again since the unlink, so the
    // descriptor is certain to be a newly made file.
    auto file = openChecked(
        tempName, O_CLOEXEC | O_NONBLOCK | O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, permissions);
    // The umask may have narrowed the bits given to open; the old file's are kept.
    if (replacing && ::fchmod(file->descriptor(), permissions) != 0) {
      failWithErrno("chmod " + tempName, errno);
    }
    return file;
  }

  void renameFile(const std::string& from, const std::string& to) override {
    // rename replaces an existing target in one step, so a reader finds either the old file or the
    // new one. A failure thrown further down, by the directory sync, comes after the names have
    // already changed.
    if (::rename(path(from).c_str(), path(to).c_str()) != 0) {
      failWithErrno("rename " + from + " to " + to, errno);
    }
    // The rename itself is made durable with the directory.
    const int dir = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) failWithErrno("sync " + directory_, errno);
    const int synced = ::fsync(dir);
    // Saved at once, because the close that follows may overwrite errno.
    const int error = errno;
    ::close(dir);
    if (synced != 0 && error != EINVAL && error != EROFS) failWithErrno("sync " + directory_, error);
  }

  void removeFile(const std::string& name) override {
    if (::unlink(path(name).c_str()) != 0) failWithErrno("delete " + name, errno);
  }

  std::vector<DirectoryEntry> listDirectory() override {
    DIR* dir = ::opendir(directory_.c_str());
    if (dir == nullptr) failWithErrno("list " + directory_, errno);
    std::vector<DirectoryEntry> entries;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared again after each entry because lstat may have set it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat info {};
      EntryType type = EntryType::other;
      // lstat reports a link as a link instead of its target. An entry that cannot be examined,
      // perhaps because it has just vanished, stays in the list as `other`.
      if (::lstat(path(name).c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode)) type = EntryType::regularFile;
        else if (S_ISLNK(info.st_mode)) type = EntryType::symbolicLink;
        else if (S_ISDIR(info.st_mode)) type = EntryType::directory;
      }
      entries.push_back({name, type});
      errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) failWithErrno("list " + directory_, error);
    return entries;
  }

  bool namesIgnoreCase() const override { return false; }

  std::unique_ptr<DirectoryLock> lockGameDirectory() override {
    const int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) failWithErrno("lock " + directory_, errno);
    // The object takes the descriptor before the wait, so a failing flock still closes it. The
    // lock is tied to the open directory, not to a lock file: the system drops it when the process
    // ends, however it ends, and nothing stale remains.
    auto lock = std::make_unique<PosixDirectoryLock>(fd);
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) failWithErrno("lock " + directory_, errno);
    }
    return lock;
  }

 private:
  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  std::unique_ptr<PosixFile> openChecked(const std::string& name, int flags, mode_t permissions) {
    int fd = -1;
    do {
      fd = ::open(path(name).c_str(), flags, permissions);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) failWithErrno("open " + name, errno);
    // Owned from here, so the throws below close it. The type is checked on the open descriptor,
    // not on the path, which could name something else by then; a directory opened read-only gets
    // this far and is turned away here.
    auto file = std::make_unique<PosixFile>(fd, name);
    struct stat info {};
    if (::fstat(fd, &info) != 0) failWithErrno("stat " + name, errno);
    if (!S_ISREG(info.st_mode)) {
      throw RunFailure(FailureCode::notAFile, name + " is not a file", name, "not a regular file");
    }
    // O_NONBLOCK, which kept a FIFO from hanging the open, does nothing to a regular file.
    return file;
  }

  static std::uint64_t freshSeed() {
    // The seconds since midnight alone repeat within a second; mix in a
    // finer clock, the process id and the system's entropy source.
    std::uint64_t seed = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // The process id goes into the upper half, where the clock count changes slowest, so two
    // processes that read the same count still differ.
    seed ^= static_cast<std::uint64_t>(::getpid()) << 32;
    try {
      std::random_device device;
      seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
      // No entropy source: the clock and process id have to do.
    }
    return seed;
  }

  std::string directory_;
  RandomSource random_;
  std::time_t convertedSecond_ = -1;
  DateTime converted_;
};

}  // namespace

// A standard stream that was closed at start would make its number the next
// file opened, and console writes would land in a game file: each closed one
// is held by /dev/null instead.
void holdStandardStreams() {
  // Goes upward because open returns the lowest free number: with 0 in use and 1 closed, /dev/null
  // lands on 1 itself and needs no dup2. This has to happen before any game file is opened.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

std::unique_ptr<Platform> makeRealPlatform(const std::string& directory) {
  holdStandardStreams();
  return std::make_unique<PosixPlatform>(directory);
}

std::string currentDirectoryName() {
  // A path that does not fit in 4096 bytes with its terminator makes getcwd fail, and "." is
  // returned.
  std::string path(4096, '\0');
  if (::getcwd(path.data(), path.size()) == nullptr) return ".";
  path.resize(std::strlen(path.c_str()));
  return path;
}

std::string makePrivateDirectory() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the six X characters in this string itself,
  // so the pattern becomes the path that is returned.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/grreport-XXXXXX";
  // mkdtemp makes the directory with the permission bits 0700.
  if (::mkdtemp(pattern.data()) == nullptr) failWithErrno("make " + pattern, errno);
  return pattern;
}

void removePrivateDirectory(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT) return;
    failWithErrno("list " + path, errno);
  }
  // The names are collected before anything is deleted, since removing entries during readdir
  // leaves it open which ones it still reports. Only one level is emptied: a subdirectory makes
  // unlink fail, and the failure is thrown.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    const std::string full = path + "/" + name;
    if (::unlink(full.c_str()) != 0 && errno != ENOENT) failWithErrno("delete " + full, errno);
  }
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) failWithErrno("remove " + path, errno);
}

}  // namespace grmaint
