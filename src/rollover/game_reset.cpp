#include "rollover/game_reset.h"

#include <cmath>
#include <string>

#include "data/run_state.h"
#include "data/state_file.h"
#include "data/step_scope.h"
#include "data/tables.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "data/work_fields.h"

namespace grmaint {
namespace {

// Season-start texts of the state record's fields; nullptr keeps the field.
constexpr const char* seasonStart[fieldCount + 1] = {nullptr, nullptr /* location */,
                                                     "0",     "",
                                                     "0000",  "",
                                                     "100",   nullptr,
                                                     nullptr, "",
                                                     "0",     nullptr,
                                                     "0",     "",
                                                     "",      "18",
                                                     "0",     "0000",
                                                     "0",     "0",
                                                     "0"};

std::string whoField6Text(RunState& run, Number value) {
  const Number whole = std::round(value);
  if (whole >= 0 && whole <= 130) return run.tables.numberTexts[static_cast<std::size_t>(whole)];
  return numberText(value);  // no table text: the number itself, cut to the field
}

void writeWhoRecords(RunState& run) {
  openWhoFile(run);
  for (RecordNumber p = 1; p <= run.stateCount; ++p) {
    const WhoEntry& entry = run.whoTable[p];
    FileChannel& channel = run.channel;
    channel.setField(1, entry.location);
    channel.setField(2, entry.field2);
    channel.setField(3, "");
    channel.setField(4, numberText(entry.field4));
    channel.setField(5, numberText(entry.field5));
    channel.setField(6, whoField6Text(run, entry.field6));
    channel.setField(7, "");
    channel.setField(8, "0000");
    channel.setField(9, "");
    channel.setField(10, "");
    channel.setField(11, "");
    channel.writeRecord(p);
  }
}

void writeTeamRecords(RunState& run) {
  openTeamFile(run);
  for (RecordNumber t = 1; t <= run.loadedTeamCount; ++t) {
    const TeamEntry& entry = run.teamTable[t];
    run.channel.setField(teamRecord::text1Field, entry.text1);
    run.channel.setField(teamRecord::text2Field, entry.text2);
    run.channel.setField(teamRecord::membersField, entry.members);
    for (std::size_t k = 0; k < teamRecord::memberSlots; ++k) {
      run.channel.setField(teamRecord::firstMemberValueField + k, "");
    }
    run.channel.writeRecord(t);
  }
}

}  // namespace

GridPosition randomGridPosition(RunState& run) {
  StepLabel step(run, stepLabel::gridFirst);
  for (;;) {
    step.set(stepLabel::gridFirst);
    GridPosition position;
    position.first = static_cast<int>(std::floor(run.platform.randomFraction() * 16)) + 1;
    step.set(stepLabel::gridSecond);
    position.second = static_cast<int>(std::floor(run.platform.randomFraction() * 16)) + 1;
    if (position.first != holdingFirst || position.second != holdingSecond) return position;
  }
}

void resetGameFiles(RunState& run) {
  StepLabel step(run, stepLabel::resetState);
  openStateFile(run);
  run.channel.closeFile();
  const RecordNumber n = run.stateCount;
  // The who table holds 48 players; a larger game is refused before anything is written.
  if (n > static_cast<RecordNumber>(WhoTable::capacity)) {
    failOutOfRange("GREEF.GRD holds " + std::to_string(n) + " players");
  }
  for (run.currentRecord = 1; run.currentRecord <= n; ++run.currentRecord) {
    step.set(stepLabel::resetState);
    run.channel.closeFile();
    loadTables(run);
    const GridPosition position = randomGridPosition(run);
    const std::string location = run.tables.numberTexts[static_cast<std::size_t>(position.first)] +
                                 run.tables.numberTexts[static_cast<std::size_t>(position.second)];
    run.workFields[stateRecord::locationField] = location;
    for (std::size_t k = 2; k <= fieldCount; ++k) {
      if (seasonStart[k] != nullptr) run.workFields[k] = seasonStart[k];
    }
    openStateFile(run);
    packRecord(run);
    run.channel.writeRecord(run.currentRecord);

    step.set(stepLabel::resetWho);
    run.channel.closeFile();
    WhoEntry& who = run.whoTable[run.currentRecord];
    who.location = location;
    who.field6 = 100;
    writeWhoRecords(run);

    step.set(stepLabel::resetTeams);
    run.channel.closeFile();
    writeTeamRecords(run);

    step.set(stepLabel::nextSeason);
    run.channel.closeFile();
  }
}

}  // namespace grmaint
