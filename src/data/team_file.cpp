/*
 * Opens the team file, keeping its record count as the number of teams, and reads player numbers
 * from members text.
 */
#include "data/team_file.h"

#include "data/run_state.h"
#include "data/step_scope.h"

namespace grmaint {

void openTeamFile(RunState& run) {
  StepLabel step(run, stepLabel::openTeam);
  run.teamCount = run.channel.openRecordFile(
      {teamRecord::fileName, teamRecord::recordLength, teamRecord::widths});
}

Number memberSlotValue(std::string_view members, std::size_t slot) {
  // Slot 3 starts at 2 * 3 - 1 = 5 and so takes characters 5 and 6.
  return numericValue(midText(members, 2 * slot - 1, 2));
}

}  // namespace grmaint
