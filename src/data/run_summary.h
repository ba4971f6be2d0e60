// What one run did, for the callers that want to know without reading the
// files again (the report's preview, the dry run): filled as the run goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/step_labels.h"

namespace grmaint {

struct RunFailureRecord {
  int code = 0;
  Label label = stepLabel::startUp;
  std::string file;    // the file the failing operation worked on, or ""
  std::string reason;  // the system's own text, or ""
};

struct RunSummary {
  // Whether a caller reads the summary. A run for no one keeps no list that
  // grows with the game (the erased messages), so that its memory stays the
  // same at every size.
  bool wanted = false;
  std::vector<std::int64_t> playersRemoved;   // player numbers
  std::vector<std::int64_t> teamsEmptied;     // team numbers
  std::vector<std::int64_t> playersReleased;  // player numbers
  std::vector<std::int64_t> messagesErased;   // record numbers of GAB.GRD
  bool seasonReset = false;  // the season reset began (a failure may have cut it short)
  bool gameWiped = false;    // no player was left and the *.GRD files went
  std::vector<std::string> filesWritten;  // in the order first written
  std::vector<std::string> filesDeleted;
  std::optional<RunFailureRecord> failure;  // the error trap's, when the run ended there
};

// Adds `name` to `names` unless it is there.
inline void noteFile(std::vector<std::string>& names, const std::string& name) {
  for (const std::string& known : names) {
    if (known == name) return;
  }
  names.push_back(name);
}

}  // namespace grmaint
