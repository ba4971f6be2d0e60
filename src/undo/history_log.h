// The file of the history, GRMAINT.LOG (historyLogName), one line a night or
// an undo (data/history_line.h): read from its end, appended to. Like
// GRMAINT.ERR it is only appended to, and no game file pattern matches it:
// the undo data neither covers nor restores it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/game_files.h"
#include "data/history_line.h"
#include "platform/platform.h"

namespace grmaint {

// The counts as the undo data keeps them (a record of numbers), and back;
// numbers missing, as from undo data of a run stopped dead, count 0.
std::vector<std::uint64_t> countNumbers(const HistoryCounts& counts);
HistoryCounts countsOfNumbers(const std::vector<std::uint64_t>& numbers);

struct HistoryTail {
  std::vector<HistoryEntry> entries;  // the lines that parse, oldest first
  std::size_t unparsed = 0;           // of the lines looked at, those that do not
};

// The last `count` non-empty lines of the history, read from the file's end
// only: at most (count + 1) * longestHistoryLine + 1 bytes, however long the
// file. A line not ended by CR LF (one cut short) counts as unparsed; a line
// longer than any history line may end the look back early. A missing
// history gives nothing; one that cannot be read (a link, a directory)
// throws its RunFailure.
HistoryTail readHistoryTail(Platform& platform, std::size_t count);

// Appends the entry's line, never through a link (the platform's append
// open refuses one). A last line left without its line end is ended first,
// so that the new line stands on a line of its own. Throws RunFailure.
void appendHistory(Platform& platform, const HistoryEntry& entry);

// Dates the entry by the platform's clock (now), marks it with the machine's
// start where the platform tells it, and appends it. A history
// that cannot be written changes nothing else: standard error says so.
void recordInHistory(Platform& platform, HistoryEntry entry) noexcept;

}  // namespace grmaint
