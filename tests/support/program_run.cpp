/*
 * Forks, gives the child its standard output and error, and replaces it with the program, while
 * the parent waits and then reads what was captured. The captures are temporary files and not
 * pipes, so a program that writes a lot cannot block on a full pipe while the parent waits for its
 * end.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace grmaint::test {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A file of its own for one captured stream, removed afterwards.
class CaptureFile {
 public:
  CaptureFile() {
    path_ = (std::filesystem::temp_directory_path() / "grmaint-capture-XXXXXX").string();
    // mkstemp puts the real name over the X's in place, so path_ names the new file afterwards.
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
  }
  // A copy would remove the file while the other object still uses it.
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;
  ~CaptureFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory, StandardOutput output,
                      const std::function<void()>& inChild) {
  const CaptureFile out;
  const CaptureFile err;
  int pipeEnds[2] = {-1, -1};
  if (output == StandardOutput::readerGone) {
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    ::close(pipeEnds[0]);
  }
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // An ignored signal stays ignored across exec, so a test process that ignores SIGPIPE would
    // otherwise pass that on to the program.
    std::signal(SIGPIPE, SIG_DFL);
    const int errFd = ::open(err.path().c_str(), O_WRONLY | O_TRUNC);
    ::dup2(errFd, STDERR_FILENO);
    ::close(errFd);
    switch (output) {
      case StandardOutput::file: {
        const int fd = ::open(out.path().c_str(), O_WRONLY | O_TRUNC);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
        break;
      }
      case StandardOutput::closed:
        ::close(STDOUT_FILENO);
        break;
      case StandardOutput::full: {
        const int fd = ::open("/dev/full", O_WRONLY);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
        break;
      }
      case StandardOutput::readerGone:
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[1]);
        break;
    }
    // _Exit leaves out the exit handlers and stream buffers copied from the test process. Status
    // 102 means that the directory could not be entered, 101 below that the exec failed.
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) std::_Exit(102);
    if (inChild) inChild();
    // The first argument is the program's path itself. A relative path is looked up from
    // `directory`, as the change has already happened.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::_Exit(101);
  }
  if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
  int status = 0;
  ProgramRun run;
  if (::waitpid(child, &status, 0) == child) {
    // Only one of the two is set: a program killed by a signal leaves status at -1.
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  }
  if (output == StandardOutput::file) run.out = slurp(out.path());
  run.err = slurp(err.path());
  return run;
}

int inChild(const std::function<int()>& body) {
  // Text still buffered at the fork would be in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) std::_Exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  // A body killed by SIGKILL (9) gives 137, the same status that TestPlatform's crashAt() ends a
  // process with.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace grmaint::test
