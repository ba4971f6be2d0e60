// Games for the undo tests, and the steps they take: a run that keeps undo
// data (as the program runs it), an undo, and the game's files without the
// logs and the undo data, to compare byte for byte.
#pragma once

#include <map>
#include <string>

#include "platform/platform.h"
#include "support/game_dir.h"

namespace grmaint::undoTest {

using test::GameDir;

struct Night {
  const char* name;
  DateTime when;
  std::map<std::string, std::string> files;
};

// A rollover night, an ordinary night (removals, a team departure, a release,
// expired messages) and a night that wipes the game.
const std::vector<Night>& nights();
// The ordinary night with its messages repeated over a few read-ahead
// windows of the file channel, a third of them due.
const Night& longExpiryNight();

void prepare(GameDir& game, const Night& night);

// The files the undo restores: all but the logs, the lock, the undo data
// and temporary files.
std::map<std::string, std::string> gameFiles(const GameDir& game);

// Makes the nth operation fail once with `code`, a write half done.
void failOperation(GameDir& game, long nth, FailureCode code);

// A maintenance run that keeps undo data, on the game's test platform.
int runKeepingUndo(GameDir& game);
int runKeepingUndo(Platform& platform);

struct UndoResult {
  int status = -1;
  std::string out;  // what it showed
  std::string err;  // what it wrote for the operator
};

// grmaint --undo (with `dryRun`, --undo --dry-run) on `platform`.
UndoResult undo(Platform& platform, bool dryRun = false);
UndoResult undo(GameDir& game, bool dryRun = false);

}  // namespace grmaint::undoTest
