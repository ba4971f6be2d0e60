/*
 * Ages out idle players, then decides whether the game goes on. One channel serves all the files
 * in turn, and record n stands for the same player in the player, state and who files. playerPass
 * walks the player file and hands overdue records to removePlayer, which swaps files and comes
 * back. A second scan then leads either to wipeGameFiles or to releaseHeldPlayers and
 * expireMessages, which both start from a closed channel.
 */
#include "players/player_pass.h"

#include <string>
#include <string_view>
#include <vector>

#include "data/game_files.h"
#include "data/player_file.h"
#include "data/run_state.h"
#include "data/state_file.h"
#include "data/step_scope.h"
#include "data/who_file.h"
#include "data/work_fields.h"
#include "players/day_count.h"
#include "players/message_expiry.h"
#include "players/release.h"
#include "players/team_departure.h"

namespace grmaint {
namespace {

// Whether any record of the player file still holds a player.
bool anyPlayerLeft(RunState& run) {
  openPlayerFile(run);
  for (RecordNumber n = 1; n <= run.playerCount; ++n) {
    run.channel.readRecord(n);
    // One player settles the answer, so the scan stops there. Both ways out close the channel, as
    // releaseHeldPlayers requires.
    if (!isFreePlayerRecord(run)) {
      run.channel.closeFile();
      return true;
    }
  }
  run.channel.closeFile();
  return false;
}

}  // namespace

void removePlayer(RunState& run, RecordNumber n) {
  StepLabel step(run, stepLabel::playerPass);
  run.channel.closeFile();
  openStateFile(run);
  run.channel.readRecord(n);
  unpackRecord(run);
  run.channel.closeFile();
  // leaveTeam reads the team number from the work fields unpacked above, so it must run before
  // they are blanked.
  if (run.workFields[stateRecord::teamFlagField] == "1") leaveTeam(run, n);

  step.set(stepLabel::stateRecord);
  openStateFile(run);
  for (std::size_t k = 1; k <= 19; ++k) run.workFields[k].assign(1, ' ');
  packRecord(run);
  run.channel.writeRecord(n);

  step.set(stepLabel::whoRecord);
  run.channel.closeFile();
  openWhoFile(run);
  run.channel.readRecord(n);
  for (std::size_t k = 1; k <= whoRecord::fieldsInRecord; ++k) run.channel.setField(k, " ");
  run.channel.writeRecord(n);

  // The player record goes last: its old date stays until then, so the next run takes up a removal
  // that was stopped earlier.
  step.set(stepLabel::playerRecord);
  run.channel.closeFile();
  openPlayerFile(run);
  for (std::size_t k = 1; k <= playerRecord::widths.size(); ++k) run.channel.setField(k, " ");
  run.channel.writeRecord(n);
  run.summary.playersRemoved.push_back(n);
}

std::size_t wipeGameFiles(RunState& run) {
  const bool ignoreCase = run.platform.namesIgnoreCase();
  // The player file goes last: while it is there, the next run finds no
  // player in it and finishes a wipe that was stopped half way.
  std::vector<std::string> playerFiles;
  std::size_t deleted = 0;
  for (const DirectoryEntry& entry : run.platform.listDirectory()) {
    const bool removable =
        entry.type == EntryType::regularFile || entry.type == EntryType::symbolicLink;
    if (!removable || !isGrdName(entry.name, ignoreCase)) continue;
    if (sameFileName(entry.name, playerRecord::fileName, ignoreCase)) {
      playerFiles.push_back(entry.name);
    } else {
      run.platform.removeFile(entry.name);
      noteFile(run.summary.filesDeleted, entry.name);
      ++deleted;
    }
  }
  for (const std::string& name : playerFiles) {
    run.platform.removeFile(name);
    noteFile(run.summary.filesDeleted, name);
    ++deleted;
  }
  run.summary.gameWiped = true;
  return deleted;
}

PassOutcome playerPass(RunState& run) {
  StepLabel step(run, stepLabel::playerPass);
  openPlayerFile(run);
  // A file with no records is not wiped as an emptied game, and the release and message expiry are
  // skipped too.
  if (run.playerCount == 0) {
    run.summary.everyPlayerSeen = true;
    run.channel.closeFile();
    return PassOutcome::continueRun;
  }
  run.passCount = run.playerCount;

  for (RecordNumber n = 1; n <= run.passCount; ++n) {
    step.set(stepLabel::playerPass);
    run.currentRecord = n;
    run.channel.readRecord(n);
    if (!isFreePlayerRecord(run)) ++run.summary.playersFound;
    const DayCount count = daysSince(run, run.channel.fieldView(playerRecord::lastDateField));
    if (count.dateMonth == 0) {
      run.channel.setField(playerRecord::lastDateField, "Unknown");
      run.channel.writeRecord(n);
    }
    // On March 15, February 13 counts 15 + 15 = 30 days and stays, while February 12 counts 31 and
    // goes. A text with no date counts 0, so its record stays.
    if (count.elapsedDays > inactivityLimit) removePlayer(run, n);
  }

  run.summary.everyPlayerSeen = true;
  step.set(stepLabel::playerRecord);
  run.channel.closeFile();
  if (!anyPlayerLeft(run)) {
    run.wipedFiles = wipeGameFiles(run);
    return PassOutcome::gameWiped;
  }

  releaseHeldPlayers(run, run.passCount);
  // Opening a GAB.GRD that the rollover deleted would make it empty, only for
  // the expiry to delete it again.
  if (!run.gabFileGone) expireMessages(run);
  return PassOutcome::continueRun;
}

}  // namespace grmaint
