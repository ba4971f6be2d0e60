// The report as text for a terminal: the sections on the game as it stands,
// the grid, the past errors and tonight's run, laid out by text_layout.
#include "report/text_report.h"

#include <algorithm>

#include "data/night_account.h"
#include "data/step_labels.h"
#include "players/day_count.h"
#include "report/night_warnings.h"
#include "report/record_list_text.h"
#include "report/report_options.h"
#include "report/text_layout.h"
#include "run/run_sequence.h"

namespace grmaint {
namespace {

// A long directory keeps its end, where the game's own name is.
std::string shownDirectory(const std::string& directory) {
  // The text is made printable before it is measured, so the cut is taken on what is shown. With
  // widths 80 and 21 the room is 59 characters: a longer path becomes "..." and its last 56.
  const std::string shown = printable(directory);
  const std::size_t room = reportWidth - labelWidth;
  if (shown.size() <= room) return shown;
  return "..." + shown.substr(shown.size() - (room - 3));
}

// "number name" for a player or team that a list names, the name printable.
std::string namedItem(const NamedRecord& record) {
  std::string item = std::to_string(record.number);
  // A record without a name shows its number alone, with no blank left behind it.
  if (!record.name.empty()) item += " " + printable(record.name);
  return item;
}

// Under a list, how many of its items are not shown: "... and 99,900 more
// players" (on a line of its own, the count may group its thousands).
template <typename Item>
std::string moreText(const ShownList<Item>& list, std::string_view one, std::string_view many) {
  const std::size_t more = list.more();
  return "... and " + groupedNumber(static_cast<RecordNumber>(more)) + " more " +
         std::string(more == 1 ? one : many);
}

// The items of a list of players or teams, wrapped after `label`, and the
// count of those not shown on a line below them.
void namedList(ReportText& lines, std::string_view label, const ShownList<NamedRecord>& list,
               std::string_view one, std::string_view many) {
  std::vector<std::string> items;
  for (const NamedRecord& record : list) items.push_back(namedItem(record));
  // An empty list still needs an item, because the label would otherwise stand with nothing after
  // it.
  if (items.empty()) items.emplace_back("none");
  for (std::string& line : wrapList(label, items, labelWidth)) lines.add(line);
  if (list.more() > 0) words(lines, "", moreText(list, one, many));
}

// The sections on the game as it stands: players, teams, held players, gab
// messages and the season.

const char* const damageNote =
    "  damaged: cut short by the end of its file, or holding bytes that are not";
const char* const damageNote2 = "  text (shown as ?)";
// The day count gives every date before last month farBackDays, so a 31
// may stand for any absence that long ago; said only when a 31 is shown.
const char* const farBackNote =
    "  Days as the maintenance counts them: every date before last month counts";
const char* const farBackNote2 = "  31 days, however long ago it is";

std::string records(std::size_t count) {
  return "(" + std::to_string(count) + (count == 1 ? " record)" : " records)");
}

// Seven characters for a number of up to three digits; a longer one widens the cell and pushes the
// rest of its row. The table headings take the cell of number 0 and put " No" over its three
// middle characters, so a change of these widths also has to change the replace(2, 3, ...) calls.
std::string numberCell(RecordNumber number) {
  return "  " + padLeft(std::to_string(number), 3) + "  ";
}

void players(ReportText& lines, const Report& report) {
  lines.add("");
  lines.add("Players " + records(report.players.total()));
  if (report.players.empty()) {
    // A missing file and a file without records both give an empty list; playerFile tells them
    // apart.
    lines.add(report.playerFile ? "  none" : "  none (no SAILORS.GRD)");
    return;
  }
  // Heading and rows repeat the same widths: 7 + 29 + 2 + 11 + 1 + 4 + 2 = 56 characters before
  // the status, which leaves it 24 of the 80. A width changed here has to be changed in the row
  // below too.
  lines.add(numberCell(0).replace(2, 3, " No") + padRight("Name", 29) + "  " +
            padRight("Last active", 11) + " " + padLeft("Days", 4) + "  Status");
  // Both flags are gathered while the rows are written and decide which notes follow the table.
  // They speak for the rows shown, not for the players that only the "more" line counts.
  bool damaged = false;
  bool farBack = false;
  for (const PlayerLine& player : report.players) {
    std::string status = statusText(player.status);
    if (player.damaged) status += ", damaged";
    damaged = damaged || player.damaged;
    const bool free = player.status == PlayerStatus::free;
    // A free record shows neither date nor days, so its day count must not call up the note on 31
    // days.
    farBack = farBack || (!free && player.days == farBackDays);
    lines.add(numberCell(player.number) + padRight(printable(player.name), 29) + "  " +
              padRight(free ? "" : printable(player.lastActive), 11) + " " +
              padLeft(free ? "" : numberText(player.days), 4) + "  " + status);
  }
  if (report.players.more() > 0) lines.add("  " + moreText(report.players, "player", "players"));
  if (farBack) {
    lines.add(farBackNote);
    lines.add(farBackNote2);
  }
  if (damaged) {
    lines.add(damageNote);
    lines.add(damageNote2);
  }
}

void teams(ReportText& lines, const Report& report) {
  lines.add("");
  lines.add("Teams " + records(report.teams.total()));
  if (report.teams.empty()) {
    lines.add("  none");
    return;
  }
  lines.add(numberCell(0).replace(2, 3, " No") + padRight("Team", 24) + "  " +
            padRight("Second text", 12) + "  Members");
  // The sum of the columns before the members, 47 characters, so the second and later members
  // stand under the first. It follows the widths in the heading and in the row below.
  const std::string indent(2 + 3 + 2 + 24 + 2 + 12 + 2, ' ');
  for (const TeamLine& team : report.teams) {
    std::vector<std::string> members;
    for (const TeamMember& member : team.members) {
      // A member number can stand without a player behind it; the number is still shown, since it
      // is what the team record holds.
      members.push_back(padLeft(numberText(member.player), 2) + " " +
                        (member.name ? printable(*member.name) : "(no player)"));
    }
    // The row below takes members.front(), so the list must hold at least one entry by then. The
    // damage mark comes after this check: a damaged team without members shows "(no members)" on
    // its row and the mark on the next line.
    if (members.empty()) members.push_back("(no members)");
    if (team.damaged) members.push_back("(damaged record)");
    lines.add(numberCell(team.number) + padRight(printable(team.name), 24) + "  " +
              padRight(printable(team.secondText), 12) + "  " + members.front());
    for (std::size_t i = 1; i < members.size(); ++i) lines.add(indent + members[i]);
  }
  if (report.teams.more() > 0) lines.add("  " + moreText(report.teams, "team", "teams"));
}

void held(ReportText& lines, const Report& report) {
  lines.add("");
  lines.add("Held at the holding cell (9,10)");
  if (report.held.empty()) {
    lines.add("  none");
    return;
  }
  lines.add(numberCell(0).replace(2, 3, " No") + padRight("Name", 29) + "  " +
            padRight("Held since", 11) + "  Let go on");
  // A held player whose line carries no day for the release is shown as "never" in the last
  // column.
  for (const HeldLine& line : report.held) {
    lines.add(numberCell(line.number) + padRight(printable(line.name), 29) + "  " +
              padRight(printable(line.heldSince), 11) + "  " +
              (line.letGoOn ? calendarText(*line.letGoOn) : "never"));
  }
  if (report.held.more() > 0) {
    lines.add("  " + moreText(report.held, "held player", "held players"));
  }
}

void gab(ReportText& lines, const Report& report) {
  const GabSummary& gab = report.gab;
  lines.add("");
  lines.add("Gab messages");
  lines.add(padRight("  Records", labelWidth) + std::to_string(gab.records));
  lines.add(padRight("  In use", labelWidth) + std::to_string(gab.inUse));
  // The age limit in the text is taken from messageLifetime, so the sentence follows the constant.
  lines.add(padRight("  Erased by date", labelWidth) + std::to_string(gab.erasedByDate) +
            " (in use and more than " + std::to_string(static_cast<int>(messageLifetime)) +
            " days old)");
}

std::string rolloverText(const SeasonView& season) {
  // The date shown first is the one the rollover check uses, with its day set to 01; the
  // configured text follows in brackets when the two differ.
  std::string text = printable(season.rolloverDate);
  if (season.configuredDate != season.rolloverDate) {
    text += " (configured " + printable(season.configuredDate) + ")";
  }
  // This test has to come first: seasonView returns before it sets daysToGo when the rollover is
  // overdue, and the next line would then call a good date "not a date".
  if (season.overdue) return text + ", overdue: the season rolls over tonight";
  if (!season.daysToGo) return text + ", not a date";
  // Zero has a sentence of its own because the rollover then falls on the report's own day. Above
  // that, 1 gives "1 day to go" and 5 gives "5 days to go".
  if (*season.daysToGo == 0) return text + ", today: the season rolls over tonight";
  return text + ", " + std::to_string(*season.daysToGo) +
         (*season.daysToGo == 1 ? " day" : " days") + " to go";
}

void season(ReportText& lines, const Report& report) {
  const SeasonView& season = report.season;
  lines.add("");
  lines.add("Season");
  std::vector<std::string> text;
  // Each state fills `text`, which is written once after the switch. Only the last two states have
  // a season length to show; a missing schedule and a season switched off each get one sentence.
  switch (season.state) {
    case SeasonView::State::missing:
      text =
          wrapWords("  Schedule", "no GRMAINT.CFG: tonight's run writes the default", labelWidth);
      break;
    case SeasonView::State::off:
      text = wrapWords("  Rollover", "off (GRMAINT.CFG line 1 is " + season.lengthText + ")",
                       labelWidth);
      break;
    case SeasonView::State::unscheduled:
    case SeasonView::State::scheduled: {
      std::string length = numberText(season.lengthDays) + " days";
      // The number is what the schedule's text was read as. If the text is "030" and reads as 30,
      // the line says "30 days (configured 030)"; if both are spelled alike, the brackets are left
      // out.
      if (season.lengthText != numberText(season.lengthDays)) {
        length += " (configured " + printable(season.lengthText) + ")";
      }
      text = wrapWords("  Season length", length, labelWidth);
      const std::string rollover = season.state == SeasonView::State::unscheduled
                                       ? "none yet: tonight's run schedules the first"
                                       : rolloverText(season);
      // The rollover is wrapped apart from the length, so it gets its own label, and its lines are
      // put after those already in `text`.
      for (std::string& line : wrapWords("  Rollover date", rollover, labelWidth)) {
        text.push_back(std::move(line));
      }
      break;
    }
  }
  for (std::string& line : text) lines.add(line);
}

void appendGameSections(ReportText& lines, const Report& report) {
  players(lines, report);
  teams(lines, report);
  held(lines, report);
  gab(lines, report);
  season(lines, report);
}

// The map of the grid, with the ship roster and the players off it.

// Up to two characters: 'H' for the holding cell, 'S' for a ship, then the
// number of players (+ for ten or more); '.' for an empty cell.
std::string cellText(const GridMap& map, int first, int second) {
  // The coordinates, which run from 1, index the map's arrays directly, with no shift to 0.
  // Examples: a ship with three players gives "S3", the holding cell with twelve gives "H+", four
  // players alone give "4".
  const auto f = static_cast<std::size_t>(first);
  const auto s = static_cast<std::size_t>(second);
  std::string text;
  // The holding cell is tested before the ships, so a ship standing there does not show on the
  // map; the list of ships below the map still names its place.
  if (first == holdingCell.first && second == holdingCell.second) {
    text = "H";
  } else if (map.ships[f][s]) {
    text = "S";
  }
  const int players = map.playerCounts[f][s];
  // One character has to do for the count: a cell text of at most two keeps a blank between
  // neighbours in the three-character columns.
  if (players > 9)
    text += "+";
  else if (players > 0)
    text += std::to_string(players);
  return text.empty() ? "." : text;
}

void appendGrid(ReportText& lines, const Report& report) {
  const GridMap& map = report.map;
  lines.add("");
  lines.add("Grid (first coordinate across, second down)");
  // Six blanks match the row labels below, five characters for the number and one blank, so each
  // heading stands over its column.
  std::string header = "      ";
  for (int first = 1; first <= gridSize; ++first) header += padLeft(std::to_string(first), 3);
  lines.add(header);
  for (int second = 1; second <= gridSize; ++second) {
    std::string row = padLeft(std::to_string(second), 5) + " ";
    // The inner loop runs over the first coordinate, which puts it across the page; cell (9,10) is
    // therefore in the ninth column of the tenth row.
    for (int first = 1; first <= gridSize; ++first) row += padLeft(cellText(map, first, second), 3);
    lines.add(row);
  }
  lines.add("  S ship, H holding cell (9,10), a digit: players in the cell (+: ten or");
  lines.add("  more), . nothing");

  const ShipRoster& roster = report.ships;
  std::vector<std::string> ships;
  for (const ShipLine& ship : roster.rows) {
    ships.push_back("(" + numberText(ship.first) + "," + numberText(ship.second) + ") " +
                    numberText(ship.amount));
  }
  // The count of further lines goes in as an item of the list. It also keeps the list from being
  // empty, so "none" below means that there is neither a row to show nor a further line.
  if (roster.moreLines > 0) ships.push_back("and " + std::to_string(roster.moreLines) + " more");
  if (!roster.file)
    ships = {"none (no SHIPS.GRD)"};
  else if (ships.empty())
    ships = {"none"};
  for (std::string& line : wrapList("  Ships", ships, labelWidth)) lines.add(line);
  // Lines that could not be read as a ship are told under the list with an empty label, so they
  // read as part of the entry on ships.
  if (roster.damagedLines > 0) {
    const std::string count = std::to_string(roster.damagedLines);
    for (std::string& line : wrapWords("",
                                       count + (roster.damagedLines == 1 ? " line" : " lines") +
                                           " of SHIPS.GRD not of the form first,second,amount",
                                       labelWidth)) {
      lines.add(line);
    }
  }
  // Players off the grid have no cell on the map. The line is left out when there are none, unlike
  // the lists of tonight's run, which then say "none".
  if (!map.offGrid.empty()) namedList(lines, "  Off the grid", map.offGrid, "player", "players");
}

// What went wrong before and what tonight's run would do.

void list(ReportText& lines, std::string_view label, std::vector<std::string> items) {
  // The items come in by value, so the function can add to them and change them without touching
  // the report. Each is made printable here, and callers need not do it.
  if (items.empty()) items.push_back("none");
  for (std::string& item : items) item = printable(item);
  for (std::string& line : wrapList(label, items, labelWidth)) lines.add(line);
}

// Whether the error log holds a failure of a run of the report's day that
// no run followed.
bool failedToday(const Report& report) {
  const std::vector<ErrorRecord>& since = report.pastErrors.sinceLastRun;
  return std::any_of(since.begin(), since.end(),
                     [&](const ErrorRecord& record) { return record.date == report.date; });
}

void outcome(ReportText& lines, const Report& report) {
  const TonightView& tonight = report.tonight;
  switch (tonight.outcome) {
    case TonightView::Outcome::done:
      // Each outcome writes its own lines under one label. The wiped case has its own sentence,
      // because a wipe also ends with the status of a run that is done.
      words(lines, "  Outcome", "done: \"Files Updated for " + report.date + "\"");
      break;
    case TonightView::Outcome::wiped:
      words(lines, "  Outcome", "no player is left: every *.GRD file is deleted");
      break;
    case TonightView::Outcome::refused:
      words(lines, "  Outcome",
            "refused: grmaint has already run on " + report.date + " (DATE.GRD); nothing changes");
      // A refusal says nothing of how the earlier run went. If that run failed today, the operator
      // is also told what to do next, and the advice depends on whether the undo data is ready.
      if (failedToday(report)) {
        // What grmaint said under the failure, for the operator who reads
        // this rather than the mail.
        words(lines, "  Next step",
              nextStep(report.directoryPath, true, report.undo.status == "ready"));
      }
      break;
    case TonightView::Outcome::failed:
      // The failed preview leaves in errorLog the lines it added to GRMAINT.ERR, without the rows
      // of asterisks. An empty list is therefore read as a log that could not be written.
      words(lines, "  Outcome",
            tonight.errorLog.empty()
                ? "fails through the error trap; GRMAINT.ERR cannot be written and gets nothing"
                : "fails through the error trap; GRMAINT.ERR gets:");
      for (const std::string& line : tonight.errorLog) words(lines, "", printable(line));
      // A failed run need not have left a record of its failure; then the log lines stand alone,
      // without the sentences on failure and cause.
      if (const std::optional<TonightFailure>& failure = tonight.failure) {
        words(lines, "  Failure", failureSentence(*failure));
        words(lines, "  Cause",
              failure->cause.empty() ? "the game files show none" : printable(failure->cause));
      }
      break;
  }
}

void appendPastErrors(ReportText& lines, const Report& report) {
  const ErrorLogView& log = report.pastErrors;
  lines.add("");
  lines.add("Past errors (GRMAINT.ERR, the last " + std::to_string(errorRecordsShown) + ")");
  // Without records the section ends here, so the count since the last run is not written either.
  if (log.records.empty()) {
    words(lines, "  Records", log.file ? "none" : "none (no GRMAINT.ERR)");
    return;
  }
  // The date serves as the label, and the rest is one wrapped sentence: time, error number and
  // line label, then what that error means and which step the label belongs to.
  for (const ErrorRecord& record : log.records) {
    words(lines, "  " + printable(record.date),
          record.time + " Error " + std::to_string(record.code) + " in line " +
              std::to_string(record.label) + ": " + std::string(failureMeaning(record.code)) +
              "; " + std::string(stepMeaning(labelFromNumber(record.label))));
  }
  // This counts the whole of sinceLastRun, a list apart from the records shown above, so the two
  // numbers need not agree.
  words(lines, "  Since last run",
        std::to_string(log.sinceLastRun.size()) +
            (log.sinceLastRun.size() == 1 ? " record" : " records"));
}

// The history as a table of 80 columns; numbers too long for their column
// push the rest of their line to the right.
void appendHistory(ReportText& lines, const Report& report) {
  const HistoryView& history = report.history;
  lines.add("");
  lines.add("History (GRMAINT.LOG, the last " + std::to_string(historyLinesShown) +
            "): Rem removed, Emp teams emptied, Rel let go");
  // A history that cannot be read is not the same as an empty one: the reason is given and the
  // table is left out.
  if (!history.unreadable.empty()) {
    words(lines, "  Lines", "cannot be read: " + printable(history.unreadable));
    return;
  }
  if (!history.entries.empty()) {
    lines.add("  Date       Time     Outcome       Players Rem Emp Rel Erased Reset Wiped Undo");
  }
  for (const HistoryEntry& entry : history.entries) {
    const HistoryCounts& counts = entry.counts;
    // The widths and the blanks between them come to 79 characters, the same as the heading. A
    // pair such as 120->118 takes eight characters instead of seven and moves the rest of the row
    // by one, which just fits; anything wider is cut at the end by ReportText.
    lines.add("  " + padRight(entry.date, 10) + " " + padRight(entry.time, 8) + " " +
              padRight(outcomeText(entry), 13) + " " +
              padLeft(countText(counts.playersBefore) + "->" + countText(counts.playersAfter), 7) +
              " " + padLeft(std::to_string(counts.removed), 3) + " " +
              padLeft(std::to_string(counts.teamsEmptied), 3) + " " +
              padLeft(std::to_string(counts.released), 3) + " " +
              padLeft(std::to_string(counts.erased), 6) + " " +
              padRight(counts.reset ? "yes" : "no", 5) + " " +
              padRight(counts.wiped ? "yes" : "no", 5) + " " + (entry.undoKept ? "kept" : "none"));
  }
  // "none" is said only when there are neither entries nor unreadable lines. A log holding nothing
  // but lines of another form gets the count below instead.
  if (history.entries.empty() && history.unparsed == 0) words(lines, "  Lines", "none");
  if (history.unparsed > 0)
    words(lines, "  Not shown",
          std::to_string(history.unparsed) +
              (history.unparsed == 1 ? " line that is" : " lines that are") + " no history line");
}

std::string playersText(std::uint64_t count) {
  return countText(count) + (count == 1 ? " player" : " players");
}

// What the history and the undo data tell of the last night.
void appendLastNight(ReportText& lines, const Report& report) {
  const LastNightView& night = report.lastNight;
  lines.add("");
  lines.add("Last night (GRMAINT.LOG, and the undo data for the names)");
  // Without a night in the history there is nothing for the other lines to describe, and night.run
  // is read without a further check from here on.
  if (!night.run) {
    words(lines, "  When", "not known: GRMAINT.LOG holds no night");
    return;
  }
  const HistoryEntry& run = *night.run;
  const HistoryCounts& counts = run.counts;
  words(lines, "  When", nightMoment(run));
  // Failure is tested before the wipe, so a night that carries both is told as failed; "done"
  // stays when neither applies.
  std::string outcome = "done";
  if (run.outcome == HistoryEntry::Outcome::failed)
    outcome = "failed with Error " + std::to_string(run.failureCode) + " in line " +
              std::to_string(run.failureLabel) + " (see Past errors)";
  else if (counts.wiped)
    outcome = "wiped the game";
  words(lines, "  Outcome", outcome);
  words(lines, "  Players",
        countText(counts.playersBefore) + " before, " + countText(counts.playersAfter) + " after");
  // The names and the number come from two sources, the undo data and the history's counts, so
  // both are handed over for each of the three lists.
  list(lines, "  Players removed", namedItems(night.names.playersBack, counts.removed));
  list(lines, "  Players let go", namedItems(night.names.letGo, counts.released));
  list(lines, "  Teams emptied", namedItems(night.names.teamsEmptied, counts.teamsEmptied));
  std::string undo;
  // A night already taken back is told first, whatever the state of the undo data. Only when it
  // was not taken back and is not ready does the reason from report.undo follow.
  if (night.undone)
    undo = "taken back by grmaint --undo on " + nightMoment(*night.undone);
  else if (night.undoReady)
    undo = "grmaint --undo takes it back";
  else
    undo = "grmaint --undo cannot take it back: " + undoSentence(report.undo);
  words(lines, "  Undo", printable(undo));
}

void appendTonight(ReportText& lines, const Report& report) {
  const TonightView& tonight = report.tonight;
  lines.add("");
  lines.add("Tonight's run on " + report.date);
  outcome(lines, report);
  // A refused run changes nothing, so no list follows. The undo lines further down also rely on
  // this return: the preview does not describe the undo data of a refused run, which would leave
  // "none: " without a reason.
  if (tonight.outcome == TonightView::Outcome::refused) return;

  namedList(lines, "  Players removed", tonight.playersRemoved, "player", "players");
  namedList(lines, "  Teams emptied", tonight.teamsEmptied, "team", "teams");
  namedList(lines, "  Players let go", tonight.playersLetGo, "player", "players");
  // Only a rollover moves state records to new locations. Held players it moved are listed apart
  // from those let go, because they left the holding cell by the reset and not by a release.
  if (tonight.rollover) {
    words(lines, "  Moved by reset",
          std::to_string(tonight.movedByReset) +
              (tonight.movedByReset == 1 ? " state record" : " state records") +
              " to a new location");
    namedList(lines, "  Held, now moved", tonight.heldMovedByReset, "player", "players");
  }
  list(lines, "  Messages erased", recordListItems(tonight.messagesErased));
  // Messages erased for their age and messages that went with the deleted GAB.GRD are counted
  // apart. The second line appears only when a rollover or a wipe removed the file with messages
  // in use.
  if (tonight.messagesDeletedWithGab > 0)
    words(lines, "  Messages deleted",
          std::to_string(tonight.messagesDeletedWithGab) +
              (tonight.messagesDeletedWithGab == 1 ? " message" : " messages") +
              " in use, with GAB.GRD");
  words(lines, "  Season rollover", tonight.rollover ? "yes: a new season starts" : "no");
  std::string next = "none";
  // The season switched off is tested before the date. Both come from the schedule as it stands
  // after the previewed run, so a rollover tonight already shows the date that follows it; "none"
  // stays when the schedule gives neither.
  if (tonight.seasonOff)
    next = "off";
  else if (tonight.nextRollover)
    next = printable(*tonight.nextRollover);
  words(lines, "  Next rollover", next);
  words(lines, "  Game wiped", tonight.wiped ? "yes" : "no");
  list(lines, "  Files written", tonight.filesWritten);
  list(lines, "  Files deleted", tonight.filesDeleted);
  // No byte count means that the run kept no undo data, and noUndo then holds the reason. The
  // count itself is not shown, only tested.
  if (!tonight.undoBytes) {
    words(lines, "  Undo data", "none: " + printable(tonight.noUndo));
    return;
  }
  std::string undo = "GRMAINT.UND";
  // The deleted files that the run moves aside are mentioned only when there are some; they belong
  // to the undo data as much as the journal does.
  if (tonight.undoMoved > 0) undo += ", and the deleted files moved beside it (GRMAINT.UND.N)";
  words(lines, "  Undo data", undo + "; grmaint --undo takes this night back until the next run");
}

}  // namespace

// Writes the heading lines first and then the sections in a fixed order, with tonight's run last.
// Most of the work here goes into the sentence on the last run, which is built from DATE.GRD and
// the error log and then replaced if the history knows more.
std::string textReport(const Report& report) {
  // Most of a long report is its player table.
  ReportText lines(report.players.items().size() + 200);
  lines.add("Gullwind Reef report for " + report.date + " (" + reportVersionText() + ")");
  lines.add(padRight("  Directory", labelWidth) + shownDirectory(report.directory));
  std::string lastRun = report.lastRun ? printable(*report.lastRun) : "none (no DATE.GRD)";
  const std::optional<long> gap = daysSinceLastRun(report);
  // A gap of one day is the normal nightly rhythm and gets ", ended normally". From two days on,
  // the gap matters more than the good end: a last run on the 3rd and a report on the 5th give "no
  // run since", with "2 days before this report".
  if (report.pastErrors.lastRunNormal == true && gap && *gap >= 2) {
    lastRun = "no run since " + lastRun + ", " + std::to_string(*gap) + " days before this report";
  } else if (report.pastErrors.lastRunNormal) {
    lastRun += *report.pastErrors.lastRunNormal ? ", ended normally" : ", failed (see Past errors)";
  }
  const LastNightView& night = report.lastNight;
  // This case and the next replace the whole sentence built above. A night that was undone is kept
  // out of both, since the game no longer stands as that night left it.
  if (night.run && !night.undone && night.run->counts.wiped) {
    // After a wipe DATE.GRD is gone with the rest: the history tells the night.
    lastRun = "last night (" + nightMoment(*night.run) +
              ") wiped the game: " + playersText(night.run->counts.removed) + " removed" +
              (night.daysWithoutRun
                   ? " after " + std::to_string(*night.daysWithoutRun) + " days without a run"
                   : "") +
              (night.undoReady ? "; grmaint --undo takes it back"
                               : "; grmaint --undo cannot take it back");
  } else if (night.run && !night.undone && night.run->outcome == HistoryEntry::Outcome::failed &&
             (!report.lastRun || *report.lastRun != night.run->date)) {
    // The failure is the history's night's, not the day DATE.GRD holds.
    lastRun = (report.lastRun ? printable(*report.lastRun) : std::string("none (no DATE.GRD)")) +
              "; the night of " + nightMoment(*night.run) + " failed (see Past errors)";
  }
  words(lines, "  Last run", lastRun);
  words(lines, "  Undo", printable(undoSentence(report.undo)));
  // Entries that could not be read are named with their reasons, followed by a warning, because
  // the preview below worked on a copy without them.
  if (!report.leftOut.empty()) {
    std::vector<std::string> items;
    for (const LeftOutEntry& entry : report.leftOut) {
      items.push_back(printable(entry.name) + " (" + entry.reason + ")");
    }
    for (std::string& line : wrapList("  Not read", items, labelWidth)) lines.add(line);
    words(lines, "", "The preview ran without these; a real run may differ.");
  }
  appendGameSections(lines, report);
  appendGrid(lines, report);
  appendPastErrors(lines, report);
  appendHistory(lines, report);
  appendLastNight(lines, report);
  appendTonight(lines, report);
  return lines.take();
}

std::string tonightText(const Report& report) {
  // Shares the section with the full report, so a dry run and a report on the same data describe
  // tonight's run in the same words.
  ReportText lines;
  appendTonight(lines, report);
  std::string text = lines.take();
  // The section's separating empty line is not needed on its own.
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  return text;
}

}  // namespace grmaint
