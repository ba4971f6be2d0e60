// The nights on the page: the history lines the report shows as a plot (the
// players after each night as a line, the removals, releases and erased
// messages as bars, the rollovers, failures, undos and refusals marked, the
// dates on the axis), and the same lines as a table for those who read.
#include <algorithm>
#include <cstdint>

#include "data/night_account.h"
#include "report/html_sections.h"
#include "report/last_night.h"

namespace grmaint {
namespace {

// A count of the players as the plot draws it: one not known at 0.
std::uint64_t plotted(std::uint64_t players) { return players == countNotKnown ? 0 : players; }

// The layout in viewBox units: marks at the top, the players line from y 34 to 170, the bars from
// y 190 to 262, then the dates. The nights share the 720 - 56 - 12 = 652 units between the side
// margins.
constexpr int plotWidth = 720;
constexpr int plotLeft = 56;
constexpr int plotRight = 12;
constexpr int markTop = 14;
constexpr int lineTop = 34;
constexpr int lineBottom = 170;
constexpr int barTop = 190;
constexpr int barBottom = 262;
constexpr int plotHeight = 296;

// Rounds to the nearest whole unit, halves away from zero, because the cast alone only cuts the
// fraction off: 88.6 becomes 89, and -2.5 becomes -3.
std::string number(double value) {
  return std::to_string(static_cast<long long>(value + (value < 0 ? -0.5 : 0.5)));
}

// The mark of a night whose outcome is not an ordinary done: "failed",
// "undone", "refused"; "" for none.
std::string outcomeKind(const HistoryEntry& entry) {
  const std::string field = outcomeText(entry);
  // rfind with position 0 matches only at the start of the text, so an outcome may carry more
  // words after its kind.
  for (const char* kind : {"failed", "undone", "refused"}) {
    if (field.rfind(kind, 0) == 0) return kind;
  }
  return "";
}

std::string summary(const HistoryEntry& entry) {
  const HistoryCounts& counts = entry.counts;
  return entry.date + " " + entry.time + " " + outcomeText(entry) + ": players " +
         countText(counts.playersBefore) + " to " + countText(counts.playersAfter) + ", removed " +
         std::to_string(counts.removed) + ", released " + std::to_string(counts.released) +
         ", erased " + std::to_string(counts.erased) +
         (counts.reset ? ", season rolled over" : "") + (counts.wiped ? ", game wiped" : "");
}

// Rows are 11 units apart: row 0 stands at y 14 and row 1 at y 25, both above the players line,
// whose highest point is y 34. A third row would stand at y 36 and run into it.
void mark(Markup& page, double x, int row, std::string_view kind, std::string_view letter,
          const std::string& title) {
  page.open("g", {{"class", "mark " + std::string(kind)}});
  page.element("title", title);
  page.element(
      "text", letter,
      {{"x", number(x)}, {"y", std::to_string(markTop + row * 11)}, {"text-anchor", "middle"}});
  page.close();
}

// Needs at least one entry, since the width is divided by their number; historySection calls it
// only for a list that is not empty.
void plot(Markup& page, const std::vector<HistoryEntry>& entries) {
  // Both maxima start at 1, so a history of nothing but zeros still divides by 1 and lies flat
  // along the base lines.
  std::uint64_t mostPlayers = 1;
  std::uint64_t mostBar = 1;
  for (const HistoryEntry& entry : entries) {
    const HistoryCounts& c = entry.counts;
    mostPlayers = std::max({mostPlayers, plotted(c.playersBefore), plotted(c.playersAfter)});
    mostBar = std::max({mostBar, c.removed, c.released, c.erased});
  }
  const double step =
      static_cast<double>(plotWidth - plotLeft - plotRight) / static_cast<double>(entries.size());
  // Each night is centred in its slot. Ten nights give slots of 65.2 units: the first stands at 56
  // + 32.6 = 88.6, the last at 56 + 65.2 * 9.5 = 675.4.
  const auto xOf = [&](std::size_t k) { return plotLeft + step * (static_cast<double>(k) + 0.5); };
  // SVG's y grows downward, so the height is taken off the bottom: with a maximum of 200 players,
  // 100 stand at 170 - 136 / 2 = 102.
  const auto yOf = [&](std::uint64_t players) {
    return lineBottom - static_cast<double>(lineBottom - lineTop) * static_cast<double>(players) /
                            static_cast<double>(mostPlayers);
  };
  const auto barHeight = [&](std::uint64_t count) {
    return static_cast<double>(barBottom - barTop) * static_cast<double>(count) /
           static_cast<double>(mostBar);
  };
  page.open("svg",
            {{"xmlns", "http://www.w3.org/2000/svg"},
             {"class", "history"},
             {"viewBox", "0 0 " + std::to_string(plotWidth) + " " + std::to_string(plotHeight)},
             {"role", "img"},
             {"aria-labelledby", "history-title"}});
  page.element("title",
               "Players after each night, and what each night removed, released and erased",
               {{"id", "history-title"}});
  // The axes and their scales.
  const std::string axisLeft = std::to_string(plotLeft - 4);
  // Two strokes in one path: M52 34V170 for the players' scale, then M52 190V262H708 for the bars'
  // scale with its base line.
  page.empty("path", {{"class", "axis-line"},
                      {"d", "M" + axisLeft + " " + std::to_string(lineTop) + "V" +
                                std::to_string(lineBottom) + "M" + axisLeft + " " +
                                std::to_string(barTop) + "V" + std::to_string(barBottom) + "H" +
                                std::to_string(plotWidth - plotRight)}});
  const auto scale = [&](int y, const std::string& label) {
    page.element("text", label,
                 {{"class", "axis"},
                  {"x", std::to_string(plotLeft - 8)},
                  {"y", std::to_string(y + 4)},
                  {"text-anchor", "end"}});
  };
  scale(lineTop, std::to_string(mostPlayers));
  scale(lineBottom, "0");
  scale(barTop, std::to_string(mostBar));
  scale(barBottom, "0");
  page.element("text", "players",
               {{"class", "axis"}, {"x", "4"}, {"y", std::to_string(lineTop - 16)}});
  page.element("text", "counts",
               {{"class", "axis"}, {"x", "4"}, {"y", std::to_string(barTop - 6)}});

  std::string points;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (k > 0) points += ' ';
    points += number(xOf(k)) + "," + number(yOf(plotted(entries[k].counts.playersAfter)));
  }
  page.empty("polyline", {{"class", "players-line"}, {"points", points}});

