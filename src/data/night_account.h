// The account of a night: what each count that tells of a night means. The
// history line and the undone line (GRMAINT.LOG), the undo data's counts,
// tonight's preview (grreport, text and JSON, and grmaint -n), the report's
// History and Last night and grmaint --undo -n all give these counts, taken
// from the run's summary and from nowhere else:
//
//   players=B->A  the records of SAILORS.GRD in use (field 1 neither 29
//                 blanks nor 29 NUL bytes), counted once the daily guard has
//                 let the run in and again when the run ends, whatever its
//                 outcome; not known ("?") where the file cannot be read. A
//                 player whose removal stopped before the record was freed
//                 still counts, and is not counted as removed.
//   removed       the players whose player record the pass freed.
//   teams emptied the teams that a departure in the pass left without a
//                 member, on a night that wipes the game too.
//   released      the players the pass's release lets go from the holding
//                 cell; 0 on a rollover night, since the reset has given
//                 every state record a location other than the holding cell.
//   moved by the reset
//                 every state record the reset rewrote, the held players
//                 among them (told as such, not as a release).
//   erased        the messages in use that the expiry blanks; 0 on a
//                 rollover night unless the rollover's deletion of GAB.GRD
//                 failed.
//   deleted with GAB.GRD
//                 the messages in use of a GAB.GRD that a rollover or a wipe
//                 deletes (told as such, not as an expiry).
//   undone        players=B->A: the players in use before and after the
//                 restore; the other counts summed over the nights taken back.
#pragma once

#include <cstdint>
#include <string>

#include "data/run_summary.h"
#include "platform/platform.h"

namespace grmaint {

// The records of SAILORS.GRD in use, as the pass tells a free record (a last
// record cut short counts as the channel counts it, its missing bytes NUL);
// countNotKnown when the file cannot be read. A missing file holds none.
// Reads only, never through a link, and never fails.
std::uint64_t playersInUse(Platform& platform);

// Sets the summary's players=B->A once the run has ended. A pass that looked
// at every record counted them as they stood at the guard (nothing before
// the pass changes SAILORS.GRD), and a player record is freed only by a
// removal; otherwise the file is counted now (a read only on a night that
// failed early), and before it the players the run removed.
void settlePlayerCounts(RunSummary& summary, Platform& platform);

// "N", or "?" for a count not known.
std::string countText(std::uint64_t count);

}  // namespace grmaint
