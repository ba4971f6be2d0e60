// What the work floors share: raw file calls that end the program on a
// failure, today's date as the maintenance reads it, the maintenance's day
// count of a stored date text, and the layout of a floor's journal.
//
// A floor program does the same work as a hot path of grmaint with nothing
// around it (no channel, no labels, no platform layer), so that the benchmark
// can say how far the program is from what the work itself costs.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace floors {

[[noreturn]] inline void fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "floor: %s %s: %s\n", what, name.c_str(), std::strerror(errno));
  std::exit(1);
}

inline int openFile(const std::string& name, int flags, mode_t mode = 0644) {
  const int fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) fail("cannot open", name);
  return fd;
}

inline std::uint64_t fileSize(int fd, const std::string& name) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail("cannot stat", name);
  return static_cast<std::uint64_t>(info.st_size);
}

inline void readAt(int fd, char* data, std::size_t length, std::uint64_t offset,
                   const std::string& name) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, data, length, static_cast<off_t>(offset));
    if (got <= 0) fail("cannot read", name);
    data += got;
    length -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
}

inline void writeAt(int fd, const char* data, std::size_t length, std::uint64_t offset,
                    const std::string& name) {
  while (length > 0) {
    const ssize_t put = ::pwrite(fd, data, length, static_cast<off_t>(offset));
    if (put <= 0) fail("cannot write", name);
    data += put;
    length -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
}

inline void syncFile(int fd, const std::string& name) {
  if (::fsync(fd) != 0) fail("cannot sync", name);
}

// The directory's entries (a rename, a new file) to the disk.
inline void syncDirectory() {
  const int fd = openFile(".", O_RDONLY | O_DIRECTORY);
  syncFile(fd, ".");
  ::close(fd);
}

// Blocks of whole records of about 1 MiB.
inline std::size_t recordsPerBlock(std::size_t recordLength) {
  return (std::size_t{1} << 20) / recordLength;
}

// Today as the maintenance reads it: the local date, its text MM-DD-YYYY,
// and the text's numbers.
struct Today {
  char text[40] = {};  // MM-DD-YYYY and its end
  int month = 0, day = 0, year = 0;
};

inline Today today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  Today t;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.year = local.tm_year + 1900;
  std::snprintf(t.text, sizeof t.text, "%02d-%02d-%04d", t.month, t.day, t.year);
  return t;
}

// A field's text read as a number the way the maintenance reads it: leading
// blanks, a sign, then digits with an optional fraction; anything else ends
// the number, and no digit reads 0.
inline double numberOf(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const start = p;
  double whole = 0;
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) whole = whole * 10 + (*p++ - '0');
  const bool point = p != end && *p == '.';
  if (!point && p - start <= 15) return negative ? -whole : whole;
  if (point) {
    ++p;
    while (p != end && static_cast<unsigned char>(*p - '0') < 10) ++p;
    if (p - start == 1) return 0;
  }
  double value = 0;
  const auto result = std::from_chars(start, p, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    const std::string_view number(start, static_cast<std::size_t>(p - start));
    value = number.find_first_of("123456789") < number.find('.') ? 1.7976931348623157e308 : 0;
  } else if (result.ec != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

inline bool digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Whole days from a 10-character date text to today, exactly as the
// maintenance counts them: exact within today's month and the month before
// it, 31 for anything further back, 0 for today, later dates and texts with
// no month. A well-formed MM-DD-YYYY is read as digits; anything else through
// the general number reading.
inline double elapsedDays(const char* date, const Today& t) {
  static constexpr int monthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr double farBack = 31;
  double month, day, year;
  if (digit(date[0]) && digit(date[1]) && digit(date[3]) && digit(date[4]) && digit(date[6]) &&
      digit(date[7]) && digit(date[8]) && digit(date[9])) {
    month = (date[0] - '0') * 10 + (date[1] - '0');
    day = (date[3] - '0') * 10 + (date[4] - '0');
    year = (date[6] - '0') * 1000 + (date[7] - '0') * 100 + (date[8] - '0') * 10 + (date[9] - '0');
  } else {
    month = numberOf({date, 2});
    day = numberOf({date + 3, 2});
    year = numberOf({date + 6, 4});
  }
  if (std::memcmp(date, t.text, 10) == 0 || month == 0 || year > t.year) return 0;
  double count;
  if (year < t.year) {
    if (month < 12) return farBack;
    if (month == 12 && t.month == 1 && year == t.year - 1) {
      count = t.day - day + monthDays[12];
    } else {
      return month == 12 ? farBack : 0;
    }
  } else if (month == t.month) {
    count = t.day - day;
  } else if (month + 1 == t.month) {
    count = monthDays[static_cast<int>(month)] - day + t.day;
  } else {
    return month + 1 < t.month ? farBack : 0;
  }
  return count < 1 ? 0 : count;
}

// A floor's journal: the name of the file it covers, then for each range
// kept its offset (8 bytes), its length (4 bytes) and its old bytes.
inline constexpr const char* journalName = "FLOOR.UND";
inline constexpr char journalMagic[8] = {'F', 'L', 'O', 'O', 'R', 'U', 'N', 'D'};

}  // namespace floors
