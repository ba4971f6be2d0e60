// Number-to-text, text-to-number, trimming and the fixed-place editing of
// texts that dates and fields rely on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace grmaint {

// Game numbers are held in double precision so that every whole number that
// fits a field of up to 9 digits survives a read and a write unchanged.
using Number = double;

// Whole numbers give their plain digits ("0", "7", "130", "-5"); fractions
// the shortest decimal text that reads back as the same number.
std::string numberText(Number number);

// The number a text starts with, after leading blanks: an optional sign,
// digits, at most one decimal point. 0 when no digit is read.
Number numericValue(std::string_view text);

// The text without trailing blanks; a text starting with NUL counts as empty.
std::string trimRight(std::string_view text);
// The same, as a view into `text`.
std::string_view trimmedRight(std::string_view text);
// A field as stored without its trailing blanks and NUL bytes.
std::string trimmedField(std::string_view field);

// Characters `first` to `first + count - 1` (1-based), cut to what the text holds.
std::string_view midText(std::string_view text, std::size_t first, std::size_t count);

// The last `count` characters, or the whole text when it is shorter.
std::string_view lastChars(std::string_view text, std::size_t count);

// Replaces characters from `first` (1-based) by `replacement`, keeping the
// text's length: only as many characters as the text holds from `first` are
// replaced. A `first` beyond the text's end is out of range (RunFailure).
void replaceChars(std::string& text, std::size_t first, std::string_view replacement);

// A month or other number of 1 to 2 digits as two digits ("3" gives "03").
std::string twoDigitText(Number number);

// `value` when it is a whole number from `low` to `high`, else nothing.
std::optional<long long> wholeNumberIn(Number value, long long low, long long high);

// The month `months` (at most 12) after `month`, carrying into the next year.
void addMonths(Number& month, Number& year, Number months);

// A text as messages and reports show it: every byte that is not printable
// ASCII becomes '?', so that no control byte reaches a terminal.
std::string printable(std::string_view text);

// The shell an operator types a command from a message into: a POSIX shell,
// or cmd and PowerShell on Windows, where a backslash is part of a name and
// single quotes quote nothing in cmd.
enum class CommandShell { posix, windows };

// A text, made printable, as one word of a command that an operator copies
// from a message into `shell`. For a POSIX shell: as it is when it holds
// only letters, digits and "/._-+,:@%", else in single quotes (a quote
// inside as '\''). For cmd and PowerShell: as it is when it holds only
// letters, digits, backslashes and "/:._-", else in double quotes, which
// both take (a double quote, which no Windows name holds, becomes '?'; a
// backslash at the end is doubled, or the program would take the closing
// quote as part of the word).
std::string shellWord(std::string_view text, CommandShell shell = CommandShell::posix);

}  // namespace grmaint