  // The nights are written after the line, because SVG paints in document order and the points
  // have to lie on top of it to be seen and hovered over.
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const HistoryEntry& entry = entries[k];
    const HistoryCounts& counts = entry.counts;
    const double x = xOf(k);
    page.open("g", {{"class", "night"}, {"data-date", entry.date}});
    // The bars: removed, released, erased, side by side.
    const double width = std::min(step / 4, 12.0);
    const std::pair<const char*, std::uint64_t> bars[] = {
        {"removed", counts.removed}, {"released", counts.released}, {"erased", counts.erased}};
    // The bars start at -1.5, -0.5 and 0.5 widths from x, which centres the three on the night: at
    // the full width of 12 they begin at x - 18, x - 6 and x + 6. A width is at most a quarter of
    // the slot, so together they take three quarters of it and stay clear of the next night's.
    for (std::size_t b = 0; b < 3; ++b) {
      const double height = barHeight(bars[b].second);
      page.open("rect", {{"class", std::string("bar ") + bars[b].first},
                         {"x", number(x + (static_cast<double>(b) - 1.5) * width)},
                         {"y", number(barBottom - height)},
                         {"width", number(width)},
                         {"height", number(height)}});
      page.element("title", std::string(bars[b].first) + " " + std::to_string(bars[b].second));
      page.close();
    }
    const std::string kind = outcomeKind(entry);
    page.open("circle", {{"class", kind.empty() ? "point" : "point " + kind},
                         {"data-outcome", outcomeText(entry)},
                         {"cx", number(x)},
                         {"cy", number(yOf(plotted(counts.playersAfter)))},
                         {"r", "4"}});
    page.element("title", summary(entry));
    page.close();
    int row = 0;
    // An undone night gets no R even when its counts hold a reset. As kind is a single word, a
    // night has at most two marks: a failed rollover has R in row 0 and F in row 1.
    if (counts.reset && kind != "undone") {
      mark(page, x, row++, "rollover", "R", "season rolled over " + entry.date);
    }
    if (kind == "failed")
      mark(page, x, row++, "failure", "F", outcomeText(entry) + " " + entry.date);
    if (kind == "undone") mark(page, x, row++, "undo", "U", "undone " + entry.date);
    if (kind == "refused") mark(page, x, row++, "refusal", "X", "refused " + entry.date);
    // The axis takes the first five characters of the date, or a shorter date whole; the group's
    // data-date holds all of it.
    page.element("text", entry.date.substr(0, 5),
                 {{"class", "date"},
                  {"x", number(x)},
                  {"y", std::to_string(plotHeight - 14)},
                  {"text-anchor", "middle"}});
    page.close();
  }
  page.close();
}

