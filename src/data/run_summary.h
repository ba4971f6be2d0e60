// What one run did, for the callers that want to know without reading the
// files again (the report's preview, the dry run): filled as the run goes.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "data/record_ranges.h"
#include "data/step_labels.h"

namespace grmaint {

// A count that could not be made: the history writes it "?".
inline constexpr std::uint64_t countNotKnown = std::numeric_limits<std::uint64_t>::max();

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
  // Kept whether or not the summary is wanted, for the history line (what
  // each count means: data/night_account.h): the players in use that the
  // pass found, once it has looked at every record; then, settled when the
  // run ends, the players in use once the daily guard let the run in and
  // when it ended; and the messages in use that the expiry erased.
  std::uint64_t playersFound = 0;
  bool everyPlayerSeen = false;
  std::uint64_t playersAtGuard = countNotKnown;
  std::uint64_t playersAtEnd = countNotKnown;
  std::uint64_t messagesErasedCount = 0;
  bool seasonReset = false;  // the season reset began (a failure may have cut it short)
  // The state records the reset rewrote, and the players among them that it
  // moved out of the holding cell.
  std::uint64_t movedByReset = 0;
  std::vector<std::int64_t> heldMovedByReset;
  bool gameWiped = false;                 // no player was left and the *.GRD files went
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
