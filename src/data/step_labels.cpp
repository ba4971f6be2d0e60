/*
 * Turns step labels and failure codes into words, for the diagnostics line and for reports. One
 * constant table holds the texts of the labels, and the three label lookups share one search over
 * it, differing in the column they return and in what they give for a label without a row. Failure
 * codes go through two separate switches, one with short wordings and one with longer ones.
 * failureDiagnostics joins the short wording, the step's number and its short text with the file
 * and reason that the failure itself carries.
 */
#include "data/step_labels.h"

namespace grmaint {

namespace {

// The texts are string literals, which last as long as the program, so the views that the lookups
// return stay valid wherever a caller keeps them. Rows are filled by position and three columns
// have the same type, so the compiler does not notice two texts that change places.
struct StepText {
  Label label;
  const char* covers;   // a few words, for the diagnostics line
  // Labels may share a meaning: gridFirst and gridSecond both have "drawing a grid position". It
  // therefore does not identify a step; the label does.
  const char* meaning;  // a phrase, for a report
  // Where a step has no one file, as with the banner or the day count, this is an empty text and
  // not a null pointer, because the lookup makes a string_view of it and that needs a real string.
  const char* file;     // the game file the step works on, or ""
};

// Every label a run carries, in order.
constexpr StepText stepTexts[] = {
    {stepLabel::startUp, "start-up", "start-up", ""},
    {stepLabel::banner, "banner", "the banner", ""},
    {stepLabel::lookupTables, "lookup tables", "building the lookup tables", ""},
    {stepLabel::dailyGuard, "lock and daily guard", "the game's lock and the daily guard",
     "GRMAINT.LCK"},
    {stepLabel::guardFallback, "daily guard, DATE.GRD unreadable",
     "the daily guard, after DATE.GRD could not be read", "DATE.GRD"},
    {stepLabel::recordDay, "recording the day, roster, configuration",
     "recording the day, the ship roster and reading the configuration", "DATE.GRD"},
    {stepLabel::configFallback, "configuration unreadable",
     "closing GRMAINT.CFG after it could not be read", "GRMAINT.CFG"},
    {stepLabel::defaultConfig, "default configuration", "writing the default configuration",
     "GRMAINT.CFG"},
    {stepLabel::playerPass, "player pass",
     "the player pass: a player's record and the team that a removed player leaves", "GREEF.GRD"},
    {stepLabel::teamRecord, "team departure, team record",
     "the team departure: writing the team record", "TEAM.GRD"},
    {stepLabel::stateRecord, "player removal, state record",
     "the player pass: blanking a removed player's records", "SAILORS.GRD"},
    {stepLabel::whoRecord, "player removal, who record",
     "the player pass: checking that any player is left", "SAILORS.GRD"},
    {stepLabel::playerRecord, "player record, empty-game wipe",
     "the player pass: wiping the game files", ""},
    {stepLabel::release, "release from holding", "the release of held players", "GREEF.GRD"},
    {stepLabel::messages, "release and message expiry",
     "the release and the expiry of gab messages", "GAB.GRD"},
    {stepLabel::closing, "closing message", "closing: making the written files durable", ""},
    {stepLabel::showText, "console text", "showing a text on the console", ""},
    {stepLabel::showLine, "console line", "showing a line on the console", ""},
    {stepLabel::releaseDraw, "release, new position", "the first draw of a release", "GREEF.GRD"},
    {stepLabel::gridFirst, "season reset, first coordinate", "drawing a grid position", ""},
    {stepLabel::gridSecond, "season reset, second coordinate", "drawing a grid position", ""},
    {stepLabel::tablesState, "loading tables, state record",
     "loading the team and who tables: the state record", "GREEF.GRD"},
    {stepLabel::tablesTeams, "loading tables, team file", "loading the team table", "TEAM.GRD"},
    {stepLabel::tablesWho, "loading tables, who file", "loading the who table", "WHO.GRD"},
    {stepLabel::tablesClose, "loading tables, closing", "loading the tables: the final close", ""},
    {stepLabel::unpackRecord, "unpacking a record", "unpacking a record", ""},
    {stepLabel::packRecord, "packing a record", "packing a record", ""},
    {stepLabel::numberText, "number as text", "a number as text", ""},
    {stepLabel::trimRight, "trimming a text", "trimming a text", ""},
    {stepLabel::trimRightEnd, "trimming a text", "trimming a text", ""},
    {stepLabel::roster, "ship roster", "making the ship roster", "SHIPS.GRD"},
    {stepLabel::rosterFirst, "ship roster, first coordinate", "drawing a ship's first coordinate",
     "SHIPS.GRD"},
    {stepLabel::rosterRow, "ship roster, row", "making a row of the ship roster", "SHIPS.GRD"},
    {stepLabel::rosterWrite, "ship roster, writing SHIPS.GRD", "writing SHIPS.GRD", "SHIPS.GRD"},
    {stepLabel::openState, "state file", "opening GREEF.GRD", "GREEF.GRD"},
    {stepLabel::openTeam, "team file", "opening TEAM.GRD", "TEAM.GRD"},
    {stepLabel::openWho, "who file", "opening WHO.GRD, the who file", "WHO.GRD"},
    {stepLabel::dayCount, "day count", "the day count", ""},
    {stepLabel::dayCountDays, "day count, days", "the day count", ""},
    {stepLabel::openPlayer, "player file", "opening SAILORS.GRD, the player file", "SAILORS.GRD"},
    {stepLabel::openGab, "gab file", "opening GAB.GRD", "GAB.GRD"},
    {stepLabel::teamSlot, "team departure, finding the slot",
     "the team departure: finding the player's slot", "TEAM.GRD"},
    {stepLabel::teamEmptied, "team departure, team emptied",
     "the team departure: looking for another member", "TEAM.GRD"},
    {stepLabel::teamSlotCleared, "team departure, slot cleared",
     "the team departure: clearing the team", "TEAM.GRD"},
    {stepLabel::rolloverCheck, "rollover check", "the rollover check", "GRMAINT.CFG"},
    {stepLabel::resetState, "season reset, state records",
     "the season reset: a player's new location", "GREEF.GRD"},
    {stepLabel::resetWho, "season reset, who records", "the season reset: the state file",
     "GREEF.GRD"},
    {stepLabel::resetTeams, "season reset, team records", "the season reset: the team file",
     "TEAM.GRD"},
    {stepLabel::nextSeason, "season reset, next rollover date",
     "the rollover: moving the schedule on", "GRMAINT.CFG"},
    {stepLabel::rolloverConfig, "season reset, configuration and gab file",
     "the rollover: writing GRMAINT.CFG", "GRMAINT.CFG"},
    {stepLabel::rolloverGab, "season reset, deleting GAB.GRD", "the rollover: deleting GAB.GRD",
     "GAB.GRD"},
    {stepLabel::announcements, "announcements, opening HELLO.TXT", "updating the announcements",
     "HELLO.TXT"},
    {stepLabel::announcementsOpened, "announcements, HELLO.TXT opened",
     "updating the announcements", "HELLO.TXT"},
    {stepLabel::announcementsReadLine, "announcements, reading a line",
     "updating the announcements", "HELLO.TXT"},
    {stepLabel::announcementsKeepLine, "announcements, keeping a line",
     "updating the announcements", "HELLO.TXT"},
    {stepLabel::announcementsRead, "announcements, HELLO.TXT read", "updating the announcements",
     "HELLO.TXT"},
    {stepLabel::announcementsNewLines, "announcements, new lines", "updating the announcements",
     "HELLO.TXT"},
    {stepLabel::announcementsWrite, "announcements, writing HELLO.TXT", "writing HELLO.TXT",
     "HELLO.TXT"},
    {stepLabel::announcementsWritten, "announcements, written", "writing HELLO.TXT", "HELLO.TXT"},
    {stepLabel::announcementLine, "announcements, rollover line",
     "the announcement line of the next rollover", "GRMAINT.CFG"},
    {stepLabel::writeDefaultConfig, "writing the default configuration",
     "writing the default configuration", "GRMAINT.CFG"},
};

// Rows are found by their label and not by their position, so moving a row changes no result. If a
// label stood in two rows, the first would be taken.
const StepText* stepText(Label label) {
  for (const StepText& text : stepTexts) {
    // The loop variable is a reference, so this is the address of the table's own row, still valid
    // after the return; a copy would be gone by then.
    if (text.label == label) return &text;
  }
  // A label without a row is no failure here. It still compiles, and each lookup puts its own text
  // in place of the missing one.
  return nullptr;
}

}  // namespace

// Empty for a label without a row, which failureDiagnostics tests for so as to leave out the
// brackets.
std::string_view stepLabelText(Label label) {
  const StepText* text = stepText(label);
  return text == nullptr ? "" : text->covers;
}

// Unlike the other two lookups this one gives words even for a label without a row, so a sentence
// built around it has no gap.
std::string_view stepMeaning(Label label) {
  const StepText* text = stepText(label);
  return text == nullptr ? "unknown step" : text->meaning;
}

// An empty result has two causes that the caller cannot tell apart: a label without a row, and a
// step whose row names no file.
std::string_view stepFile(Label label) {
  const StepText* text = stepText(label);
  return text == nullptr ? "" : text->file;
}

// Takes the code as a plain number, the form in which RunFailureRecord keeps it. A number that
// matches no case runs past the switch to the text at the end, so a caller need not check it
// first.
std::string_view failureMeaning(int code) {
  // There is no default case, so a compiler that warns of enumerators left out of a switch can
  // point to a newly added code. Such a code needs a case in failureCodeText as well.
  switch (static_cast<FailureCode>(code)) {
    case FailureCode::notFound:
      return "a file that must exist does not";
    case FailureCode::notAFile:
      return "a directory or other non-file stands in the place of a file";
    case FailureCode::permissionDenied:
      return "permission denied, or a read-only file system";
    case FailureCode::diskFull:
      return "disk full, or quota exceeded";
    case FailureCode::ioError:
      return "a read, write or system failure";
    case FailureCode::outOfRange:
      return "a number or index out of range";
    case FailureCode::lockHeld:
      return "another run holds the game";
    case FailureCode::undoStopped:
      return "an undo stopped part-way holds the game";
  }
  return "unknown failure code";
}

// Builds the line from left to right, leaving out each part that is empty. A full disk at the
// openGab step, with file GAB.GRD and reason "no space", gives "error N (disk full) at step M (gab
// file): GAB.GRD: no space", where N and M are the two numbers. For an unknown code and label,
// with no file or reason, "error N at step M" remains.
std::string failureDiagnostics(const RunFailure& failure, Label label) {
  std::string line = "error " + std::to_string(failure.number());
  const std::string_view meaning = failureCodeText(failure.number());
  if (!meaning.empty()) line.append(" (").append(meaning).append(")");
  line += " at step " + std::to_string(labelNumber(label));
  const std::string_view covers = stepLabelText(label);
  if (!covers.empty()) line.append(" (").append(covers).append(")");
  // The file comes from the failure and not from stepFile, so the line names what the failing
  // operation worked on even where the step's row has another file or none.
  if (!failure.file().empty()) line += ": " + failure.file();
  if (!failure.reason().empty()) line += ": " + failure.reason();
  return line;
}

// The short wording, made to stand in brackets after the number. An unknown code gives an empty
// text here, where failureMeaning gives a phrase, because failureDiagnostics drops the brackets
// when there is nothing to put in them.
std::string_view failureCodeText(int code) {
  switch (static_cast<FailureCode>(code)) {
    case FailureCode::notFound:
      return "file not found";
    case FailureCode::notAFile:
      return "not a file";
    case FailureCode::permissionDenied:
      return "permission denied";
    case FailureCode::diskFull:
      return "disk full";
    case FailureCode::ioError:
      return "read, write or system failure";
    case FailureCode::outOfRange:
      return "number or index out of range";
    case FailureCode::lockHeld:
      return "another run holds the game";
    case FailureCode::undoStopped:
      return "an undo stopped part-way";
  }
  return "";
}

}  // namespace grmaint
