// Runs a real program in a child process with its standard output and error
// captured, in a directory of the test's choosing, with a standard output of
// any of the kinds an operator's set-up may give it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace grmaint::test {

enum class StandardOutput {
  file,        // captured
  closed,      // no descriptor 1 at all
  full,        // /dev/full: every write fails with "no space"
  readerGone,  // a pipe whose reading end is closed before the program starts
};

struct ProgramRun {
  int status = -1;  // the exit status, or -1 when the process did not exit
  int signal = 0;   // the signal that ended it, if one did
  std::string out;  // empty unless the output went to a file
  std::string err;
};

// Runs `program` with `arguments` in `directory` ("" for the test's own).
// SIGPIPE has its default action in the child, whatever the test's is.
// `inChild` runs in the child after the change of directory, before the exec.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory = "",
                      StandardOutput output = StandardOutput::file,
                      const std::function<void()>& inChild = {});

// Runs `body` in a child process and returns its exit status, or 128 plus
// the signal that ended it.
int inChild(const std::function<int()>& body);

}  // namespace grmaint::test
