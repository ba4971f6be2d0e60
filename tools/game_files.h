// What the game generators share: records padded to their layouts and date
// texts relative to today.
#pragma once

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace grmaint::tools {

inline std::string dateText(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd{day};
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  return text;
}

// Values cut or blank-padded to their fields; missing values are blank fields.
inline std::string record(std::span<const std::size_t> widths,
                          std::initializer_list<std::string_view> values) {
  std::string result;
  std::size_t k = 0;
  for (std::string_view value : values) {
    const std::string_view cut = value.substr(0, widths[k]);
    result.append(cut);
    result.append(widths[k] - cut.size(), ' ');
    ++k;
  }
  for (; k < widths.size(); ++k) result.append(widths[k], ' ');
  return result;
}

}  // namespace grmaint::tools
