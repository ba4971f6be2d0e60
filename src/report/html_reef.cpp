// The reef on the page: the 16 x 16 grid as an SVG drawing (first coordinate
// across, second down), a mark for each player the report lists at its cell,
// the holding cell and the ships with their amounts, and beside it the same
// in words: the players at their cells, the ships, and what lies off the grid.
#include <array>

#include "report/html_sections.h"
#include "report/record_list_text.h"

namespace grmaint {
namespace {

constexpr int cellSide = 28;
constexpr int margin = 22;  // room for the coordinates
// 22 + 16 * 28 + 4 = 474 units a side: the margin for the coordinates lies left and above, and the
// last 4 units are the edge right and below.
constexpr int drawingSide = margin + gridSize * cellSide + 4;

std::string cellName(int first, int second) {
  return "(" + std::to_string(first) + "," + std::to_string(second) + ")";
}

// The data-cell value shared by the cell, ship and player marks, such as "3,5", without the
// brackets of cellName.
std::string cellKey(int first, int second) {
  return std::to_string(first) + "," + std::to_string(second);
}

// The cell of a ship's line, when its numbers name one.
std::optional<GridCell> shipCell(const ShipLine& ship) {
  // The range is tested before the cast, since converting a value too large for int is undefined.
  // The cast then finds fractions: 2.5 becomes 2, differs, and names no cell.
  const auto whole = [](Number value) {
    return value >= 1 && value <= gridSize && value == static_cast<int>(value);
  };
  if (!whole(ship.first) || !whole(ship.second)) return std::nullopt;
  return GridCell{static_cast<int>(ship.first), static_cast<int>(ship.second)};
}

// Coordinates start at 1, hence first - 1: column 1 begins at x 22 and column 16 at 22 + 15 * 28 =
// 442.
int left(int first) { return margin + (first - 1) * cellSide; }
int top(int second) { return margin + (second - 1) * cellSide; }

std::string players(int count) {
  return std::to_string(count) + (count == 1 ? " player" : " players");
}

// "N name" for a record a list names.
std::string named(RecordNumber number, const std::string& name) {
  return name.empty() ? std::to_string(number) : std::to_string(number) + " " + name;
}

// Draws from the back to the front, since later SVG shapes cover earlier ones: cells, the H,
// ships, then player dots. For a public page the player counts, ship amounts and dots must stay
// out, titles included, because a title is in the page's source even when no one hovers.
void grid(Markup& page, const Report& report, const PageOptions& options) {
  const GridMap& map = report.map;
  const std::string side = std::to_string(drawingSide);
  page.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                    {"class", "reef"},
                    {"viewBox", "0 0 " + side + " " + side},
                    {"role", "img"},
                    {"aria-labelledby", "reef-title"}});
  page.element("title", "The reef, first coordinate across, second down", {{"id", "reef-title"}});
  for (int k = 1; k <= gridSize; ++k) {
    const std::string at = std::to_string(left(k) + cellSide / 2);
    page.element("text", std::to_string(k),
                 {{"class", "axis"}, {"x", at}, {"y", std::to_string(margin - 6)}});
    page.element("text", std::to_string(k),
                 {{"class", "axis"},
                  {"x", std::to_string(margin - 4)},
                  {"y", std::to_string(top(k) + cellSide / 2 + 4)},
                  {"text-anchor", "end"}});
  }
  for (int second = 1; second <= gridSize; ++second) {
    for (int first = 1; first <= gridSize; ++first) {
      const bool holding = first == holdingCell.first && second == holdingCell.second;
      std::string title = cellName(first, second);
      if (holding) title += " holding cell";
      // playerCounts is indexed [first][second] with the coordinates themselves, which start at 1,
      // not with zero-based ones.
      const int count =
          map.playerCounts[static_cast<std::size_t>(first)][static_cast<std::size_t>(second)];
      if (!options.publicPage && count > 0) title += ": " + players(count);
      page.open("rect", {{"class", holding ? "cell holding" : "cell"},
                         {"data-cell", cellKey(first, second)},
                         {"x", std::to_string(left(first))},
                         {"y", std::to_string(top(second))},
                         {"width", std::to_string(cellSide)},
                         {"height", std::to_string(cellSide)}});
      page.element("title", title);
      page.close();
    }
  }
  page.element("text", "H",
               {{"class", "holding-mark"},
                {"x", std::to_string(left(holdingCell.first) + 3)},
                {"y", std::to_string(top(holdingCell.second) + 11)}});
  for (const ShipLine& ship : report.ships.rows) {
    const std::optional<GridCell> cell = shipCell(ship);
    // A ship whose numbers name no cell is not drawn; shipList still lists it, as off the grid.
    if (!cell) continue;
    const int x = left(cell->first);
    const int y = top(cell->second);
    std::string title = "ship at " + cellName(cell->first, cell->second);
    if (!options.publicPage) title += ", amount " + numberText(ship.amount);
    page.open("g", {{"class", "ship"}, {"data-cell", cellKey(cell->first, cell->second)}});
    page.element("title", title);
    // The hull in a cell whose corner is x, y: 22 units right from x + 3 to x + 25, a slope down
    // to x + 21 at y + 24, 14 units back to x + 7, then closed up to the start. All of it stays
    // inside the 28-unit cell.
    page.empty("path", {{"class", "hull"},
                        {"d", "M" + std::to_string(x + 3) + " " + std::to_string(y + 17) +
                                  "h22l-4 7h-14z"}});
    if (!options.publicPage) {
      page.element("text", numberText(ship.amount),
                   {{"class", "amount"},
                    {"x", std::to_string(x + cellSide - 3)},
                    {"y", std::to_string(y + 12)},
                    {"text-anchor", "end"}});
    }
    page.close();
  }
  if (!options.publicPage) {
    // The marks of one cell stand in three rows of three; more share its middle.
    std::array<std::array<int, gridSize + 1>, gridSize + 1> placed{};
    for (const PlayerPosition& position : map.players) {
      // A reference, so that the increment below counts for the next player of the same cell. Both
      // coordinates must lie from 1 to gridSize: the array has gridSize + 1 places a side, and
      // place 0 stays unused.
      int& k = placed[static_cast<std::size_t>(position.cell.first)]
                     [static_cast<std::size_t>(position.cell.second)];
      // Slots 0 to 8 go row by row: the sixth player has slot 5, so 5 % 3 = 2 and 5 / 3 = 1 put
      // the dot 21 across and 14 down. The tenth and later take slot 4, at 14 and 14, over the dot
      // already there. With a radius of 3 and steps of 7, the nine dots do not touch.
      const int slot = k < 9 ? k : 4;
      ++k;
      const int x = left(position.cell.first) + 7 + (slot % 3) * 7;
      const int y = top(position.cell.second) + 7 + (slot / 3) * 7;
      page.open("circle", {{"class", "player"},
                           {"data-player", std::to_string(position.number)},
                           {"data-cell", cellKey(position.cell.first, position.cell.second)},
                           {"cx", std::to_string(x)},
                           {"cy", std::to_string(y)},
                           {"r", "3"}});
      page.element("title", named(position.number, position.name) + " at " +
                                cellName(position.cell.first, position.cell.second));
      page.close();
    }
  }
  page.close();
}

