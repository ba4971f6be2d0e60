#include "rollover/game_reset.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/record_copy.h"
#include "data/run_state.h"
#include "data/state_file.h"
#include "data/step_scope.h"
#include "data/table_loading.h"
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

// Who record p as the reset writes it, into the channel's buffer.
void makeWhoRecord(RunState& run, RecordNumber p) {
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
}

// Team record t as the reset writes it: member values cleared.
void makeTeamRecord(RunState& run, RecordNumber t) {
  const TeamEntry& entry = run.teamTable[t];
  run.channel.setField(teamRecord::text1Field, entry.text1);
  run.channel.setField(teamRecord::text2Field, entry.text2);
  run.channel.setField(teamRecord::membersField, entry.members);
  for (std::size_t k = 0; k < teamRecord::memberSlots; ++k) {
    run.channel.setField(teamRecord::firstMemberValueField + k, "");
  }
}

// What the passes keep of each file between them: every pass reads what the
// one before wrote, which these copies hold, so only the first pass reads
// the files; a pass loads again only the table entries whose records the
// pass before changed, makes again only the records whose entries changed,
// and writes only the records whose bytes change. The tables end each pass
// as if every record were loaded and made again.
struct ResetCopies {
  RecordCopy state;
  RecordCopy teams;
  RecordCopy who;
};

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
  // The first pass loads the three files, one after the other, before it
  // writes anything: a file that cannot be opened or a table too small for
  // it stops the reset with the game as it was. Every pass then writes the
  // state record, the who records and the team records, in that order, each
  // file opened once; later passes take what the pass before wrote from the
  // copies instead of reading the files again. The team records change on
  // the first pass only.
  ResetCopies copies;
  // Every pass writes records of these files that no pass before it wrote.
  for (const std::string_view name :
       {stateRecord::fileName, whoRecord::fileName, teamRecord::fileName})
    run.platform.expectRewrites(std::string(name));
  const auto loadState = [&run, &copies] {
    openStateFile(run);
    if (run.stateCount > 0) {
      copies.state.load(run.channel, std::max(run.stateCount, run.currentRecord));
      copies.state.toBuffer(run.channel, run.currentRecord);
      unpackRecord(run);
    }
  };
  for (run.currentRecord = 1; run.currentRecord <= n; ++run.currentRecord) {
    const bool firstPass = run.currentRecord == 1;
    if (firstPass) {
      step.set(stepLabel::tablesState);
      loadState();
      step.set(stepLabel::tablesTeams);
      run.channel.closeFile();
      openTeamFile(run);
      loadTeamTable(run, copies.teams);
      step.set(stepLabel::tablesWho);
      run.channel.closeFile();
      openWhoFile(run);
      loadWhoTable(run, copies.who);
      step.set(stepLabel::tablesClose);
      run.channel.closeFile();
    }

    step.set(stepLabel::resetState);
    const GridPosition position = randomGridPosition(run);
    const std::string location = run.tables.numberTexts[static_cast<std::size_t>(position.first)] +
                                 run.tables.numberTexts[static_cast<std::size_t>(position.second)];
    if (firstPass) {
      openStateFile(run);
    } else {
      step.set(stepLabel::tablesState);
      loadState();
      step.set(stepLabel::resetState);
    }
    const bool held = run.workFields[stateRecord::locationField] == holdingLocation;
    run.workFields[stateRecord::locationField] = location;
    for (std::size_t k = 2; k <= fieldCount; ++k) {
      if (seasonStart[k] != nullptr) run.workFields[k] = seasonStart[k];
    }
    packRecord(run);
    copies.state.writeRecord(run.channel, run.currentRecord);
    ++run.summary.movedByReset;
    if (held) run.summary.heldMovedByReset.push_back(run.currentRecord);
    step.set(stepLabel::resetWho);
    run.channel.closeFile();

    openWhoFile(run);
    if (!firstPass) {
      step.set(stepLabel::tablesWho);
      loadWhoTable(run, copies.who);
      step.set(stepLabel::resetWho);
    }
    WhoEntry& who = run.whoTable[run.currentRecord];
    who.location = location;
    who.field6 = 100;
    // Entry currentRecord changed in memory; every other entry is made again
    // only when its record was loaded again.
    copies.who.write(
        run.channel, run.stateCount, [&run](RecordNumber p) { makeWhoRecord(run, p); },
        [&run](RecordNumber p) { return p == run.currentRecord; });
    step.set(stepLabel::resetTeams);
    run.channel.closeFile();

    openTeamFile(run);
    if (!firstPass) {
      step.set(stepLabel::tablesTeams);
      loadTeamTable(run, copies.teams);
      step.set(stepLabel::resetTeams);
    }
    if (run.loadedTeamCount > 0) {
      copies.teams.write(
          run.channel, run.loadedTeamCount, [&run](RecordNumber t) { makeTeamRecord(run, t); },
          [](RecordNumber) { return false; });
    }
    step.set(stepLabel::nextSeason);
    run.channel.closeFile();
  }
}

}  // namespace grmaint
