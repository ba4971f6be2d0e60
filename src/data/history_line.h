// The line of GRMAINT.LOG, the history of the game's nights: every run that
// gets past the daily guard, and every --undo that takes a night back,
// appends one, in local time, ended by CR LF, its fields one space apart:
//
//   MM-DD-YYYY HH:MM:SS OUTCOME players=B->A removed=N teams-emptied=N
//   released=N erased=N reset=yes|no wiped=yes|no undo=kept|none ms=N
//   [boot=ID@CLOCK] [lock=replaced]
//
// OUTCOME is `done`, `failed:CODE@LABEL` (the error trap's code and step
// label), `refused:REASON[,REASON...]` (a night refused as dangerous, by the
// reasons' tokens) or `undone`. B and A are `?` where the players could not
// be counted. The field after ms, where the system tells them, is the
// machine's boot id and the wall clock's reading at its start (seconds since
// 1970, UTC), so that the next run can tell a clock that moved within one
// boot from a host that was off; the last one tells that a lock's name led to
// another file at the run's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/run_summary.h"
#include "platform/platform.h"

namespace grmaint {

// No line of the history is longer, its CR LF included (every number of up
// to 20 digits); a longer one is no history line.
inline constexpr std::size_t longestHistoryLine = 400;

// What a night did to the game, or what an undo put back.
struct HistoryCounts {
  std::uint64_t playersBefore = 0;
  std::uint64_t playersAfter = 0;
  std::uint64_t removed = 0;
  std::uint64_t teamsEmptied = 0;
  std::uint64_t released = 0;
  std::uint64_t erased = 0;
  bool reset = false;
  bool wiped = false;
  bool operator==(const HistoryCounts&) const = default;
};

// The machine's start as a line records it.
struct BootMark {
  std::string id;           // letters, digits and '-', at most bootIdLength
  std::uint64_t clock = 0;  // the wall clock at the start, seconds since 1970 (UTC)
  bool operator==(const BootMark&) const = default;
};
inline constexpr std::size_t bootIdLength = 64;

struct HistoryEntry {
  enum class Outcome { done, failed, refused, undone };
  std::string date;  // MM-DD-YYYY
  std::string time;  // HH:MM:SS
  Outcome outcome = Outcome::done;
  int failureCode = 0;  // of a failed run
  int failureLabel = 0;
  std::string refusedReasons;  // of a refused night: its reasons' tokens, ',' between
  HistoryCounts counts;
  bool undoKept = false;
  std::uint64_t ms = 0;
  std::optional<BootMark> boot;
  // A lock's name led to another file at the run's end: " lock=replaced"
  // ends the line.
  bool lockSwapped = false;
  bool operator==(const HistoryEntry&) const = default;
};

// The machine's start as the platform tells it, when it tells both its id
// (one a line can hold) and its clock.
std::optional<BootMark> bootMarkOf(Platform& platform);

// The OUTCOME field: "done", "failed:CODE@LABEL", "refused:REASONS" or "undone".
std::string outcomeText(const HistoryEntry& entry);

// The counts of a run from its summary: the players it found and kept, what
// its steps removed, emptied, released and erased.
HistoryCounts countsOf(const RunSummary& summary);

// The line, with its CR LF.
std::string historyLine(const HistoryEntry& entry);
// One line without its line end, exactly as historyLine writes it; nothing
// for anything else (another spacing, a sign, a field missing or added).
std::optional<HistoryEntry> parseHistoryLine(std::string_view line);

}  // namespace grmaint
