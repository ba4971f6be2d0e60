// Failures travel one way: thrown as RunFailure from where they happen and
// caught once, by the error trap or by the few steps that expect them.
#pragma once

#include <stdexcept>
#include <string>

namespace grmaint {

// The codes are shown and logged by the error trap; they are stable from run
// to run and listed in the README.
enum class FailureCode : int {
  notFound = 1,          // a file that must exist does not
  notAFile = 2,          // a directory or other non-file stands in the way
  permissionDenied = 3,  // access refused, or a read-only file system
  diskFull = 4,          // no space left, or quota exceeded
  ioError = 5,           // any other read, write or system failure
  outOfRange = 6,        // a number or index outside what a table or text holds
  lockHeld = 7,          // another run holds the game past the wait limit
};

class RunFailure : public std::runtime_error {
 public:
  RunFailure(FailureCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
  FailureCode code() const { return code_; }
  int number() const { return static_cast<int>(code_); }

 private:
  FailureCode code_;
};

[[noreturn]] inline void failOutOfRange(const std::string& what) {
  throw RunFailure(FailureCode::outOfRange, what);
}

}  // namespace grmaint
