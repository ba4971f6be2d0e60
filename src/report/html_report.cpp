// The page: its head (the policy, the style), the summary of the games, and
// for each game its heading, the reef, the nights, last night, tonight's run
// and the check's findings.
#include "report/html_report.h"

#include <cstdio>

#include "data/night_account.h"
#include "report/html_sections.h"
#include "report/record_list_text.h"
#include "report/report_options.h"

namespace grmaint {
namespace {

// The page's whole style: its own colours, a layout that folds to a phone's
// width, and a print that keeps the drawings whole.
constexpr std::string_view pageStyle =
    "body{margin:0 auto;max-width:1100px;padding:0.5em 1em;background:#f6f4ee;color:#1d232a;"
    "font:15px/1.4 sans-serif}"
    "h1{font-size:1.5em;margin:0.3em 0}h2{font-size:1.3em;border-bottom:3px solid #2b7a9e;"
    "margin-top:1.5em}h3{font-size:1.1em;margin:1em 0 0.4em}h4{font-size:1em;margin:0.6em 0 0.2em}"
    "table{border-collapse:collapse;margin:0.3em 0}th,td{border:1px solid #b9b4a6;"
    "padding:0.15em 0.45em;text-align:left;vertical-align:top}th{background:#e4dfd2}"
    ".status-0{background:#cfe8cf}.status-2{background:#f6e7b0}.status-4,.status-1,"
    ".status-3{background:#f2c4bd}"
    "dl{display:grid;grid-template-columns:max-content 1fr;gap:0.1em 1em;margin:0.3em 0}"
    "dt{font-weight:bold}dd{margin:0}"
    ".reef-box{display:flex;flex-wrap:wrap;gap:1em;align-items:flex-start}"
    "figure{margin:0;flex:1 1 420px;max-width:520px}svg{width:100%;height:auto;display:block}"
    ".reef-lists{flex:1 1 280px}ul{margin:0.2em 0;padding-left:1.3em}"
    ".cell{fill:#2b7a9e;stroke:#f6f4ee;stroke-width:1}.cell.holding{fill:#b03a2e}"
    ".holding-mark{fill:#ffffff;font:bold 10px sans-serif}"
    ".hull{fill:#5b3a1a}.amount{fill:#ffffff;font:9px sans-serif}"
    ".player{fill:#ffd23f;stroke:#1d232a;stroke-width:1}"
    ".axis,.date{font:10px sans-serif;fill:#1d232a}.axis-line{stroke:#1d232a;fill:none}"
    ".players-line{fill:none;stroke:#1f4e79;stroke-width:2}"
    ".point{fill:#1f4e79}.point.failed{fill:#b03a2e}.point.undone{fill:#8a8a8a}"
    ".point.refused{fill:#e67e22}"
    ".bar.removed{fill:#c0392b}.bar.released{fill:#27ae60}.bar.erased{fill:#8e44ad}"
    ".mark text{font:bold 10px sans-serif}.mark.rollover text{fill:#1f4e79}"
    ".mark.failure text{fill:#b03a2e}.mark.undo text{fill:#555555}"
    ".mark.refusal text{fill:#e67e22}"
    ".severity-error{color:#9b1c10;font-weight:bold}.severity-warning{color:#7a5a00}"
    ".more,.legend,footer{color:#4b5560;font-size:0.9em}"
    "@media (max-width:600px){body{font-size:14px;padding:0.3em}th,td{padding:0.1em 0.25em}"
    ".history-table{font-size:0.8em}}"
    "@media print{body{background:#ffffff;max-width:none}svg,table{break-inside:avoid}"
    "details{display:block}}";

// YYYY-MM-DD HH:MM:SS.
std::string madeText(const DateTime& when) {
  // A usual date takes 19 characters and the terminator, for example "2024-03-05 07:08:09". The
  // array leaves room for wider numbers, and snprintf cuts what still does not fit instead of
  // writing past the end.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month, when.day,
                when.hour, when.minute, when.second);
  return text;
}

std::string yesNo(bool value) { return value ? "yes" : "no"; }

// A term and what it says, as a line of a definition list.
void fact(Markup& page, std::string_view term, std::string_view value) {
  // Writes the pair only, so the caller must have a dl open around it.
  page.element("dt", term);
  page.element("dd", value);
}

// The records a list of tonight's run names: "N name" each (numbers only
// where the names are left out), and how many more there are.
void namedRecords(Markup& page, std::string_view term, const ShownList<NamedRecord>& list,
                  bool withNames, std::string_view one, std::string_view many) {
  // Like fact, this needs an open dl. The dd is opened by hand because its text is put together in
  // up to three pieces.
  page.element("dt", term);
  page.open("dd");
  if (list.empty()) page.text("none");
  // The items are gathered first so that the comma stands only between two of them. Records 3
  // "Ann" and 7 without a name give "3 Ann, 7", or "3, 7" when withNames is false.
  std::string items;
  for (const NamedRecord& record : list) {
    if (!items.empty()) items += ", ";
    items += std::to_string(record.number);
    if (withNames && !record.name.empty()) items += " " + record.name;
  }
  page.text(items);
  if (list.more() > 0) page.text(" " + moreItems(list.more(), one, many));
  page.close();
}

// A list of last night's names as one fact; on a public page the count only.
void nightNames(Markup& page, std::string_view term, const NamedRecords& names, std::uint64_t count,
                bool withNames) {
  // Without names the vector holds one item, the count as text, so the rest of the function is the
  // same for both cases. A count of 0 then reads "0", while an empty list from namedItems reads
  // "none".
  std::vector<std::string> items =
      withNames ? namedItems(names, count) : std::vector<std::string>{std::to_string(count)};
  std::string value;
  for (const std::string& item : items) value += (value.empty() ? "" : ", ") + item;
  fact(page, term, value.empty() ? "none" : value);
}

// Draws on separate parts of the report: the last run's date, the error log, the history, the
// night's names and the undo state. They are tested one by one, since one can be there without
// another.
void lastNight(Markup& page, const Report& report, const PageOptions& options) {
  page.open("section", {{"class", "last-night"}});
  page.element("h3", "Last night");
  page.open("dl");
  std::string lastRun = report.lastRun ? *report.lastRun : "none (no DATE.GRD)";
  // Three cases: no value adds nothing to the date, true adds ", ended normally" and false adds ",
  // failed". The outer test asks whether the answer is known, the inner one what it is.
  if (report.pastErrors.lastRunNormal) {
    lastRun += *report.pastErrors.lastRunNormal ? ", ended normally" : ", failed";
  }
  fact(page, "Last run", lastRun);
  // back() needs at least one entry. This fact is the last line of the history whatever its
  // outcome, while the facts below come from the night in report.lastNight.
  if (!report.history.entries.empty()) {
    const HistoryEntry& entry = report.history.entries.back();
    const HistoryCounts& counts = entry.counts;
    fact(page, "Last history line",
         entry.date + " " + entry.time + " " + outcomeText(entry) + ": players " +
             countText(counts.playersBefore) + " to " + countText(counts.playersAfter) +
             ", removed " + std::to_string(counts.removed) + ", teams emptied " +
             std::to_string(counts.teamsEmptied) + ", released " + std::to_string(counts.released) +
             ", erased " + std::to_string(counts.erased));
  }
  const LastNightView& night = report.lastNight;
  // The counts and names are shown only for a night that still stands. One taken back gets a
  // single line with both moments, as its removals no longer hold.
  if (night.run && !night.undone) {
    const HistoryCounts& counts = night.run->counts;
    const bool names = !options.publicPage;
    fact(page, "Night of", nightMoment(*night.run));
    nightNames(page, "Players removed", night.names.playersBack, counts.removed, names);
    nightNames(page, "Players let go", night.names.letGo, counts.released, names);
    // The last argument is true whatever the page: a public page hides the names of players, not
    // of teams. The tonight section keeps the same rule.
    nightNames(page, "Teams emptied", night.names.teamsEmptied, counts.teamsEmptied, true);
  } else if (night.undone) {
    // Both entries are read here, so a view with undone set must hold its run as well.
    fact(page, "Night of",
         nightMoment(*night.run) + ", taken back by grmaint --undo on " +
             nightMoment(*night.undone));
  }
  fact(page, "Failures since the last good run",
       std::to_string(report.pastErrors.sinceLastRun.size()));
  fact(page, "Undo", undoSentence(report.undo));
  page.close();
  page.close();
}

// Writes the forecast in the order outcome, failure if there is one, then the effects. The failure
// does not depend on the outcome test below it, so a refused run can still show its reason.
void tonight(Markup& page, const Report& report, const PageOptions& options) {
  const TonightView& tonight = report.tonight;
  page.open("section", {{"class", "tonight"}});
  page.element("h3", "Tonight's run on " + report.date);
  page.open("dl");
  fact(page, "Outcome", outcomeText(tonight.outcome));
  if (const std::optional<TonightFailure>& failure = tonight.failure) {
    fact(page, "Failure", failureSentence(*failure));
    fact(page, "Cause", failure->cause.empty() ? "the game files show none" : failure->cause);
  }
  // A refused run gets no lists of effects, so that the page does not show a row of "none" and
  // "no" for a run that was turned away.
  if (tonight.outcome != TonightView::Outcome::refused) {
    const bool names = !options.publicPage;
    namedRecords(page, "Players removed", tonight.playersRemoved, names, "player", "players");
    namedRecords(page, "Teams emptied", tonight.teamsEmptied, true, "team", "teams");
    namedRecords(page, "Players let go", tonight.playersLetGo, names, "player", "players");
    fact(page, "Messages erased", std::to_string(tonight.messagesErased.count()));
    fact(page, "Season rollover", yesNo(tonight.rollover));
    // The order of the tests matters: a season that is off reads "off" even if a next rollover is
    // set, and "none" is left for a season that is on but has no date.
    fact(page, "Next rollover",
         tonight.seasonOff      ? "off"
         : tonight.nextRollover ? *tonight.nextRollover
                                : "none");
    fact(page, "Game wiped", yesNo(tonight.wiped));
    // Tests whether undoBytes holds a value, not how large it is, so a size of zero still reads as
    // kept. noUndo is used only in the other case, to give the reason.
    fact(page, "Undo data",
         tonight.undoBytes ? "kept: grmaint --undo takes this night back until the next run"
                           : "none: " + tonight.noUndo);
  }
  page.close();
  page.close();
}

void findings(Markup& page, const Report& report) {
  page.open("section", {{"class", "findings"}});
  page.element("h3", "The check (grreport --check)");
  if (report.findings.empty()) {
    page.element("p", "nothing found");
  } else {
    page.open("table");
    page.open("tr");
    for (const char* heading : {"Severity", "File", "Finding"}) page.element("th", heading);
    page.close();
    for (const Finding& finding : report.findings) {
      // The same word is the cell's text and the end of its class name. The style has rules for
      // severity-error and severity-warning, so a severity with another text would appear without
      // colour.
      const std::string severity = severityText(finding.severity);
      page.open("tr", {{"class", "finding"}});
      page.element("td", severity, {{"class", "severity-" + severity}});
      page.element("td", finding.file);
      page.element("td", finding.message);
      page.close();
    }
    page.close();
  }
  page.close();
}

// Writes nothing at all when no entry was left out, so the heading and the closing caution appear
// only where they apply.
void notRead(Markup& page, const Report& report) {
  if (report.leftOut.empty()) return;
  page.element("h4", "Not read");
  page.open("ul");
  std::size_t shown = 0;
  for (const LeftOutEntry& entry : report.leftOut) {
    // The test uses the value before the increment, so exactly listItemsKept items are written.
    // With a limit of 3 and five entries, 0, 1 and 2 are listed, the loop ends at 3, and the line
    // below speaks of 2 more.
    if (shown++ == listItemsKept) break;
    page.element("li", entry.name + " (" + entry.reason + ")");
  }
  page.close();
  if (report.leftOut.size() > listItemsKept) {
    page.element("p", moreItems(report.leftOut.size() - listItemsKept, "file", "files"),
                 {{"class", "more"}});
  }
  page.element("p", "The preview ran without these; a real run may differ.");
}

// Counts from one: index 0 gives "game-1". The summary's links and the sections' ids both come
// from here, so the two must be given the same index for a game.
std::string gameId(std::size_t index) { return "game-" + std::to_string(index + 1); }

void gameSection(Markup& page, const PageGame& game, std::size_t index,
                 const PageOptions& options) {
  page.open("section", {{"class", "game"}, {"id", gameId(index)}});
  page.element("h2", game.directory);
  // Without a report only the failure message follows the heading. The section has to be closed
  // before returning, or the next game would be nested inside this one.
  if (!game.report) {
    page.element("p", game.failure, {{"class", "not-made"}});
    page.close();
    return;
  }
  const Report& report = *game.report;
  page.open("dl", {{"class", "game-facts"}});
  fact(page, "Report for", report.date);
  // total() is the number of records in the whole list, including those a shortened list does not
  // hold, so the figure is right for large games too.
  fact(page, "Players",
       std::to_string(report.playersInUse) + " in use of " +
           std::to_string(report.players.total()) + " records");
  fact(page, "Check", checkStatusText(game.status));
  page.close();
  notRead(page, report);
  reefSection(page, report, options);
  historySection(page, report);
  lastNight(page, report, options);
  tonight(page, report, options);
  findings(page, report);
  page.close();
}

void summary(Markup& page, const std::vector<PageGame>& games) {
  page.open("table", {{"class", "summary"}});
  page.open("tr");
  for (const char* heading : {"Game", "Check", "Tonight", "Players"}) page.element("th", heading);
  page.close();
  for (std::size_t k = 0; k < games.size(); ++k) {
    const PageGame& game = games[k];
    // The status number ends the class name, which picks the row's colour: green for 0, yellow for
    // 2 and red for 1, 3 and 4. A new status needs a rule in pageStyle as well.
    page.open("tr", {{"class", "summary-row status-" + std::to_string(game.status)}});
    page.open("td");
    page.open("a", {{"href", "#" + gameId(k)}});
    page.text(game.directory);
    // close() takes no name and ends the innermost open element: first the link, then its cell.
    page.close();
    page.close();
    page.element("td", checkStatusText(game.status),
                 {{"data-status", std::to_string(game.status)}});
    // A game without a report still gets both cells, left empty, so that its row keeps the four
    // columns of the heading.
    page.element("td", game.report ? outcomeText(game.report->tonight.outcome) : "");
    page.element("td", game.report ? std::to_string(game.report->playersInUse) : "");
    page.close();
  }
  page.close();
}

}  // namespace

