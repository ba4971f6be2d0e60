/*
 * Turns one night's result into a single text line of the history and reads such a line back. For
 * writing, the run's summary is reduced to counts, the machine's boot mark is added when it has a
 * usable form, and everything is joined with single blanks in a fixed order. Reading splits the
 * line at the blanks and checks each field by its position, so the writer and the parser must
 * change together. The parser is strict: a field out of place or out of form makes the whole line
 * no entry, and no partly filled entry is returned.
 */
#include "data/history_line.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/clock_text.h"
#include "data/night_account.h"

namespace grmaint {
namespace {

std::string yesNo(bool value) { return value ? "yes" : "no"; }

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number as the history writes it: digits only, no sign, no blank, and
// no leading zero but in "0" itself; nothing past 64 bits.
std::optional<std::uint64_t> numberOf(std::string_view text) {
  // Twenty digits is the length of the largest 64-bit value, so longer texts are refused before
  // the loop. The size test ahead of front() lets "0" itself pass while "07" is refused.
  if (!allDigits(text) || text.size() > 20 || (text.size() > 1 && text.front() == '0'))
    return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap silently. With value
    // 1844674407370955161, a digit of 5 still fits and gives the 64-bit maximum; a digit of 6
    // lowers the bound to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<int> smallNumberOf(std::string_view text) {
  // Nine digits give at most 999999999, which fits a 32-bit int, so the cast below can't overflow.
  if (text.size() > 9) return std::nullopt;
  const std::optional<std::uint64_t> value = numberOf(text);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// The value of `field` when it reads "key=value"; nothing otherwise.
std::optional<std::string_view> valueOf(std::string_view field, std::string_view key) {
  // The size test comes first because field[key.size()] is read last; it needs at least one
  // character after the key. "ms=" passes and yields an empty value, which numberOf then refuses.
  if (field.size() <= key.size() || field.substr(0, key.size()) != key || field[key.size()] != '=')
    return std::nullopt;
  return field.substr(key.size() + 1);
}

std::optional<bool> flagOf(std::string_view field, std::string_view key, std::string_view yes,
                           std::string_view no) {
  const std::optional<std::string_view> value = valueOf(field, key);
  // An empty optional equals neither text, so a wrong key and an unknown value both end in
  // nullopt.
  if (value == yes) return true;
  if (value == no) return false;
  return std::nullopt;
}

// A reason's token: lower-case letters and digits, '-' between words.
bool reasonsShaped(std::string_view text) {
  // Commas separate the tokens, and none may be empty: "a,b" passes, while ",a", "a," and "a,,b"
  // do not. The empty test must stay ahead of front() and back().
  if (text.empty() || text.front() == ',' || text.back() == ',' ||
      text.find(",,") != std::string_view::npos)
    return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == ',';
  });
}

// Blanks and '@' are excluded because the id is written into a line split at blanks and is itself
// ended by '@'.
bool bootIdShaped(std::string_view text) {
  return !text.empty() && text.size() <= bootIdLength &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-';
         });
}

std::optional<BootMark> parseBoot(std::string_view field) {
  const std::optional<std::string_view> value = valueOf(field, "boot");
  if (!value) return std::nullopt;
  const std::size_t at = value->find('@');
  // The split is at the first '@'. An id can't hold one, so a second '@' lands in the clock's text
  // and fails there as a non-digit.
  if (at == std::string_view::npos || !bootIdShaped(value->substr(0, at))) return std::nullopt;
  const std::optional<std::uint64_t> clock = numberOf(value->substr(at + 1));
  if (!clock) return std::nullopt;
  return BootMark{std::string(value->substr(0, at)), *clock};
}

