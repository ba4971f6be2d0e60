/*
 * Fills a caller's lookup tables by plain assignment, so a second call leaves the same contents.
 */
#include "text/lookup_tables.h"

#include "text/text_helpers.h"

namespace grmaint {

void buildTables(LookupTables& tables) {
  tables.monthDays = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `numberText` gives no leading zero, so 0 to 9 get theirs here: 7 becomes "07".
  for (int i = 0; i <= 9; ++i)
    tables.numberTexts[static_cast<std::size_t>(i)] = "0" + std::to_string(i);
  for (int i = 10; i <= 130; ++i) tables.numberTexts[static_cast<std::size_t>(i)] = numberText(i);
  tables.monthNames = {"",     "January", "February",  "March",   "April",    "May",     "June",
                       "July", "August",  "September", "October", "November", "December"};
}

}  // namespace grmaint
