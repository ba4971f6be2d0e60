// The platform of the shipped program: local time, a real generator, the
// process's standard output, and the files of one directory.
#pragma once

#include <memory>
#include <string>

#include "run/platform.h"

namespace grmaint {

// `directory` is where the game's files live; the shipped program passes ".".
std::unique_ptr<Platform> makeRealPlatform(const std::string& directory);

// The current directory's full path as messages name it, "." when the system
// cannot tell it.
std::string currentDirectoryName();

// Makes a new, empty directory in the system's temporary area that only this
// user can enter, and returns its path.
std::string makePrivateDirectory();

// Removes a directory made by makePrivateDirectory together with the files in
// it. A directory that is already gone is no failure.
void removePrivateDirectory(const std::string& path);

}  // namespace grmaint
