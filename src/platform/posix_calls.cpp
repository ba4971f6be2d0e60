#include "platform/posix_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "platform/failure.h"

namespace grmaint::posix {
namespace {

FailureCode codeForErrno(int error) {
  switch (error) {
    case ENOENT:
      return FailureCode::notFound;
    case EISDIR:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ELOOP:   // a symbolic link under a name opened with O_NOFOLLOW
    case EMLINK:  // the same on some BSDs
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

}  // namespace

void failWithErrno(const std::string& operation, const std::string& file, int error,
                   const std::string& shown) {
  const std::string reason = std::strerror(error);
  const std::string what = (shown.empty() ? operation + " " + file : shown) + ": " + reason;
  throw RunFailure(codeForErrno(error), what, operation, file, reason);
}

int openAtRetrying(int directory, const char* name, int flags, mode_t permissions) {
  int fd = ::openat(directory, name, flags, permissions);
  for (int retry = 0; fd < 0 && errno == EINTR && retry < interruptedRetries; ++retry) {
    fd = ::openat(directory, name, flags, permissions);
  }
  return fd;
}

std::uint64_t freshSeed() {
  // The seconds since midnight alone repeat within a second; mix in a
  // finer clock, the process id and the system's entropy source.
  std::uint64_t seed = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  seed ^= static_cast<std::uint64_t>(::getpid()) << 32;
  try {
    std::random_device device;
    seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // No entropy source: the clock and process id have to do.
  }
  return seed;
}

}  // namespace grmaint::posix
