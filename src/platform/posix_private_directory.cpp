// The report's private directories in the temporary area, on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix_calls.h"
#include "platform/real_platform.h"

namespace grmaint {
namespace {

using posix::failWithErrno;
using posix::interruptedRetries;
using posix::openAtRetrying;

constexpr std::string_view privatePrefix = "grreport-";

// The process id in a private directory's name "grreport-PID-XXXXXX", or 0.
pid_t makerOf(const std::string& name) {
  if (name.compare(0, privatePrefix.size(), privatePrefix) != 0) return 0;
  const std::size_t dash = name.find('-', privatePrefix.size());
  if (dash == std::string::npos || dash == privatePrefix.size() || name.size() - dash != 7)
    return 0;
  long pid = 0;
  for (std::size_t i = privatePrefix.size(); i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 99999999) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return static_cast<pid_t>(pid);
}

// Whether the entry `name` of `parent` is still the directory open as `fd`.
bool stillNamed(int parent, const std::string& name, int fd) {
  struct stat named {};
  struct stat open {};
  return ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes the files of the directory open as `fd`, then the directory itself,
// the entry `name` of `parent`, when that entry still is it. Only what the
// descriptors reach is touched: the path is for messages.
void removeDirectoryAt(int parent, const std::string& name, int fd, const std::string& shownPath) {
  const int listing = openAtRetrying(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
  if (dir == nullptr) {
    const int error = errno;
    if (listing >= 0) ::close(listing);
    failWithErrno("list", shownPath, error);
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (entryName != "." && entryName != "..") names.push_back(entryName);
  }
  int failed = 0;
  for (const std::string& entryName : names) {
    // unlinkat never follows a link: a link in the copy is removed itself.
    if (::unlinkat(fd, entryName.c_str(), 0) != 0 && errno != ENOENT) failed = errno;
  }
  ::closedir(dir);
  if (failed != 0) failWithErrno("delete in", shownPath, failed);
  if (!stillNamed(parent, name, fd)) return;  // gone, or no longer ours to remove
  if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    failWithErrno("remove", shownPath, errno);
  }
}

// Takes the lock that a report holds on its private directory for its life,
// without waiting. Where the system keeps no locks on directories no report
// can take one, so none removes another's directory either.
bool lockWithoutWaiting(int fd) {
  int result = ::flock(fd, LOCK_EX | LOCK_NB);
  for (int retry = 0; result != 0 && errno == EINTR && retry < interruptedRetries; ++retry) {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  }
  return result == 0;
}

// Removes the private directories that reports stopped dead (by SIGKILL or a
// power cut) left in the area open as `area`: those of this user whose maker
// is no process here and whose lock no live report holds. A report in
// another PID namespace may carry the id of a process gone here: its lock
// keeps its directory.
void removeAbandonedPrivateDirectories(int area, const std::string& areaPath) {
  const int listing = openAtRetrying(area, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
  if (dir == nullptr) {
    if (listing >= 0) ::close(listing);
    return;
  }
  std::vector<std::string> abandoned;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t maker = makerOf(name);
    if (maker > 0 && maker != ::getpid() && ::kill(maker, 0) != 0 && errno == ESRCH) {
      abandoned.push_back(name);
    }
  }
  ::closedir(dir);
  for (const std::string& name : abandoned) {
    const int fd = openAtRetrying(area, name.c_str(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && lockWithoutWaiting(fd)) {
      try {
        removeDirectoryAt(area, name, fd, areaPath + "/" + name);
      } catch (const RunFailure&) {
        // Tried again by the next report.
      }
    }
    ::close(fd);
  }
}

// The temporary area, opened once: TMPDIR, else /tmp. One that another user
// could change under the report is refused: it must belong to this user or
// root, and be sticky when other users may write it.
int openTemporaryArea(std::string& path) {
  const char* base = std::getenv("TMPDIR");
  path = base != nullptr && *base != '\0' ? base : "/tmp";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const int fd = openAtRetrying(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) failWithErrno("open the temporary area", path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    failWithErrno("open the temporary area", path, error);
  }
  std::string fault;
  if (info.st_uid != ::geteuid() && info.st_uid != 0) {
    fault = "belongs to another user";
  } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) {
    fault = "may be written by other users and is not sticky";
  }
  if (!fault.empty()) {
    ::close(fd);
    throw RunFailure(FailureCode::permissionDenied,
                     "the temporary area " + path + " (TMPDIR) " + fault +
                         ": set TMPDIR to a directory of your own",
                     "open the temporary area", path, fault);
  }
  return fd;
}

class PosixPrivateDirectory final : public PrivateDirectory {
 public:
  // Takes `area` and `fd`, the open temporary area and the directory `name`
  // made in it.
  PosixPrivateDirectory(int area, std::string name, int fd, std::string path)
      : area_(area), fd_(fd), name_(std::move(name)), path_(std::move(path)) {}
  ~PosixPrivateDirectory() override {
    try {
      removeDirectoryAt(area_, name_, fd_, path_);
    } catch (const RunFailure&) {
      // Left for a later report, which removes it once this one's lock is gone.
    }
    ::close(fd_);  // and with it the lock
    ::close(area_);
  }

  const std::string& path() const override { return path_; }

  std::unique_ptr<Platform> platform() override {
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) failWithErrno("open", path_, errno);
    return posix::platformOverDirectory(fd, path_);
  }

  void requireIntact() const override {
    // A directory removed while open keeps its descriptor, with no links.
    struct stat info {};
    if (::fstat(fd_, &info) != 0) failWithErrno("stat", path_, errno);
    if (info.st_nlink == 0) failPrivateDirectoryRemoved(path_);
  }

 private:
  int area_;
  int fd_;
  std::string name_;
  std::string path_;
};

// Makes the directory `name` in `area` and opens it, locked, owned by this
// user and 0700; returns its descriptor, or -1 when the name was taken (by
// a directory, or by a link, which is never followed) or another report
// removed the directory before its lock was taken.
int makeLockedDirectory(int area, const std::string& name, const std::string& shownPath) {
  if (::mkdirat(area, name.c_str(), 0700) != 0) {
    if (errno == EEXIST) return -1;
    failWithErrno("make", shownPath, errno);
  }
  const int fd = openAtRetrying(area, name.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) return -1;
    failWithErrno("open", shownPath, errno);
  }
  // A report that took the name for a left-over may hold it for a moment,
  // and remove it: then another name is taken. (Where the system keeps no
  // such locks, no other report can take this one's either.)
  if ((!lockWithoutWaiting(fd) && errno == EWOULDBLOCK) || !stillNamed(area, name, fd)) {
    ::close(fd);
    return -1;
  }
  struct stat info {};
  // The umask may have taken bits that the copy needs: they are set on the
  // descriptor, then checked there.
  if (::fchmod(fd, 0700) != 0 || ::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    failWithErrno("make", shownPath, error);
  }
  if (info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700) {
    ::close(fd);
    throw RunFailure(FailureCode::permissionDenied,
                     "make " + shownPath + ": not a directory of this user only", "make", shownPath,
                     "not a directory of this user only");
  }
  return fd;
}

}  // namespace

std::unique_ptr<PrivateDirectory> makePrivateDirectory() {
  std::string areaPath;
  const int area = openTemporaryArea(areaPath);
  try {
    removeAbandonedPrivateDirectories(area, areaPath);
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937_64 random(posix::freshSeed());
    const std::string prefix = std::string(privatePrefix) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = prefix;
      for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
      const std::string path = areaPath + "/" + name;
      const int fd = makeLockedDirectory(area, name, path);
      if (fd >= 0) return std::make_unique<PosixPrivateDirectory>(area, name, fd, path);
    }
    throw RunFailure(FailureCode::ioError,
                     "make a private directory in " + areaPath + ": every name tried was taken",
                     "make a private directory in", areaPath, "every name tried was taken");
  } catch (...) {
    ::close(area);
    throw;
  }
}

}  // namespace grmaint
