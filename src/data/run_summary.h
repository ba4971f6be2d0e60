// What one run did, for the callers that want to know without reading the
// files again (the report's preview, the dry run): filled as the run goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/record_ranges.h"
#include "data/step_labels.h"

namespace grmaint {

struct RunFailureRecord {
  int code = 0;
  Label label = stepLabel::startUp;
  std::string file;    // the file the failing operation worked on, or ""
  std::string reason;  // the system's own text, or ""
  std::string fix;     // the command that mends it, where there is one
};

struct RunSummary {
  // Whether a caller reads the summary; a run for no one keeps no list.
  bool wanted = false;
  std::vector<std::int64_t> playersRemoved;   // player numbers
  std::vector<std::int64_t> teamsEmptied;     // team numbers
  std::vector<std::int64_t> playersReleased;  // player numbers
  // Records of GAB.GRD in use (field 1 not two blanks) that the expiry erased.
  RecordRanges messagesErased;
  // Kept whether or not the summary is wanted, for the history line: the
  // players the pass found in the player file (as far as it read it), those
  // of them it kept, and the messages in use that the expiry erased.
  std::uint64_t playersFound = 0;
  std::uint64_t playersKept = 0;
  std::uint64_t messagesErasedCount = 0;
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
