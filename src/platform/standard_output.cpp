// What the programs write on their standard streams: a whole answer whose
// loss is told, and the console and diagnostics, which are best effort.
#include "platform/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/real_platform.h"

namespace grmaint {

std::string writeStandardOutput(std::string_view text, bool outputClosed) {
  // Standard output closed at start is held on the null device, where every
  // write would seem to succeed.
  if (outputClosed) return std::strerror(EBADF);
  std::clearerr(stdout);
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                       std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (written) return "";
  return errno != 0 ? std::strerror(errno) : "write error";
}

void writeBestEffort(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace grmaint
