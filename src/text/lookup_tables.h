// The constant tables built once at start-up.
#pragma once

#include <array>
#include <string>

namespace grmaint {

// Indexed by month number 1 to 12; index 0 holds 0. February always has 28 days.
using MonthDays = std::array<int, 13>;
// Indexed 0 to 130: "00" to "09", then "10" to "130".
using NumberTexts = std::array<std::string, 131>;
// Indexed 1 to 12; index 0 holds the empty text.
using MonthNames = std::array<std::string, 13>;

struct LookupTables {
  MonthDays monthDays{};
  NumberTexts numberTexts{};
  MonthNames monthNames{};
};

void buildTables(LookupTables& tables);

}  // namespace grmaint