void shipList(Markup& page, const Report& report, const PageOptions& options) {
  const ShipRoster& roster = report.ships;
  page.element("h4", "Ships (SHIPS.GRD)");
  // No file and a file with no rows read differently: the first ends here, while the second goes
  // on to the further and damaged lines, which are told even without a single row.
  if (!roster.file) {
    page.element("p", "none (no SHIPS.GRD)");
    return;
  }
  if (roster.rows.empty()) page.element("p", "none");
  if (!roster.rows.empty()) {
    page.open("ul", {{"class", "ships"}});
    for (const ShipLine& ship : roster.rows) {
      std::string item = "(" + numberText(ship.first) + "," + numberText(ship.second) + ")";
      if (!shipCell(ship)) item += " off the grid";
      if (!options.publicPage) item += " amount " + numberText(ship.amount);
      page.element("li", item);
    }
    page.close();
  }
  if (roster.moreLines > 0) page.element("p", "and " + std::to_string(roster.moreLines) + " more");
  if (roster.damagedLines > 0) {
    page.element("p",
                 std::to_string(roster.damagedLines) +
                     (roster.damagedLines == 1 ? " line" : " lines") +
                     " of SHIPS.GRD not of the form first,second,amount",
                 {{"class", "damaged"}});
  }
}

// Names players and their cells without asking for the page's options, so the caller must leave it
// out of a public page.
void playerLists(Markup& page, const Report& report) {
  const GridMap& map = report.map;
  page.element("h4", "Players on the grid");
  if (map.players.empty()) page.element("p", "none");
  if (!map.players.empty()) {
    page.open("ul", {{"class", "on-grid"}});
    for (const PlayerPosition& position : map.players) {
      page.element("li",
                   named(position.number, position.name) + " at " +
                       cellName(position.cell.first, position.cell.second),
                   {{"data-player", std::to_string(position.number)}});
    }
    page.close();
  }
  if (map.players.more() > 0) {
    page.element("p", moreItems(map.players.more(), "player", "players"), {{"class", "more"}});
  }
  page.element("h4", "Off the grid or damaged locations");
  if (map.offGrid.empty()) page.element("p", "none");
  if (!map.offGrid.empty()) {
    page.open("ul", {{"class", "off-grid"}});
    for (const NamedRecord& record : map.offGrid) {
      page.element("li", named(record.number, record.name));
    }
    page.close();
  }
  if (map.offGrid.more() > 0) {
    page.element("p", moreItems(map.offGrid.more(), "player", "players"), {{"class", "more"}});
  }
  page.element("h4", "Held at the holding cell " + cellName(holdingCell.first, holdingCell.second));
  if (report.held.empty()) page.element("p", "none");
  if (!report.held.empty()) {
    page.open("ul", {{"class", "held"}});
    for (const HeldLine& line : report.held) {
      // letGoOn is empty when releaseDay found no day, either because the held date yields no
      // month or because none of the 75 days it tries passes the holding limit; the page then says
      // "never".
      page.element("li", named(line.number, line.name) + ", held since " + line.heldSince +
                             ", let go on " +
                             (line.letGoOn ? calendarText(*line.letGoOn) : "never"));
    }
    page.close();
  }
  if (report.held.more() > 0) {
    page.element("p", moreItems(report.held.more(), "held player", "held players"),
                 {{"class", "more"}});
  }
}

}  // namespace

// For 0 the result is empty, 1 gives "... and 1 more player", and 2 takes the plural form. The
// count must fit in a RecordNumber.
std::string moreItems(std::size_t more, std::string_view one, std::string_view many) {
  if (more == 0) return "";
  return "... and " + groupedNumber(static_cast<RecordNumber>(more)) + " more " +
         std::string(more == 1 ? one : many);
}

void reefSection(Markup& page, const Report& report, const PageOptions& options) {
  page.open("section", {{"class", "reef-section"}});
  page.element("h3", "The reef");
  page.open("div", {{"class", "reef-box"}});
  page.open("figure");
  grid(page, report, options);
  page.element(
      "figcaption",
      options.publicPage
          ? "H holding cell, hull: a ship. Player locations are left out of this page."
          : "H holding cell, hull: a ship with its amount, dot: a player (name on hover).");
  page.close();
  page.open("div", {{"class", "reef-lists"}});
  shipList(page, report, options);
  // The one check that keeps playerLists off a public page; grid and shipList take the options and
  // leave things out themselves.
  if (!options.publicPage) playerLists(page, report);
  page.close();
  page.close();
  page.close();
}

}  // namespace grmaint
