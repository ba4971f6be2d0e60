// Games for the undo tests, and the steps they take: a run that keeps undo
// data (as the program runs it), an undo, and the game's files without the
// logs and the undo data, to compare byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/game_dir.h"
#include "undo/undo_journal.h"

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

// Runs `step` in a child stopped dead at its `point`-th operation, as a kill
// would; false when the child ended before it.
bool stoppedAt(GameDir& game, long point, int (*step)(GameDir&));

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

// Flips one bit of the byte at `offset` of `name` (from the end when negative).
void flipByte(GameDir& game, const std::string& name, std::int64_t offset);

// What the journal of `game` says of a restore that began and did not end:
// the files its notes and the run's end cover, and those it began to change
// after its last note. Nothing when no restore stands stopped.
struct RestoreStop {
  std::set<std::string> noted;
  std::set<std::string> changing;
};
std::optional<RestoreStop> restoreStop(const GameDir& game);

// The journal's records written back after `change` edited them.
void rewriteJournal(GameDir& game, const std::function<void(std::vector<JournalRecord>&)>& change);

// The checksum of the journal's header and records, as its format has it.
std::uint64_t fnv1a(std::string_view bytes);

// Writes each put of `puts` straight into `file`, in turn.
struct Put {
  std::uint64_t offset;
  std::string bytes;
};
void putInTurn(std::string& file, const std::vector<Put>& puts);

}  // namespace grmaint::undoTest
