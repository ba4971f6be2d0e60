// What the game generators share: records padded to their layouts and date
// texts relative to today.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "records/record_builder.h"

namespace grmaint::tools {

inline std::string dateText(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd{day};
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  return text;
}

// A record of its fields padded to their widths.
using records::record;

}  // namespace grmaint::tools
