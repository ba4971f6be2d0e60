/*
 * Reads the end of the error log, picks out the lines shaped as a record and decides which of them
 * still count against the last run. The bytes go from readErrorLog to errorRecordsIn, which splits
 * them into lines, and each line to parseErrorRecord; a line of another shape is dropped without
 * an error. The matching helpers numberAt and literalAt move one shared position forward, so they
 * must be called in the order of the text.
 */
#include "report/error_log.h"

#include "data/game_files.h"
#include "platform/platform.h"

namespace grmaint {
namespace {

bool digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// A whole number of at most nine digits at `at`; `at` moves past it.
std::optional<int> numberAt(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  int value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at == start) return std::nullopt;
  return value;
}

bool literalAt(std::string_view text, std::size_t& at, std::string_view literal) {
  if (text.substr(at, literal.size()) != literal) return false;
  at += literal.size();
  return true;
}

}  // namespace

// The order of the tests matters: substr throws when its start lies past the end, and the digitsAt
// before it has proved that the line reaches that far. A short line thus ends at a failed
// digitsAt.
std::optional<ErrorRecord> parseErrorRecord(std::string_view line) {
  // MM-DD-YYYY, HH:MM:SS: Error C in line L (and a blank)
  if (!digitsAt(line, 0, 2) || line.substr(2, 1) != "-" || !digitsAt(line, 3, 2) ||
      line.substr(5, 1) != "-" || !digitsAt(line, 6, 4) || line.substr(10, 2) != ", " ||
      !digitsAt(line, 12, 2) || line.substr(14, 1) != ":" || !digitsAt(line, 15, 2) ||
      line.substr(17, 1) != ":" || !digitsAt(line, 18, 2)) {
    return std::nullopt;
  }
  std::size_t at = 20;
  if (!literalAt(line, at, ": Error ")) return std::nullopt;
  const std::optional<int> code = numberAt(line, at);
  if (!code || !literalAt(line, at, " in line ")) return std::nullopt;
  const std::optional<int> label = numberAt(line, at);
  if (!label) return std::nullopt;
  while (at < line.size() && line[at] == ' ') ++at;
  if (at != line.size()) return std::nullopt;
  ErrorRecord record;
  record.date = std::string(line.substr(0, 10));
  record.time = std::string(line.substr(12, 8));
  record.code = *code;
  record.label = *label;
  record.day = parseCalendarDate(record.date);
  return record;
}

std::vector<ErrorRecord> errorRecordsIn(std::string_view bytes, bool cut) {
  std::vector<ErrorRecord> records;
  std::size_t start = 0;
  if (cut) {
    const std::size_t end = bytes.find('\n');
    // Without a newline all of the text is the torn line, so the start goes to the end and no
    // record is found.
    start = end == std::string_view::npos ? bytes.size() : end + 1;
  }
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    // The parser allows only blanks after the label, so a carriage return left here would make it
    // refuse the line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (std::optional<ErrorRecord> record = parseErrorRecord(line)) {
      records.push_back(std::move(*record));
    }
    start = end + 1;
  }
  return records;
}

ErrorLogView readErrorLog(Platform& directory, const std::optional<std::string>& lastRunDate,
                          bool dayMarkerAfterLog, const std::optional<LoggedMoment>& lastGoodRun) {
  ErrorLogView view;
  std::vector<ErrorRecord> records;
  try {
    const std::unique_ptr<File> file =
        directory.openFile(std::string(errorLogName), OpenMode::readOnly);
    view.bytes = file->size();
    // A log of 100000 bytes is read from offset 34464, which leaves 65536 bytes.
    const std::uint64_t offset =
        view.bytes > errorLogTailBytes ? view.bytes - errorLogTailBytes : 0;
    std::string tail(static_cast<std::size_t>(view.bytes - offset), '\0');
    // readAt may give fewer bytes than asked; the resize drops the zero bytes left over.
    tail.resize(file->readAt(offset, tail.data(), tail.size()));
    records = errorRecordsIn(tail, offset > 0);
    view.file = true;
  } catch (const RunFailure&) {
    // No log, or none that can be read: no failure is known.
  }
  const std::size_t shown = records.size() < errorRecordsShown ? records.size() : errorRecordsShown;
  view.records.assign(records.end() - static_cast<std::ptrdiff_t>(shown), records.end());

  const std::optional<CalendarDate> lastRun =
      lastRunDate ? parseCalendarDate(*lastRunDate) : std::nullopt;
  for (const ErrorRecord& record : records) {
    // A record whose date is no day cannot be placed; it counts as recent.
    if (record.day) {
      const long day = dayNumber(*record.day);
      if (lastRun &&
          (day < dayNumber(*lastRun) || (dayMarkerAfterLog && day == dayNumber(*lastRun))))
        continue;
      if (lastGoodRun) {
        const long goodDay = dayNumber(lastGoodRun->day);
        // Times compare rightly as text because both are HH:MM:SS with leading zeros: "09:59:00"
        // comes before "10:00:00".
        if (day < goodDay || (day == goodDay && record.time <= lastGoodRun->time)) continue;
      }
    }
    view.sinceLastRun.push_back(record);
  }
  if (lastRun || lastGoodRun) {
    // Judged on the whole tail, not only on the few records shown.
    view.lastRunNormal = view.sinceLastRun.empty();
  } else if (!records.empty()) {
    view.lastRunNormal = false;
  }
  return view;
}

}  // namespace grmaint
