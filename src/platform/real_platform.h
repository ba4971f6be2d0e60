// The platform of the shipped program: local time, a real generator, the
// process's standard output, and the files of one directory.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace grmaint {

// `directory` is where the game's files live; the shipped program passes ".".
std::unique_ptr<Platform> makeRealPlatform(const std::string& directory);

// Readies the process for the real platform, once at start and harmless to
// repeat: SIGPIPE and SIGXFSZ are ignored (a closed pipe or a file-size limit
// becomes an error that the program handles), and a closed standard stream
// is held open on the null device so that no file the program opens takes
// its place. Returns whether standard output was closed.
bool prepareProcess();

// Makes SIGINT, SIGTERM and SIGHUP stop the file operations that follow with
// a failure instead of ending the process at once, so that the caller can
// clean up; interruptSignal() then tells the signal, and endByInterrupt ends
// the process as that signal would have.
void installInterruptCleanup();
int interruptSignal();
[[noreturn]] void endByInterrupt(int signal);

// The current directory's full path as messages name it, "." when the system
// cannot tell it.
std::string currentDirectoryName();

// Makes a new, empty directory in the system's temporary area that only this
// user can enter, and returns its path. Its name carries the process id, so
// that the directories of a report that was stopped dead are told apart and
// removed by a later one.
std::string makePrivateDirectory();

// Removes a directory made by makePrivateDirectory together with the files in
// it. A directory that is already gone is no failure.
void removePrivateDirectory(const std::string& path);

}  // namespace grmaint
