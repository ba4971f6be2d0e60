// The nights behind the game: whether the last maintenance run can still be
// taken back, judged by grmaint --undo's own reading of the undo data, and
// the last lines of the history GRMAINT.LOG.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/history_line.h"
#include "platform/platform.h"
#include "report/error_log.h"
#include "undo/players_back.h"

namespace grmaint {

struct UndoView {
  // "ready" (grmaint --undo would take the night back), "nothing" (no undo
  // data), "unavailable" (the run could not keep it), "incomplete",
  // "damaged", "undone" (already taken back), "changed" (a game file changed
  // since the run), "stopped" (an undo stopped part-way, which only --undo
  // finishes: no night runs until then) or "unknown" (the undo data could
  // not be read).
  std::string status = "nothing";
  std::string date;                  // the night's date, "" when none is known
  std::string reason;                // why it cannot be taken back, "" when it can
  std::vector<std::string> changed;  // the game files changed since the run
  // The players grmaint --undo would bring back, named from the undo data;
  // not known when the undo data could not be read as a plan.
  NightNames names;
};

// Reads the undo data of `game`'s directory and the files it covers, as
// grmaint --undo --dry-run does: only reads, never through a link, and
// never fails (what cannot be read is "unknown" with its reason).
UndoView undoViewOf(Platform& game);

inline constexpr std::string_view undoStoppedSentence =
    "an undo stopped part-way: the game is between last night and the night before; grmaint "
    "--undo finishes it";

// The sentence the report gives after "Undo".
std::string undoSentence(const UndoView& view);

// The history lines a report shows.
inline constexpr std::size_t historyLinesShown = 14;

struct HistoryView {
  std::vector<HistoryEntry> entries;  // the last lines that parse, oldest first
  std::size_t unparsed = 0;           // lines among the last ones that do not
  std::string unreadable;             // why the history cannot be read, "" when it can
};

// The last historyLinesShown lines of the history, read from its end only;
// never fails.
HistoryView historyViewOf(Platform& game);

// The end of the last run among the history's lines that was done (a wipe
// included) and that no undo took back since; nothing when they hold none.
std::optional<LoggedMoment> lastGoodRun(const HistoryView& view);

// Last night as the history's last lines tell it, with the names the undo
// data gives when it is that night's.
struct LastNightView {
  std::optional<HistoryEntry> run;     // the last run's line; none when the history holds none
  std::optional<HistoryEntry> undone;  // an undo's line after it, which took it back
  // The days between the run before it and this one, when the history
  // tells them.
  std::optional<long> daysWithoutRun;
  // The players it removed, let go and the teams it emptied, by name;
  // `known` false when the night kept no undo data, it cannot be read, or it
  // is another night's.
  NightNames names;
  bool undoReady = false;  // grmaint --undo would take it back now
};

LastNightView lastNightOf(const HistoryView& history, const UndoView& undo);

// "MM-DD-YYYY HH:MM" of a history line.
std::string nightMoment(const HistoryEntry& entry);

// What a night removed, let go or emptied ("N name" each, and "and N more"),
// by name where the undo data names them; where it does not, the history's
// `count` with a note that the names are not known. Empty when there is
// nothing to tell.
std::vector<std::string> namedItems(const NamedRecords& names, std::uint64_t count);

}  // namespace grmaint
