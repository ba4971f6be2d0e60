// SHIPS.GRD: a new random roster of 14 ships every run.
#pragma once

#include <array>

namespace grmaint {

struct RunState;

struct ShipRow {
  int first = 0;   // 1 to 16
  int second = 0;  // 13 to 16
  int amount = 0;
};

inline constexpr std::size_t shipRowCount = 14;
// Rows 1 to 14; entry 0 is not used.
using ShipRows = std::array<ShipRow, shipRowCount + 1>;

// Draws the rows from the run's generator; no two rows share a pair of coordinates.
ShipRows drawShipRows(RunState& run);

// Draws the roster and writes SHIPS.GRD whole, one "first,second,amount" line a row.
void makeShipRoster(RunState& run);

}  // namespace grmaint