// Sets the outcome and its details only once the text has proved well formed; on false the entry
// is unchanged. "failed:7@120" gives failureCode 7 and failureLabel 120, while a minus sign in
// either number is refused.
bool parseOutcome(std::string_view text, HistoryEntry& entry) {
  if (text == "done" || text == "undone") {
    entry.outcome = text == "done" ? HistoryEntry::Outcome::done : HistoryEntry::Outcome::undone;
    return true;
  }
  constexpr std::string_view refused = "refused:";
  if (text.substr(0, refused.size()) == refused) {
    if (!reasonsShaped(text.substr(refused.size()))) return false;
    entry.outcome = HistoryEntry::Outcome::refused;
    entry.refusedReasons = std::string(text.substr(refused.size()));
    return true;
  }
  constexpr std::string_view failed = "failed:";
  if (text.substr(0, failed.size()) != failed) return false;
  const std::string_view rest = text.substr(failed.size());
  const std::size_t at = rest.find('@');
  if (at == std::string_view::npos) return false;
  const std::optional<int> code = smallNumberOf(rest.substr(0, at));
  const std::optional<int> label = smallNumberOf(rest.substr(at + 1));
  if (!code || !label) return false;
  entry.outcome = HistoryEntry::Outcome::failed;
  entry.failureCode = *code;
  entry.failureLabel = *label;
  return true;
}

// Reads "players=12->9" as 12 before and 9 after. A "?" on either side stands for countNotKnown,
// and both sides must parse before either count is stored.
bool parsePlayers(std::string_view field, HistoryCounts& counts) {
  const std::optional<std::string_view> value = valueOf(field, "players");
  if (!value) return false;
  const std::size_t arrow = value->find("->");
  if (arrow == std::string_view::npos) return false;
  const auto countOf = [](std::string_view text) {
    return text == "?" ? std::optional<std::uint64_t>(countNotKnown) : numberOf(text);
  };
  const std::optional<std::uint64_t> before = countOf(value->substr(0, arrow));
  const std::optional<std::uint64_t> after = countOf(value->substr(arrow + 2));
  if (!before || !after) return false;
  counts.playersBefore = *before;
  counts.playersAfter = *after;
  return true;
}

// Two blanks in a row, or one at an end, produce an empty field rather than being merged, which
// shifts the positions and makes the parser refuse the line. The views point into `line` and are
// valid only as long as its text.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = line.find(' ', start);
    fields.push_back(
        line.substr(start, space == std::string_view::npos ? line.npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return fields;
}

}  // namespace

HistoryCounts countsOf(const RunSummary& summary) {
  HistoryCounts counts;
  counts.playersBefore = summary.playersAtGuard;
  counts.playersAfter = summary.playersAtEnd;
  counts.removed = summary.playersRemoved.size();
  counts.teamsEmptied = summary.teamsEmptied.size();
  counts.released = summary.playersReleased.size();
  counts.erased = summary.messagesErasedCount;
  counts.reset = summary.seasonReset;
  counts.wiped = summary.gameWiped;
  return counts;
}

std::optional<BootMark> bootMarkOf(Platform& platform) {
  const std::string id = platform.bootId();
  const std::optional<std::uint64_t> clock = platform.bootClock();
  // The id is held to the same shape that parseBoot demands, so a mark made here can be read back.
  // Without a fitting id or a clock there is no mark, and the line simply goes without its boot
  // field.
  if (!bootIdShaped(id) || !clock) return std::nullopt;
  return BootMark{id, *clock};
}

std::string outcomeText(const HistoryEntry& entry) {
  switch (entry.outcome) {
    case HistoryEntry::Outcome::done:
      return "done";
    case HistoryEntry::Outcome::failed:
      return "failed:" + std::to_string(entry.failureCode) + "@" +
             std::to_string(entry.failureLabel);
    case HistoryEntry::Outcome::refused:
      return "refused:" + entry.refusedReasons;
    case HistoryEntry::Outcome::undone:
      return "undone";
  }
  return "?";
}

