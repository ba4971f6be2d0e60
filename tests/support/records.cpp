/*
 * Builds the file images of the whole-run games by joining fixed-width records, with the five
 * players in the same order in the player, state and who files.
 */
#include "support/records.h"

namespace grmaint::test {

// A location such as "0314" ties a player's state record to the who record that bears the name, so
// change both together.
SloopCrew sloopCrew() {
  const auto& pw = playerRecord::widths;
  return {
      record(pw, {"Ann", "a", "02-27-1991"}) + record(pw, {"Bob", "b", "01-01-1991"}) +
          record(pw, {"Cid", "c", "12-01-1990"}) + record(pw, {"Dee", "d", "02-26-1991"}) +
          record(pw, {"Eve", "e", ""}),
      sloopStateRec("0314", "1", "", "1") + sloopStateRec("1113", "1", "", "1") +
          sloopStateRec("0716", "0", "", "") + sloopStateRec("0910", "0", "02-25-1991", "") +
          sloopStateRec("0205", "0", "02-20-1991", ""),
      sloopWhoRec("0314", "Ann") + sloopWhoRec("1113", "Bob") + sloopWhoRec("0716", "Cid") +
          sloopWhoRec("0910", "Dee") + sloopWhoRec("0205", "Eve"),
      record(teamRecord::widths, {"Brethren", "Nassau", "01020000", "15", "9", "", ""}),
  };
}

}  // namespace grmaint::test
