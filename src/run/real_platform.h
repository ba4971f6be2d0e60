// The platform of the shipped program: local time, a real generator, the
// process's standard output, and the files of one directory.
#pragma once

#include <memory>
#include <string>

#include "run/platform.h"

namespace grmaint {

// `directory` is where the game's files live; the shipped program passes ".".
std::unique_ptr<Platform> makeRealPlatform(const std::string& directory);

}  // namespace grmaint