// The last two fields are written only when they apply, boot before lock, which is the order the
// parser expects. The line carries its own CR LF.
std::string historyLine(const HistoryEntry& entry) {
  const HistoryCounts& c = entry.counts;
  return entry.date + " " + entry.time + " " + outcomeText(entry) +
         " players=" + countText(c.playersBefore) + "->" + countText(c.playersAfter) +
         " removed=" + std::to_string(c.removed) +
         " teams-emptied=" + std::to_string(c.teamsEmptied) +
         " released=" + std::to_string(c.released) + " erased=" + std::to_string(c.erased) +
         " reset=" + yesNo(c.reset) + " wiped=" + yesNo(c.wiped) +
         " undo=" + (entry.undoKept ? "kept" : "none") + " ms=" + std::to_string(entry.ms) +
         (entry.boot ? " boot=" + entry.boot->id + "@" + std::to_string(entry.boot->clock) : "") +
         (entry.lockSwapped ? " lock=replaced" : "") + "\r\n";
}

std::optional<HistoryEntry> parseHistoryLine(std::string_view line) {
  // The line is passed without its CR LF, which would spoil the last field; the 2 counts those
  // bytes toward the limit.
  if (line.size() + 2 > longestHistoryLine) return std::nullopt;
  const std::vector<std::string_view> fields = fieldsOf(line);
  // Twelve fields are always present, from the date to ms, and boot and lock may follow. This
  // check also makes the fixed indexes up to 11 below valid.
  if (fields.size() < 12 || fields.size() > 14) return std::nullopt;
  HistoryEntry entry;
  if (!momentTextsShaped(fields[0], fields[1])) return std::nullopt;
  entry.date = std::string(fields[0]);
  entry.time = std::string(fields[1]);
  if (!parseOutcome(fields[2], entry) || !parsePlayers(fields[3], entry.counts))
    return std::nullopt;
  // The order matters: entry i is matched with field 4 + i, so "removed" is field 4 and "erased"
  // field 7. The pointers lead straight into the entry being filled.
  const std::array<std::pair<std::string_view, std::uint64_t*>, 4> numbers{{
      {"removed", &entry.counts.removed},
      {"teams-emptied", &entry.counts.teamsEmptied},
      {"released", &entry.counts.released},
      {"erased", &entry.counts.erased},
  }};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::optional<std::string_view> value = valueOf(fields[4 + i], numbers[i].first);
    const std::optional<std::uint64_t> number = value ? numberOf(*value) : std::nullopt;
    if (!number) return std::nullopt;
    *numbers[i].second = *number;
  }
  const std::optional<bool> reset = flagOf(fields[8], "reset", "yes", "no");
  const std::optional<bool> wiped = flagOf(fields[9], "wiped", "yes", "no");
  const std::optional<bool> kept = flagOf(fields[10], "undo", "kept", "none");
  const std::optional<std::string_view> ms = valueOf(fields[11], "ms");
  const std::optional<std::uint64_t> msValue = ms ? numberOf(*ms) : std::nullopt;
  if (!reset || !wiped || !kept || !msValue) return std::nullopt;
  entry.counts.reset = *reset;
  entry.counts.wiped = *wiped;
  entry.undoKept = *kept;
  entry.ms = *msValue;
  // Then the machine's start where the system told it, and a lock that was
  // replaced under the run.
  std::size_t next = 12;
  if (next < fields.size() && fields[next].starts_with("boot=")) {
    entry.boot = parseBoot(fields[next]);
    // A malformed boot field refuses the whole line instead of being dropped as if the mark were
    // absent.
    if (!entry.boot) return std::nullopt;
    ++next;
  }
  if (next < fields.size() && fields[next] == "lock=replaced") {
    entry.lockSwapped = true;
    ++next;
  }
  // A field left over is unknown, repeated or out of order. With lock before boot, the lock moves
  // next to 13 of 14 fields and the line is refused.
  if (next != fields.size()) return std::nullopt;
  return entry;
}

}  // namespace grmaint
