#include "players/team_departure.h"

#include "data/run_state.h"
#include "data/state_file.h"
#include "data/step_scope.h"
#include "data/table_loading.h"
#include "data/team_file.h"

namespace grmaint {
void leaveTeam(RunState& run, RecordNumber n) {
  // Steps 1 and 2 run under the label of the removal that calls this.
  StepLabel step(run, stepLabel::playerPass);
  const Number teamNumber = numericValue(run.workFields[stateRecord::teamNumberField]);
  const std::optional<long long> teamIndex =
      wholeNumberIn(teamNumber, 1, static_cast<long long>(TeamTable::capacity));
  if (!teamIndex) failOutOfRange("team number " + numberText(teamNumber));
  const auto t = static_cast<RecordNumber>(*teamIndex);
  openTeamFile(run);
  run.channel.readRecord(t);
  loadTeamEntry(run, t);
  TeamEntry& team = run.teamTable[t];
  const auto player = static_cast<Number>(n);

  step.set(stepLabel::teamSlot);
  std::size_t playerSlot = 0;
  for (std::size_t k = 1; k <= teamRecord::memberSlots; ++k) {
    if (memberSlotValue(team.members, k) == player) playerSlot = k;
  }

  step.set(stepLabel::teamEmptied);
  bool otherMember = false;
  // A team that named no member at all is rewritten empty too, but it was
  // not emptied by this departure: it counts among the teams emptied only
  // when it named one.
  bool anyMember = false;
  for (std::size_t k = 1; k <= teamRecord::memberSlots && !otherMember; ++k) {
    const Number value = memberSlotValue(team.members, k);
    otherMember = value > 0 && value != player;
    anyMember = anyMember || value > 0;
  }
  if (!otherMember) {
    team.text1.clear();
    team.text2.clear();
    team.members = teamRecord::noMembers;
    team.memberValues.fill(0);
  }

  step.set(stepLabel::teamSlotCleared);
  if (playerSlot != 0) {
    replaceChars(team.members, 2 * playerSlot - 1, "00");
    team.memberValues[playerSlot] = 0;
  }

  step.set(stepLabel::teamRecord);
  run.channel.setField(teamRecord::text1Field, team.text1);
  run.channel.setField(teamRecord::text2Field, team.text2);
  run.channel.setField(teamRecord::membersField, team.members);
  for (std::size_t k = 1; k <= teamRecord::memberSlots; ++k) {
    run.channel.setField(teamRecord::firstMemberValueField + k - 1,
                         numberText(team.memberValues[k]));
  }
  run.channel.writeRecord(t);
  if (!otherMember && anyMember) run.summary.teamsEmptied.push_back(t);

  step.set(stepLabel::stateRecord);
  run.channel.closeFile();
}

}  // namespace grmaint