void table(Markup& page, const std::vector<HistoryEntry>& entries) {
  page.open("details");
  page.element("summary", "The nights as a table");
  page.open("table", {{"class", "history-table"}});
  page.open("thead");
  page.open("tr");
  // Eleven headings, in the order of the eleven cells below: a column added to one list needs its
  // place in the other.
  for (const char* heading : {"Date", "Time", "Outcome", "Players", "Removed", "Teams emptied",
                              "Released", "Erased", "Rollover", "Wiped", "Undo"}) {
    page.element("th", heading);
  }
  page.close();
  page.close();
  page.open("tbody");
  for (const HistoryEntry& entry : entries) {
    const HistoryCounts& counts = entry.counts;
    page.open("tr");
    // A loop over a braced list needs all its items of one type, hence the std::string around the
    // choices between two literals.
    for (const std::string& cell :
         {entry.date, entry.time, outcomeText(entry),
          countText(counts.playersBefore) + " to " + countText(counts.playersAfter),
          std::to_string(counts.removed), std::to_string(counts.teamsEmptied),
          std::to_string(counts.released), std::to_string(counts.erased),
          std::string(counts.reset ? "yes" : "no"), std::string(counts.wiped ? "yes" : "no"),
          std::string(entry.undoKept ? "kept" : "none")}) {
      page.element("td", cell);
    }
    page.close();
  }
  page.close();
  page.close();
  page.close();
}

}  // namespace

void historySection(Markup& page, const Report& report) {
  const HistoryView& history = report.history;
  page.open("section", {{"class", "history-section"}});
  page.element("h3", "The last nights (GRMAINT.LOG)");
  if (!history.unreadable.empty()) {
    page.element("p", "GRMAINT.LOG cannot be read: " + history.unreadable);
  } else if (history.entries.empty()) {
    page.element("p", "no history yet", {{"class", "no-history"}});
  } else {
    plot(page, history.entries);
    page.element("p",
                 "Line: players after each night. Bars: removed, released, erased. R rollover, "
                 "F failure, U undone, X refused.",
                 {{"class", "legend"}});
    table(page, history.entries);
  }
  // Told whichever branch ran: a log with only unparsed lines shows both "no history yet" and
  // their number.
  if (history.unparsed > 0) {
    page.element("p", std::to_string(history.unparsed) +
                          (history.unparsed == 1 ? " line that is" : " lines that are") +
                          " no history line, not shown");
  }
  page.close();
}

}  // namespace grmaint