// The digits are written into the texts, so a change to one of the check constants must be made
// here too. Other values are printed as they are: 3 gives "3 not a game directory".
std::string checkStatusText(int status) {
  switch (status) {
    case checkNothingFound:
      return "0 nothing found";
    case checkNotMade:
      return "1 could not be checked";
    case checkWarnings:
      return "2 warnings";
    case checkErrors:
      return "4 errors";
    default:
      return std::to_string(status) + " not a game directory";
  }
}

// Builds the page strictly from top to bottom in one Markup. Each open has its close further down,
// and the text is taken only when the html element is closed.
std::string htmlPage(const std::vector<PageGame>& games, const PageOptions& options) {
  Markup page;
  page.raw("<!DOCTYPE html>\n");
  page.open("html", {{"xmlns", "http://www.w3.org/1999/xhtml"}, {"lang", "en"}});
  page.open("head");
  page.empty("meta", {{"charset", "utf-8"}});
  // A policy given in a meta element governs only what comes after it, so it has to stand before
  // the style. It must also keep allowing inline styles, or the page would lose its layout.
  page.empty("meta", {{"http-equiv", "Content-Security-Policy"},
                      {"content", std::string(pageSecurityPolicy)}});
  page.empty("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
  // front() is reached only when there is exactly one game. An empty list is valid and gives the
  // title "Gullwind Reef: 0 games".
  const std::string title = games.size() == 1
                                ? "Gullwind Reef: " + games.front().directory
                                : "Gullwind Reef: " + std::to_string(games.size()) + " games";
  page.element("title", title);
  page.open("style");
  // The style is a constant with nothing from the game in it, so it goes in as it stands. Browsers
  // do not decode character references inside a style element, so escaped text would not work
  // here.
  page.raw(pageStyle);
  page.close();
  page.close();
  page.raw("\n");
  page.open("body");
  page.open("header");
  page.element("h1", title);
  if (options.publicPage) {
    page.element("p",
                 "A public page: player locations, ship amounts and the names of removed "
                 "players are left out.",
                 {{"class", "public"}});
  }
  summary(page, games);
  page.close();
  // Goes through the games in the summary's order with the same index, which makes each link there
  // meet its section here.
  for (std::size_t k = 0; k < games.size(); ++k) gameSection(page, games[k], k, options);
  page.open("footer");
  page.text("Made " +
            (options.madeAt ? madeText(*options.madeAt) : std::string("at an unknown time")) +
            " by " + reportVersionText());
  // Closes the footer, the body and the html element, in that order.
  page.close();
  page.close();
  page.close();
  std::string html = page.take();
  html += '\n';
  return html;
}

}  // namespace grmaint
