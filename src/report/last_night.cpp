#include "report/last_night.h"

#include "undo/history_log.h"
#include "undo/undo_plan.h"

namespace grmaint {
namespace {

const char* statusName(UndoPlan::Verdict verdict) {
  switch (verdict) {
    case UndoPlan::Verdict::ready:
      return "ready";
    case UndoPlan::Verdict::nothing:
      return "nothing";
    case UndoPlan::Verdict::unavailable:
      return "unavailable";
    case UndoPlan::Verdict::incomplete:
      return "incomplete";
    case UndoPlan::Verdict::damaged:
      return "damaged";
    case UndoPlan::Verdict::undone:
      return "undone";
    case UndoPlan::Verdict::changed:
      return "changed";
  }
  return "unknown";
}

}  // namespace

UndoView undoViewOf(Platform& game) {
  UndoView view;
  try {
    const UndoPlan plan = planUndo(game);
    // Whatever --undo would say of it, a restore that stopped part-way holds
    // the game: no night runs until --undo finishes it.
    view.status = plan.resuming ? "stopped" : statusName(plan.verdict);
    view.date = plan.date;
    if (plan.verdict != UndoPlan::Verdict::ready) view.reason = plan.why;
    view.changed = plan.changed;
    view.names = plan.names;
  } catch (const RunFailure& failure) {
    view.status = "unknown";
    view.reason = std::string("the undo data cannot be read: ") + failure.what();
  }
  return view;
}

std::string undoSentence(const UndoView& view) {
  if (view.status == "ready")
    return "the run of " + view.date +
           " can be taken back: grmaint --undo takes this night back until the next run";
  if (view.status == "nothing") return "nothing to undo: " + view.reason;
  if (view.status == "stopped")
    return std::string(undoStoppedSentence) + (view.reason.empty() ? "" : " (" + view.reason + ")");
  return "cannot be taken back: " + view.reason;
}

HistoryView historyViewOf(Platform& game) {
  HistoryView view;
  try {
    HistoryTail tail = readHistoryTail(game, historyLinesShown);
    view.entries = std::move(tail.entries);
    view.unparsed = tail.unparsed;
  } catch (const RunFailure& failure) {
    view.unreadable = failure.what();
  }
  return view;
}

// Walks the entries from oldest to newest, so a later done run with a valid date replaces an
// earlier one, and an undo clears whatever came before it.
std::optional<LoggedMoment> lastGoodRun(const HistoryView& view) {
  std::optional<LoggedMoment> good;
  for (const HistoryEntry& entry : view.entries) {
    if (entry.outcome == HistoryEntry::Outcome::undone) {
      // The undo put the game back to before the day's runs.
      good.reset();
    } else if (entry.outcome == HistoryEntry::Outcome::done) {
      if (const std::optional<CalendarDate> day = parseCalendarDate(entry.date))
        good = LoggedMoment{*day, entry.time};
    } else if (entry.outcome == HistoryEntry::Outcome::failed && good) {
      // A failure logged after the good run but not dated after it (the
      // clock was set back, or the date is no day) cannot be told from the
      // good run's past by its moment: no moment is known to be past.
      const std::optional<CalendarDate> day = parseCalendarDate(entry.date);
      // With a good run on day 5 at 03:00, a failure dated day 5 at 03:00 or earlier clears it,
      // while one dated day 5 at 04:00 or day 6 leaves it standing.
      if (!day || dayNumber(*day) < dayNumber(good->day) ||
          (dayNumber(*day) == dayNumber(good->day) && entry.time <= good->time))
        good.reset();
    }
  }
  return good;
}

LastNightView lastNightOf(const HistoryView& history, const UndoView& undo) {
  LastNightView view;
  const std::vector<HistoryEntry>& entries = history.entries;
  std::size_t at = entries.size();
  while (at > 0 && entries[at - 1].outcome == HistoryEntry::Outcome::undone) --at;
  if (at == 0) return view;
  const HistoryEntry& run = entries[at - 1];
  view.run = run;
  if (at < entries.size()) view.undone = entries.back();
  for (std::size_t before = at - 1; before > 0; --before) {
    const HistoryEntry& earlier = entries[before - 1];
    if (earlier.outcome == HistoryEntry::Outcome::undone) continue;
    const std::optional<CalendarDate> then = parseCalendarDate(earlier.date);
    const std::optional<CalendarDate> now = parseCalendarDate(run.date);
    if (then && now) view.daysWithoutRun = dayNumber(*now) - dayNumber(*then);
    break;
  }
  // The undo data is the night's when it is of the night's day and the
  // night kept it.
  const bool ours = !view.undone && run.undoKept && undo.date == run.date;
  if (ours && (undo.status == "ready" || undo.status == "changed")) view.names = undo.names;
  view.undoReady = ours && undo.status == "ready";
  return view;
}

// "MM-DD-YYYY HH:MM" of a history line.
std::string nightMoment(const HistoryEntry& entry) {
  return entry.date + " " + entry.time.substr(0, 5);
}

// What a night removed, let go or emptied, by name where the undo data names
// them; the history's count where it does not.
std::vector<std::string> namedItems(const NamedRecords& names, std::uint64_t count) {
  std::vector<std::string> items;
  if (!names.known && count == 0) return items;
  if (!names.known) {
    items.push_back(std::to_string(count) +
                    ", their names not known (no undo data of that night to read)");
    return items;
  }
  for (const NamedNumber& item : names.named)
    items.push_back(std::to_string(item.number) + " " + item.name);
  if (names.total > names.named.size())
    items.push_back("and " + std::to_string(names.total - names.named.size()) + " more");
  return items;
}

}  // namespace grmaint
