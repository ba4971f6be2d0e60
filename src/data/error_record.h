// The record of GRMAINT.ERR, the error log: the error trap appends one for
// every run that fails, two lines ended by CR LF,
//
//   ***************************************************   (51 asterisks)
//   MM-DD-YYYY, HH:MM:SS: Error CODE in line LABEL        (and one blank)
//
// the date and the time local, the code the failure's and the label its
// step's. The log is only appended to; it is read from its end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grmaint {

struct ErrorRecord {
  std::string date;  // MM-DD-YYYY as logged
  std::string time;  // HH:MM:SS as logged
  int code = 0;
  int label = 0;
  bool operator==(const ErrorRecord&) const = default;
};

// The record's two lines, each with its CR LF.
std::string errorRecordText(const ErrorRecord& record);

// Line 2 of a record, "MM-DD-YYYY, HH:MM:SS: Error C in line L": a digit at
// every letter (a date need not name a day), numbers of one to nine digits,
// blanks after the label; nothing for any other line.
std::optional<ErrorRecord> parseErrorRecord(std::string_view line);

// The records in `bytes`, the end of the log, its lines ended by LF or
// CR LF; with `cut`, the first line is taken as torn (it began before the
// part read) and left out.
std::vector<ErrorRecord> errorRecordsIn(std::string_view bytes, bool cut);

}  // namespace grmaint
