#include "report/game_snapshot.h"

#include "data/gab_file.h"
#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "report/directory_copy.h"
#include "data/run_state.h"

namespace grmaint {
namespace {

bool damagedBytes(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != 0) || byte >= 0x7f) return true;
  }
  return false;
}

// Visits every record of an open record file: `visit`(n, damaged).
template <typename Visit>
void eachRecord(RunState& run, GameSnapshot& snapshot, std::string_view name, RecordNumber count,
                std::size_t recordLength, std::size_t fields, Visit visit) {
  const std::uint64_t length = run.channel.file().size();
  snapshot.recordFileBytes[std::string(name)] = length;
  for (RecordNumber n = 1; n <= count; ++n) {
    run.channel.readRecord(n);
    bool damaged = static_cast<std::uint64_t>(n) * recordLength > length;
    for (std::size_t k = 1; k <= fields && !damaged; ++k) {
      damaged = damagedBytes(run.channel.fieldText(k));
    }
    visit(n, damaged);
  }
  run.channel.closeFile();
}

}  // namespace

bool GameSnapshot::holds(const std::string& name) const {
  for (const std::string& present : names) {
    if (sameFileName(present, name, ignoreCase)) return true;
  }
  return false;
}

GameSnapshot readGameSnapshot(RunState& run) {
  GameSnapshot snapshot;
  snapshot.ignoreCase = run.platform.namesIgnoreCase();
  for (const DirectoryEntry& entry : run.platform.listDirectory()) {
    snapshot.names.push_back(entry.name);
  }
  readRecordFiles(run, snapshot);
  readTextFiles(run, snapshot);
  return snapshot;
}

void readRecordFiles(RunState& run, GameSnapshot& snapshot) {
  FileChannel& channel = run.channel;
  if (snapshot.holds(std::string(playerRecord::fileName))) {
    openPlayerFile(run);
    eachRecord(run, snapshot, playerRecord::fileName, run.playerCount, playerRecord::recordLength, playerRecord::widths.size(),
               [&](RecordNumber, bool damaged) {
                 snapshot.players.push_back({channel.fieldText(playerRecord::nameField),
                                             channel.fieldText(playerRecord::lastDateField),
                                             isFreePlayerRecord(run), damaged});
               });
  }
  if (snapshot.holds(std::string(stateRecord::fileName))) {
    openStateFile(run);
    eachRecord(
        run, snapshot, stateRecord::fileName, run.stateCount, stateRecord::recordLength, stateRecord::widths.size(),
        [&](RecordNumber, bool damaged) {
          snapshot.states.push_back({channel.fieldText(stateRecord::locationField),
                                     channel.fieldText(stateRecord::heldSinceField),
                                     channel.fieldText(stateRecord::teamFlagField),
                                     channel.fieldText(stateRecord::teamNumberField), damaged});
        });
  }
  if (snapshot.holds(std::string(teamRecord::fileName))) {
    openTeamFile(run);
    eachRecord(run, snapshot, teamRecord::fileName, run.teamCount, teamRecord::recordLength, teamRecord::widths.size(),
               [&](RecordNumber, bool damaged) {
                 snapshot.teams.push_back({channel.fieldText(teamRecord::text1Field),
                                           channel.fieldText(teamRecord::text2Field),
                                           channel.fieldText(teamRecord::membersField), damaged});
               });
  }
  if (snapshot.holds(std::string(gabRecord::fileName))) {
    openGabFile(run);
    const std::string freeCode(gabRecord::codeWidth, ' ');
    eachRecord(run, snapshot, gabRecord::fileName, run.gabCount, gabRecord::recordLength, gabRecord::widths.size(),
               [&](RecordNumber, bool damaged) {
                 snapshot.messages.push_back({channel.fieldText(gabRecord::dateField),
                                              channel.fieldText(gabRecord::codeField) != freeCode,
                                              damaged});
               });
  }
}

}  // namespace grmaint
