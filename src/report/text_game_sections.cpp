// The text sections on the game as it stands: players, teams, held players,
// gab messages and the season.
#include "report/text_layout.h"
#include "report/text_report.h"

namespace grmaint {
namespace {

const char* const damageNote =
    "  damaged: cut short by the end of its file, or holding bytes that are not";
const char* const damageNote2 = "  text (shown as ?)";

// The plural is used for 0 too: "(0 records)", "(1 record)", "(2 records)".
std::string records(std::size_t count) {
  return "(" + std::to_string(count) + (count == 1 ? " record)" : " records)");
}

// Seven columns for numbers up to 999: two blanks, the number set right in three, two blanks. A
// longer number widens the cell and pushes its row to the right.
std::string numberCell(RecordNumber number) {
  return "  " + padLeft(std::to_string(number), 3) + "  ";
}

void players(std::vector<std::string>& lines, const Report& report) {
  lines.push_back("");
  lines.push_back("Players " + records(report.players.size()));
  if (report.players.empty()) {
    lines.push_back(report.hasPlayerFile ? "  none" : "  none (no SAILORS.GRD)");
    return;
  }
  // The heading is made from a number cell so that it lines up with the rows: replace puts " No"
  // over the three number columns that start at offset 2.
  lines.push_back(numberCell(0).replace(2, 3, " No") + padRight("Name", 29) + "  " +
                  padRight("Last active", 11) + " " + padLeft("Days", 4) + "  Status");
  bool damaged = false;
  for (const PlayerLine& player : report.players) {
    std::string status = statusText(player.status);
    if (player.damaged) status += ", damaged";
    damaged = damaged || player.damaged;
    // A free record keeps its name cell, but its date and day count are left blank, as they would
    // tell of no current player.
    const bool free = player.status == PlayerStatus::free;
    lines.push_back(numberCell(player.number) + padRight(printable(player.name), 29) + "  " +
                    padRight(free ? "" : printable(player.lastActive), 11) + " " +
                    padLeft(free ? "" : numberText(player.days), 4) + "  " + status);
  }
  if (damaged) {
    // The rows say just "damaged"; the explanation follows once, below the table, if a row needed
    // it.
    lines.push_back(damageNote);
    lines.push_back(damageNote2);
  }
}

void teams(std::vector<std::string>& lines, const Report& report) {
  lines.push_back("");
  lines.push_back("Teams " + records(report.teams.size()));
  if (report.teams.empty()) {
    lines.push_back("  none");
    return;
  }
  lines.push_back(numberCell(0).replace(2, 3, " No") + padRight("Team", 24) + "  " +
                  padRight("Second text", 12) + "  Members");
  // The width of what stands before the Members column: 2+3+2 for the number cell, 24+2 for the
  // name, 12+2 for the second text, 47 in all. It must change together with the paddings of the
  // heading and the rows.
  const std::string indent(2 + 3 + 2 + 24 + 2 + 12 + 2, ' ');
  for (const TeamLine& team : report.teams) {
    std::vector<std::string> members;
    for (const TeamMember& member : team.members) {
      members.push_back(padLeft(numberText(member.player), 2) + " " +
                        (member.name ? printable(*member.name) : "(no player)"));
    }
    // Keeps members from being empty, which front() below relies on.
    if (members.empty()) members.push_back("(no members)");
    // Added after the members, so a damaged team without any shows both remarks.
    if (team.damaged) members.push_back("(damaged record)");
    lines.push_back(numberCell(team.number) + padRight(printable(team.name), 24) + "  " +
                    padRight(printable(team.secondText), 12) + "  " + members.front());
    // The first member stands on the team's own row, the others below it under the same column.
    for (std::size_t i = 1; i < members.size(); ++i) lines.push_back(indent + members[i]);
  }
}

void held(std::vector<std::string>& lines, const Report& report) {
  lines.push_back("");
  lines.push_back("Held at the holding cell (9,10)");
  if (report.held.empty()) {
    lines.push_back("  none");
    return;
  }
  lines.push_back(numberCell(0).replace(2, 3, " No") + padRight("Name", 29) + "  " +
                  padRight("Held since", 11) + "  Let go on");
  for (const HeldLine& line : report.held) {
    // An empty letGoOn means that no day of release was found, which is shown as "never".
    lines.push_back(numberCell(line.number) + padRight(printable(line.name), 29) + "  " +
                    padRight(printable(line.heldSince), 11) + "  " +
                    (line.letGoOn ? calendarText(*line.letGoOn) : "never"));
  }
}

void gab(std::vector<std::string>& lines, const Report& report) {
  const GabSummary& gab = report.gab;
  lines.push_back("");
  lines.push_back("Gab messages");
  lines.push_back(padRight("  Records", labelWidth) + std::to_string(gab.records));
  lines.push_back(padRight("  In use", labelWidth) + std::to_string(gab.inUse));
  lines.push_back(padRight("  Erased by date", labelWidth) + std::to_string(gab.dueForErasure) +
                  " (in use and more than 14 days old)");
}

// The configured date is added when it differs from the one used. seasonView sets the day to 01,
// so a configured day 15 shows the first of that month with the configured date in brackets.
std::string rolloverText(const SeasonView& season) {
  std::string text = printable(season.rolloverDate);
  if (season.configuredDate != season.rolloverDate) {
    text += " (configured " + printable(season.configuredDate) + ")";
  }
  // Must come before the test of daysToGo: seasonView returns early for an overdue date and leaves
  // daysToGo empty, which would read as "not a date".
  if (season.overdue) return text + ", overdue: the season rolls over tonight";
  // No day count for a date that is not overdue means that a date could not be parsed.
  if (!season.daysToGo) return text + ", not a date";
  if (*season.daysToGo == 0) return text + ", today: the season rolls over tonight";
  return text + ", " + std::to_string(*season.daysToGo) +
         (*season.daysToGo == 1 ? " day" : " days") + " to go";
}

void season(std::vector<std::string>& lines, const Report& report) {
  const SeasonView& season = report.season;
  lines.push_back("");
  lines.push_back("Season");
  std::vector<std::string> text;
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
      // The configured text is shown as well whenever it is not exactly what numberText writes for
      // the length, so a different spelling of the same number shows too.
      if (season.lengthText != numberText(season.lengthDays)) {
        length += " (configured " + printable(season.lengthText) + ")";
      }
      text = wrapWords("  Season length", length, labelWidth);
      // An unscheduled season has no dates, so rolloverText is not asked about it.
      const std::string rollover = season.state == SeasonView::State::unscheduled
                                       ? "none yet: tonight's run schedules the first"
                                       : rolloverText(season);
      // Wrapped apart from the length and then joined to it, so that each label starts its own
      // line.
      for (std::string& line : wrapWords("  Rollover date", rollover, labelWidth)) {
        text.push_back(std::move(line));
      }
      break;
    }
  }
  for (std::string& line : text) lines.push_back(std::move(line));
}

}  // namespace

// Fixes the order of the sections on paper. Each one starts with its own empty line, so none is
// needed between the calls.
void appendGameSections(std::vector<std::string>& lines, const Report& report) {
  players(lines, report);
  teams(lines, report);
  held(lines, report);
  gab(lines, report);
  season(lines, report);
}

}  // namespace grmaint
