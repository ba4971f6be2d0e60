// The text map of the grid, with the ship roster and the players off it.
#include "report/text_layout.h"
#include "report/text_report.h"

namespace grmaint {
namespace {

// Up to two characters: 'H' for the holding cell, 'S' for a ship, then the
// number of players (+ for ten or more); '.' for an empty cell.
std::string cellText(const GridMap& map, int first, int second) {
  // The arrays are indexed by the coordinates themselves, which the caller counts from 1 to
  // gridSize; nothing is shifted to start at 0.
  const auto f = static_cast<std::size_t>(first);
  const auto s = static_cast<std::size_t>(second);
  std::string text;
  // The holding cell goes before a ship, so a ship there does not show in the map.
  if (first == holdingCell.first && second == holdingCell.second) {
    text = "H";
  } else if (map.ships[f][s]) {
    text = "S";
  }
  // A ship with 3 players gives "S3", the holding cell with 12 gives "H+", and 3 players alone
  // give "3".
  const int players = map.players[f][s];
  if (players > 9)
    text += "+";
  else if (players > 0)
    text += std::to_string(players);
  return text.empty() ? "." : text;
}

}  // namespace

void appendGrid(std::vector<std::string>& lines, const Report& report) {
  const GridMap& map = report.map;
  lines.push_back("");
  lines.push_back("Grid (first coordinate across, second down)");
  // Six blanks match the head of each row below: a number set right in five columns and one blank.
  std::string header = "      ";
  for (int first = 1; first <= gridSize; ++first) header += padLeft(std::to_string(first), 3);
  lines.push_back(header);
  for (int second = 1; second <= gridSize; ++second) {
    std::string row = padLeft(std::to_string(second), 5) + " ";
    // Three columns for a text of at most two characters keep a blank between neighbours.
    for (int first = 1; first <= gridSize; ++first) row += padLeft(cellText(map, first, second), 3);
    lines.push_back(row);
  }
  lines.push_back("  S ship, H holding cell (9,10), a digit: players in the cell (+: ten or");
  lines.push_back("  more), . nothing");

  const ShipRoster& roster = report.roster;
  std::vector<std::string> ships;
  for (const ShipLine& ship : roster.ships) {
    ships.push_back("(" + numberText(ship.first) + "," + numberText(ship.second) + ") " +
                    numberText(ship.amount));
  }
  // The rest is counted as a last item of the list, so it is wrapped along with the ships.
  if (roster.moreLines > 0) ships.push_back("and " + std::to_string(roster.moreLines) + " more");
  // A roster that is not there replaces whatever was collected, and is told apart from one that
  // lists no ship.
  if (!roster.present)
    ships = {"none (no SHIPS.GRD)"};
  else if (ships.empty())
    ships = {"none"};
  for (std::string& line : wrapList("  Ships", ships, labelWidth)) lines.push_back(std::move(line));
  if (roster.damagedLines > 0) {
    const std::string count = std::to_string(roster.damagedLines);
    // The empty label sets this note under the ships, in the column of the values.
    for (std::string& line : wrapWords("",
                                       count + (roster.damagedLines == 1 ? " line" : " lines") +
                                           " of SHIPS.GRD not of the form first,second,amount",
                                       labelWidth)) {
      lines.push_back(std::move(line));
    }
  }
  // Unlike the ships, this label is left out when there is nobody to name.
  if (!map.offGrid.empty()) {
    std::vector<std::string> players;
    for (const RecordNumber number : map.offGrid) players.push_back(playerItem(report, number));
    for (std::string& line : wrapList("  Off the grid", players, labelWidth)) {
      lines.push_back(std::move(line));
    }
  }
}

}  // namespace grmaint
