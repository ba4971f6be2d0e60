// What the POSIX platform's files and processes share:
// the failure of a system call as a RunFailure, the retry of a call that a
// signal interrupted, and fresh seeds. For the POSIX sources of this folder
// only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace grmaint::posix {

// Throws the failure that the system reported as `error` for `operation` on
// `file`: the message reads "operation file: reason", or `shown` and the
// reason where the operation is told in words of its own.
[[noreturn]] void failWithErrno(const std::string& operation, const std::string& file, int error,
                                const std::string& shown = "");

// A call that a signal interrupted (EINTR) is made again, this many times at
// most: each retry takes another signal, and a report stops at the first.
inline constexpr int interruptedRetries = 8;

// openat, made again when a signal interrupts it.
int openAtRetrying(int directory, const char* name, int flags, mode_t permissions);

// A seed that differs from process to process and from call to call, for
// the run's generator.
std::uint64_t freshSeed();

// The name of the user `uid` and of the group `gid` in the user and group
// databases; nothing when there is no entry or it cannot be read.
std::optional<std::string> userNameOf(std::uint32_t uid);
std::optional<std::string> groupNameOf(std::uint32_t gid);

}  // namespace grmaint::posix
