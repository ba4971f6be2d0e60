/*
 * Reads the history from its end and appends new lines to it. Recording stamps an entry with date,
 * time and boot mark, then appends its line after a look at the file's last byte. Reading goes the
 * other way: it fetches a window of bytes, cuts it into lines, keeps the newest and parses them.
 * The counts also convert to a bare list of numbers and back, for which both directions must keep
 * the same order.
 */
#include "undo/history_log.h"

#include <algorithm>

#include "data/clock_text.h"
#include "data/night_account.h"

namespace grmaint {
namespace {

const std::string historyName(historyLogName);
// More lines than any report shows; a larger count reads no further back.
constexpr std::size_t mostLines = 10000;

}  // namespace

std::vector<std::uint64_t> countNumbers(const HistoryCounts& counts) {
  return {counts.playersBefore,   counts.playersAfter,   counts.removed,
          counts.teamsEmptied,    counts.released,       counts.erased,
          counts.reset ? 1U : 0U, counts.wiped ? 1U : 0U};
}

HistoryCounts countsOfNumbers(const std::vector<std::uint64_t>& numbers) {
  // Position is all that identifies a number, so a new count belongs at the end: a shorter, older
  // list then still reads correctly, with 0 for what it lacks.
  const auto at = [&numbers](std::size_t i) { return i < numbers.size() ? numbers[i] : 0; };
  return {at(0), at(1), at(2), at(3), at(4), at(5), at(6) != 0, at(7) != 0};
}

HistoryTail readHistoryTail(Platform& platform, std::size_t count) {
  HistoryTail tail;
  if (count == 0) return tail;
  std::unique_ptr<File> file;
  try {
    file = platform.openFile(historyName, OpenMode::readOnly);
  } catch (const RunFailure& failure) {
    if (failure.code() == FailureCode::notFound) return tail;
    throw;
  }
  // Each of the last `count` lines fits in longestHistoryLine bytes; one
  // more line's worth, and the byte before, tell where the first one begins.
  const std::uint64_t size = file->size();
  // For 2 lines the window is three times longestHistoryLine plus 1 byte, or the whole file when
  // that is smaller. The cap on count also bounds the memory taken below.
  const std::uint64_t window =
      std::min<std::uint64_t>(size, (std::min(count, mostLines) + 1) * longestHistoryLine + 1);
  const std::uint64_t start = size - window;
  std::string bytes(static_cast<std::size_t>(window), '\0');
  // The read may return fewer bytes than asked for; the rest of the buffer would otherwise be
  // parsed as NUL bytes.
  bytes.resize(file->readAt(start, bytes.data(), bytes.size()));
  file->close();
  std::string_view text(bytes);
  if (start > 0) {
    // What comes before the first line end may be the end of a longer line.
    const std::size_t first = text.find('\n');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first + 1);
  }
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The line keeps its line end, so that the parsing below can tell a whole line from one cut
    // short. A last piece without a line end is taken up to the end of the text.
    const std::string_view line =
        text.substr(0, end == std::string_view::npos ? text.npos : end + 1);
    text.remove_prefix(line.size());
    if (line != "\n" && line != "\r\n") lines.push_back(line);
  }
  // The older lines go before parsing, so that unparsed counts only lines among the last ones
  // asked for.
  if (lines.size() > count)
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
  for (const std::string_view line : lines) {
    std::optional<HistoryEntry> entry;
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n")
      entry = parseHistoryLine(line.substr(0, line.size() - 2));
    if (entry) {
      tail.entries.push_back(std::move(*entry));
    } else {
      ++tail.unparsed;
    }
  }
  return tail;
}

void appendHistory(Platform& platform, const HistoryEntry& entry) {
  std::string bytes = historyLine(entry);
  try {
    const std::unique_ptr<File> old = platform.openFile(historyName, OpenMode::readOnly);
    const std::uint64_t size = old->size();
    // Starts as a line end so that an empty file, from which no byte is read, gets no extra line
    // break.
    char last = '\n';
    if (size > 0 && old->readAt(size - 1, &last, 1) == 1 && last != '\n') bytes.insert(0, "\r\n");
    old->close();
  } catch (const RunFailure& failure) {
    // A missing file is no failure here: there is no last line to end, and the open for appending
    // comes next.
    if (failure.code() != FailureCode::notFound) throw;
  }
  const std::unique_ptr<File> file = platform.openFile(historyName, OpenMode::append);
  file->writeAt(file->size(), bytes);
  file->close();
}

void recordInHistory(Platform& platform, HistoryEntry entry) noexcept {
  try {
    const DateTime now = platform.now();
    entry.date = dateText(now);
    entry.time = timeOfDayText(now);
    entry.boot = bootMarkOf(platform);
    appendHistory(platform, entry);
  } catch (const std::exception& failure) {
    // Building or printing the message can throw as well, and an exception leaving a noexcept
    // function would end the program.
    try {
      platform.printError(std::string("grmaint: the history GRMAINT.LOG could not be written (") +
                          failure.what() + "); the outcome is as it would be without it\n");
    } catch (const std::exception&) {
      // Out of memory for the line: the history is the only loss.
    }
  }
}

}  // namespace grmaint
