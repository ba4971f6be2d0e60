// Deciding whether the undo data takes the game back to what it was before
// the last maintenance run (of its day, the first one): the undo's plan,
// which changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/history_line.h"
#include "platform/platform.h"
#include "undo/players_back.h"

namespace grmaint {

// A record boundary of the journal: the record's number and where it begins.
struct JournalMark {
  std::size_t index = 0;
  std::uint64_t offset = 0;
};

struct UndoPlan {
  enum class Verdict {
    ready,        // can be restored
    nothing,      // no undo data
    unavailable,  // the night's run could not keep its undo data
    incomplete,   // a run's undo data lacks its end, and the machine restarted since
    damaged,      // the undo data does not read as the runs wrote it
    undone,       // already taken back
    changed,      // a game file changed after the run
  };
  Verdict verdict = Verdict::nothing;
  std::string why;                   // what a refusal says
  std::string date;                  // the night's date
  bool resuming = false;             // an undo stopped part-way is finished
  bool checked = false;              // the run's end is known, so changes after it were looked for
  std::vector<std::string> changed;  // since the run
  std::vector<std::string> changedBetweenRuns;  // between two runs of the day
  std::vector<std::string> restored;            // files written back
  std::vector<std::string> removed;             // files the night made
  std::vector<std::string> putBack;             // files the night deleted
  // What the undo puts back, for its history line: the day's runs taken
  // together, its players from those the last run left to those the first
  // one found, the removals, emptied teams, releases and erased messages of
  // all of them, and whether any reset or wiped the game.
  HistoryCounts takenBack;
  // The players the undo brings back, by their names before the night, and
  // the night's other names.
  NightNames names;
  // Where the journal's valid records end (a torn tail after them is cut),
  // how many of them, from the first, are still to be taken back, and a
  // boundary every few hundred KiB from the first record on, from which the
  // restore reads them back in pieces.
  std::uint64_t journalLength = 0;
  std::size_t toUndo = 0;
  std::vector<JournalMark> marks;
};

// Reads the undo data (the journal in one pass, in chunks, every record's
// check and content judged) and the game's files and decides; changes
// nothing. Throws RunFailure when they cannot be read.
UndoPlan planUndo(Platform& platform);

// Names joined by ", ", or "none".
std::string listedNames(const std::vector<std::string>& names);

}  // namespace grmaint
