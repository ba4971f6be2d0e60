/*
 * Decodes the state, team and who files into memory over one channel, closing each file before the
 * next is opened. The state file comes first because its record count sets how many who entries
 * are loaded. Within a table file, the record copy puts each renewed record back into the
 * channel's buffer, and the entry loaders decode the fields from there.
 */
#include "data/table_loading.h"

#include "data/run_state.h"
#include "data/state_file.h"
#include "data/step_scope.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "data/work_fields.h"

namespace grmaint {

void loadTeamEntry(RunState& run, RecordNumber t) {
  TeamEntry& entry = run.teamTable[t];
  const FileChannel& channel = run.channel;
  entry.text1.assign(trimmedRight(channel.fieldView(teamRecord::text1Field)));
  entry.text2.assign(trimmedRight(channel.fieldView(teamRecord::text2Field)));
  // Kept untrimmed, since a member slot is found by its character position.
  entry.members.assign(channel.fieldView(teamRecord::membersField));
  for (std::size_t k = 1; k <= teamRecord::memberSlots; ++k) {
    // Slot k is field k + 3: slot 1 reads field 4, slot 4 reads field 7. Element 0 stays unused.
    entry.memberValues[k] =
        numericValue(channel.fieldView(teamRecord::firstMemberValueField + k - 1));
  }
}

namespace {

void loadWhoEntry(RunState& run, RecordNumber p) {
  WhoEntry& entry = run.whoTable[p];
  const FileChannel& channel = run.channel;
  entry.location.assign(channel.fieldView(1));
  entry.field2.assign(trimmedRight(channel.fieldView(2)));
  entry.field3.assign(trimmedRight(channel.fieldView(3)));
  entry.field4 = numericValue(channel.fieldView(4));
  entry.field5 = numericValue(channel.fieldView(5));
  entry.field6 = numericValue(channel.fieldView(6));
  entry.field7.assign(trimmedRight(channel.fieldView(7)));
  entry.field8.assign(channel.fieldView(8));
  entry.field9.assign(channel.fieldView(9));
  entry.field10 = numericValue(channel.fieldView(10));
  entry.field11 = numericValue(channel.fieldView(11));
}

}  // namespace

void loadTeamTable(RunState& run, RecordCopy& copy) {
  if (run.teamCount == 0) return;
  // TeamTable has no room beyond its capacity: checked before anything is loaded.
  if (run.teamCount > static_cast<RecordNumber>(TeamTable::capacity)) {
    failOutOfRange("TEAM.GRD holds " + std::to_string(run.teamCount) + " teams");
  }
  run.loadedTeamCount = run.teamCount;
  copy.load(run.channel, run.teamCount);
  for (RecordNumber t = 1; t <= run.teamCount; ++t) {
    if (!copy.renewed(t)) continue;
    copy.toBuffer(run.channel, t);
    loadTeamEntry(run, t);
  }
}

void loadWhoTable(RunState& run, RecordCopy& copy) {
  if (run.whoCount == 0) return;
  // The loop runs to stateCount, so that count is held against the table's 48 entries; whoCount
  // only tells whether there is anything to load.
  if (run.stateCount > static_cast<RecordNumber>(WhoTable::capacity)) {
    failOutOfRange("GREEF.GRD holds " + std::to_string(run.stateCount) + " players");
  }
  copy.load(run.channel, run.stateCount);
  for (RecordNumber p = 1; p <= run.stateCount; ++p) {
    if (!copy.renewed(p)) continue;
    copy.toBuffer(run.channel, p);
    loadWhoEntry(run, p);
  }
}

void loadTables(RunState& run) {
  StepLabel step(run, stepLabel::tablesState);
  openStateFile(run);
  // With no state record there is nothing to unpack, and the work fields keep what they held.
  if (run.stateCount > 0) {
    run.channel.readRecord(run.currentRecord);
    unpackRecord(run);
  }

  // Set before the close, so that a failure in closing the state file shows as step 1002.
  step.set(stepLabel::tablesTeams);
  run.channel.closeFile();
  openTeamFile(run);
  RecordCopy teams;
  loadTeamTable(run, teams);

  step.set(stepLabel::tablesWho);
  run.channel.closeFile();
  openWhoFile(run);
  RecordCopy who;
  loadWhoTable(run, who);

  step.set(stepLabel::tablesClose);
  run.channel.closeFile();
}

}  // namespace grmaint
