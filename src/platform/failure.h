// Failures travel one way: thrown as RunFailure from where they happen and
// caught once, by the error trap or by the few steps that expect them.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace grmaint {

// The codes are shown and logged by the error trap; they are stable from run
// to run and listed in grmaint(1).
enum class FailureCode : int {
  notFound = 1,          // a file that must exist does not
  notAFile = 2,          // a directory or other non-file stands in the way
  permissionDenied = 3,  // access refused, or a read-only file system
  diskFull = 4,          // no space left, or quota exceeded
  ioError = 5,           // any other read, write or system failure
  outOfRange = 6,        // a number or index outside what a table or text holds
  lockHeld = 7,          // another run holds the game past the wait limit
  undoStopped = 8,       // an undo stopped part-way holds the game until --undo finishes it
};

// what(): the whole message. operation(), file() and reason() are its parts
// for the operator's diagnostics and for callers that tell failures apart:
// what the platform was doing ("open", "rename", "list"), the file it worked
// on and the system's own text for the cause; any of them may be empty.
class RunFailure : public std::runtime_error {
 public:
  RunFailure(FailureCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
  RunFailure(FailureCode code, const std::string& what, std::string file, std::string reason)
      : RunFailure(code, what, "", std::move(file), std::move(reason)) {}
  RunFailure(FailureCode code, const std::string& what, std::string operation, std::string file,
             std::string reason)
      : std::runtime_error(what),
        code_(code),
        operation_(std::move(operation)),
        file_(std::move(file)),
        reason_(std::move(reason)) {}
  FailureCode code() const { return code_; }
  int number() const { return static_cast<int>(code_); }
  const std::string& operation() const { return operation_; }
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }
  // What the operator does about it, as a command ("chmod o= GRMAINT.WLK"),
  // where the failure is one that a command mends; "" otherwise.
  const std::string& fix() const { return fix_; }
  RunFailure& withFix(std::string fix) {
    fix_ = std::move(fix);
    return *this;
  }

 private:
  FailureCode code_;
  std::string operation_;
  std::string file_;
  std::string reason_;
  std::string fix_;
};

[[noreturn]] inline void failOutOfRange(const std::string& what) {
  throw RunFailure(FailureCode::outOfRange, what, "", what);
}

}  // namespace grmaint
