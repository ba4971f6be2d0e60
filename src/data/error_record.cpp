/*
 * Writes error log records and reads them back from a piece of the log. The parser walks a line
 * from left to right with one position that the helpers move forward, and gives nothing at the
 * first mismatch. Asterisk lines fail to parse like other foreign text, so a record is known by
 * its second line alone.
 */
#include "data/error_record.h"

#include "data/clock_text.h"

namespace grmaint {
namespace {

// A whole number of at most nine digits at `at`; `at` moves past it.
std::optional<int> numberAt(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  int value = 0;
  // Nine digits reach at most 999,999,999, which fits an int. A tenth digit is left unread, and
  // the text expected next then fails to match.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at == start) return std::nullopt;
  return value;
}

bool literalAt(std::string_view text, std::size_t& at, std::string_view literal) {
  // `at` must not be past the end, or substr throws; it stays put on a mismatch.
  if (text.substr(at, literal.size()) != literal) return false;
  at += literal.size();
  return true;
}

}  // namespace

std::string errorRecordText(const ErrorRecord& record) {
  return std::string(51, '*') + "\r\n" + record.date + ", " + record.time + ": Error " +
         std::to_string(record.code) + " in line " + std::to_string(record.label) + " \r\n";
}

std::optional<ErrorRecord> parseErrorRecord(std::string_view line) {
  // MM-DD-YYYY, HH:MM:SS: Error C in line L (and a blank)
  if (line.size() < 20 || line.substr(10, 2) != ", " ||
      !momentTextsShaped(line.substr(0, 10), line.substr(12, 8))) {
    return std::nullopt;
  }
  // Date 10, ", " 2 and time 8 make 20 characters.
  std::size_t at = 20;
  if (!literalAt(line, at, ": Error ")) return std::nullopt;
  const std::optional<int> code = numberAt(line, at);
  if (!code || !literalAt(line, at, " in line ")) return std::nullopt;
  const std::optional<int> label = numberAt(line, at);
  if (!label) return std::nullopt;
  while (at < line.size() && line[at] == ' ') ++at;
  if (at != line.size()) return std::nullopt;
  return ErrorRecord{std::string(line.substr(0, 10)), std::string(line.substr(12, 8)), *code,
                     *label};
}

std::vector<ErrorRecord> errorRecordsIn(std::string_view bytes, bool cut) {
  std::vector<ErrorRecord> records;
  std::size_t start = 0;
  if (cut) {
    const std::size_t end = bytes.find('\n');
    // Without a line end the whole piece is the torn line, and no records come of it.
    start = end == std::string_view::npos ? bytes.size() : end + 1;
  }
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (std::optional<ErrorRecord> record = parseErrorRecord(line)) {
      records.push_back(std::move(*record));
    }
    // After a last line without LF this passes the size, which ends the loop.
    start = end + 1;
  }
  return records;
}

}  // namespace grmaint
