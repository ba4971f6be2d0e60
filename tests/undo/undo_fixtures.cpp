#include "undo/undo_fixtures.h"

#include "data/gab_file.h"
#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "run/run_sequence.h"
#include "undo/undo_restore.h"

namespace grmaint::undoTest {
namespace {

using test::record;

std::string state(std::string_view location, std::string_view teamFlag, std::string_view held,
                  std::string_view team) {
  return record(stateRecord::widths,
                {location, "1", "250", "0012", "1200", "87", "Sloop", teamFlag, held, "2",
                 team,     "1", "40",  "",     "12",   "1",  "0100",  "1",      "0",  "7"});
}

std::string who(std::string_view location, std::string_view name) {
  return record(whoRecord::widths,
                {location, name, "Sloop", "1", "12", "87", "", "0012", "", "2", "5"});
}

std::string message(std::string_view text, std::string_view date) {
  return record(gabRecord::widths, {"AB", "1", "03", "00", text, "", "", date});
}

// Ann active in team 1, Bob gone in team 1, Cid gone, Dee held for three
// days, Eve active without a date; old and fresh messages.
std::map<std::string, std::string> richGame(const std::string& rolloverDate) {
  const auto& pw = playerRecord::widths;
  std::string gab;
  for (int i = 0; i < 40; ++i)
    gab += message("message " + std::to_string(i), i % 3 == 0 ? "01-02-1991" : "02-27-1991");
  return {
      {"DATE.GRD", "02-28-1991\r\n"},
      {"GRMAINT.CFG", "90\r\n" + rolloverDate + "\r\n"},
      {"HELLO.TXT", "Welcome aboard\r\n0215Rollover on March 1, 1990\r\n"},
      {"SHIPS.GRD", "1,13,1000\r\n"},
      {"SAILORS.GRD", record(pw, {"Ann", "a", "02-27-1991"}) +
                          record(pw, {"Bob", "b", "01-01-1991"}) +
                          record(pw, {"Cid", "c", "12-01-1990"}) +
                          record(pw, {"Dee", "d", "02-26-1991"}) + record(pw, {"Eve", "e", ""})},
      {"GREEF.GRD", state("0314", "1", "", "1") + state("1113", "1", "", "1") +
                        state("0716", "0", "", "") + state("0910", "0", "02-25-1991", "") +
                        state("0205", "0", "02-20-1991", "")},
      {"WHO.GRD", who("0314", "Ann") + who("1113", "Bob") + who("0716", "Cid") +
                      who("0910", "Dee") + who("0205", "Eve")},
      {"TEAM.GRD",
       record(teamRecord::widths, {"Brethren", "Nassau", "01020000", "15", "9", "", ""})},
      {"GAB.GRD", gab},
      {"OTHER.GRD", "a file of the game's pattern\r\n"},
      {"NOTES.TXT", "not ours\n"},
      {"GRMAINT.ERR", "old record\r\n"},
  };
}

std::map<std::string, std::string> lastPlayerGone() {
  std::map<std::string, std::string> files = richGame("06-01-1991");
  files["SAILORS.GRD"] = record(playerRecord::widths, {"Bob", "b", "01-01-1991"});
  files["GREEF.GRD"] = state("1113", "1", "", "1");
  files["WHO.GRD"] = who("1113", "Bob");
  return files;
}

}  // namespace

const std::vector<Night>& nights() {
  static const std::vector<Night> all = {
      {"rollover night", {1991, 3, 1, 4, 5, 6}, richGame("03-01-1991")},
      {"ordinary night", {1991, 3, 1, 4, 5, 6}, richGame("06-01-1991")},
      {"wipe night", {1991, 3, 1, 4, 5, 6}, lastPlayerGone()},
  };
  return all;
}

void prepare(GameDir& game, const Night& night) {
  for (const auto& [name, content] : night.files) game.write(name, content);
  game.platform().setNow(night.when);
}

std::map<std::string, std::string> gameFiles(const GameDir& game) {
  std::map<std::string, std::string> files;
  for (const std::string& name : game.gameNames()) {
    if (name == "GRMAINT.ERR" || name == "GRMAINT.LOG" || name == "GRMAINT.LCK") continue;
    // A temporary file that a stop left is the next run's to remove.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".TMP") == 0) continue;
    files[name] = game.read(name);
  }
  return files;
}

void failOperation(GameDir& game, long nth, FailureCode code) {
  game.platform().addFault(test::FaultRule{std::nullopt, std::nullopt, nth, false, code, true});
}

int runKeepingUndo(Platform& platform) { return runMaintenance(platform, nullptr, true); }
int runKeepingUndo(GameDir& game) { return runKeepingUndo(game.platform()); }

UndoResult undo(Platform& platform, bool dryRun) {
  UndoResult result;
  LockRequest request = runLockRequest(platform);
  if (dryRun) request.use = LockUse::report;
  result.status = undoProgram(platform, dryRun, request, [&result](std::string_view text) {
    result.out.append(text);
    return true;
  });
  return result;
}

UndoResult undo(GameDir& game, bool dryRun) {
  const std::size_t before = game.platform().errors().size();
  UndoResult result = undo(game.platform(), dryRun);
  result.err = game.platform().errors().substr(before);
  return result;
}

}  // namespace grmaint::undoTest
