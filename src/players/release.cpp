#include "players/release.h"

#include <cmath>
#include <string>

#include "data/run_state.h"
#include "data/state_file.h"
#include "data/step_scope.h"
#include "data/who_file.h"
#include "data/work_fields.h"
#include "players/day_count.h"

namespace grmaint {
namespace {

// A whole number from `low` to `low + span - 1`, each equally likely.
std::size_t drawWhole(RunState& run, int span, int low) {
  return static_cast<std::size_t>(std::floor(run.platform.randomFraction() * span)) +
         static_cast<std::size_t>(low);
}

void letGo(RunState& run, StepLabel& step, RecordNumber p) {
  step.set(stepLabel::releaseDraw);
  const std::size_t first = drawWhole(run, 16, 1);
  step.set(stepLabel::messages);
  const std::size_t second = drawWhole(run, 2, 14);
  const NumberTexts& texts = run.tables.numberTexts;
  run.workFields[stateRecord::locationField] = texts.at(first) + texts.at(second);
  run.workFields[stateRecord::heldSinceField] = std::string(stateRecord::heldSinceWidth, ' ');
  // The who record moves first: until the state record follows, the player
  // is still held, and a run stopped in between lets the player go again,
  // both records together.
  run.channel.closeFile();
  openWhoFile(run);
  run.channel.readRecord(p);
  run.channel.setField(whoRecord::locationField, run.workFields[stateRecord::locationField]);
  run.channel.writeRecord(p);
  run.channel.closeFile();

  openStateFile(run);
  packRecord(run);
  run.channel.writeRecord(p);
  run.summary.playersReleased.push_back(p);
}

}  // namespace

void releaseHeldPlayers(RunState& run, RecordNumber count) {
  StepLabel step(run, stepLabel::release);
  run.channel.closeFile();
  openStateFile(run);
  const std::string blankDate(stateRecord::heldSinceWidth, ' ');
  for (RecordNumber p = 1; p <= count; ++p) {
    step.set(stepLabel::release);
    run.channel.readRecord(p);
    // A record is unpacked only when it is written back.
    const FileChannel& channel = run.channel;
    if (channel.fieldView(stateRecord::locationField) == holdingLocation) {
      const DayCount held = daysSince(run, channel.fieldView(stateRecord::heldSinceField));
      if (held.elapsedDays > holdingLimit) {
        unpackRecord(run);
        letGo(run, step, p);
      }
    } else {
      step.set(stepLabel::messages);
      if (channel.fieldView(stateRecord::heldSinceField) != blankDate) {
        unpackRecord(run);
        run.workFields[stateRecord::heldSinceField] = blankDate;
        packRecord(run);
        run.channel.writeRecord(p);
      }
    }
  }
  step.set(stepLabel::messages);
  run.channel.closeFile();
}

}  // namespace grmaint
