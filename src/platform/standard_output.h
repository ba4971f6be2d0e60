// The process's standard streams as the real platforms write them, for the
// sources of this folder.
#pragma once

#include <cstdio>
#include <string_view>

namespace grmaint {

// Writes `text` on `stream` (stdout for the console, stderr for the
// operator's channel) and flushes it, best effort: a closed, full or broken
// stream never stops the run (Platform::print and printError).
void writeBestEffort(std::FILE* stream, std::string_view text);

}  // namespace grmaint
