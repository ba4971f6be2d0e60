// The 16 x 16 grid: the ships of the roster and the players' positions.
#include <cmath>

#include "report/report_sections.h"

namespace grmaint {
namespace {

// The floor test refuses fractions, so the casts to an index in gridMap lose nothing.
bool onGrid(Number value) { return value >= 1 && value <= gridSize && value == std::floor(value); }

}  // namespace

std::optional<GridCell> cellOf(std::string_view location) {
  // Two digits for each coordinate: "0316" gives {3, 16}, while "0016" names no cell, for 0 is
  // below the first row.
  if (location.size() != 4) return std::nullopt;
  for (const char c : location) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const GridCell cell{(location[0] - '0') * 10 + (location[1] - '0'),
                      (location[2] - '0') * 10 + (location[3] - '0')};
  if (cell.first < 1 || cell.first > gridSize || cell.second < 1 || cell.second > gridSize) {
    return std::nullopt;
  }
  return cell;
}

GridMap gridMap(const GameSnapshot& game) {
  GridMap map;
  for (const ShipLine& ship : game.roster.ships) {
    if (onGrid(ship.first) && onGrid(ship.second)) {
      // Coordinates index the array as they are, from 1 up to gridSize; two ships in one cell
      // leave one mark.
      map.ships[static_cast<std::size_t>(ship.first)][static_cast<std::size_t>(ship.second)] = true;
    }
  }
  for (std::size_t i = 0; i < game.players.size(); ++i) {
    // A free record is passed over before its location is looked at, so it is not counted as off
    // the grid either.
    if (game.players[i].free) continue;
    const auto number = static_cast<RecordNumber>(i + 1);
    // A player past the end of the state records has no location and goes to offGrid.
    const std::optional<GridCell> cell =
        i < game.states.size() ? cellOf(game.states[i].location) : std::nullopt;
    if (!cell) {
      map.offGrid.push_back(number);
      continue;
    }
    ++map.players[static_cast<std::size_t>(cell->first)][static_cast<std::size_t>(cell->second)];
    map.positions.push_back({number, *cell});
  }
  return map;
}

}  // namespace grmaint
