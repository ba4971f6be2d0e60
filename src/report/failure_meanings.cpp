/*
 * Turns the numbers of an error record into phrases for the report: the failure code through a
 * switch, the step label through a fixed table. The two functions for labels share one lookup, so
 * a step's phrase and its file always come from the same row. A number that is not known gives a
 * fallback text or an empty one, never an error, so numbers read from a damaged log can be passed
 * in as they are.
 */
#include "report/failure_meanings.h"

namespace grmaint {
namespace {

// One row of the table. An empty `file` means that the step names no single file; it must not be
// null, because stepFile makes a std::string of it.
struct StepText {
  int label;
  const char* meaning;
  const char* file;
};

// Every label a run carries, in order.
constexpr StepText stepTexts[] = {
    {0, "start-up", ""},
    {2, "the banner", ""},
    {3, "building the lookup tables", ""},
    {4, "the game's lock and the daily guard", "GRMAINT.LCK"},
    {5, "the daily guard, after DATE.GRD could not be read", "DATE.GRD"},
    {6, "recording the day, the ship roster and reading the configuration", "DATE.GRD"},
    {7, "closing GRMAINT.CFG after it could not be read", "GRMAINT.CFG"},
    {8, "writing the default configuration", "GRMAINT.CFG"},
    {10, "the player pass: a player's record and the team that a removed player leaves",
     "GREEF.GRD"},
    {12, "the team departure: writing the team record", "TEAM.GRD"},
    {14, "the player pass: blanking a removed player's records", "SAILORS.GRD"},
    {15, "the player pass: checking that any player is left", "SAILORS.GRD"},
    {16, "the player pass: wiping the game files", ""},
    {17, "the release of held players", "GREEF.GRD"},
    {19, "the release and the expiry of gab messages", "GAB.GRD"},
    {30, "closing: making the written files durable", ""},
    {600, "showing a text on the console", ""},
    {631, "showing a line on the console", ""},
    {930, "the first draw of a release", "GREEF.GRD"},
    {950, "drawing a grid position", ""},
    {951, "drawing a grid position", ""},
    {1000, "loading the team and who tables: the state record", "GREEF.GRD"},
    {1002, "loading the team table", "TEAM.GRD"},
    {1007, "loading the who table", "WHO.GRD"},
    {1020, "loading the tables: the final close", ""},
    {1060, "unpacking a record", ""},
    {1070, "packing a record", ""},
    {1080, "a number as text", ""},
    {1090, "trimming a text", ""},
    {1095, "trimming a text", ""},
    {1120, "making the ship roster", "SHIPS.GRD"},
    {1125, "drawing a ship's first coordinate", "SHIPS.GRD"},
    {1126, "making a row of the ship roster", "SHIPS.GRD"},
    {1130, "writing SHIPS.GRD", "SHIPS.GRD"},
    {1270, "opening GREEF.GRD", "GREEF.GRD"},
    {1280, "opening TEAM.GRD", "TEAM.GRD"},
    {1300, "opening WHO.GRD, the who file", "WHO.GRD"},
    {1340, "the day count", ""},
    {1370, "the day count", ""},
    {1380, "opening SAILORS.GRD, the player file", "SAILORS.GRD"},
    {1390, "opening GAB.GRD", "GAB.GRD"},
    {1400, "the team departure: finding the player's slot", "TEAM.GRD"},
    {1410, "the team departure: looking for another member", "TEAM.GRD"},
    {1420, "the team departure: clearing the team", "TEAM.GRD"},
    {2000, "the rollover check", "GRMAINT.CFG"},
    {2020, "the season reset: a player's new location", "GREEF.GRD"},
    {2030, "the season reset: the state file", "GREEF.GRD"},
    {2040, "the season reset: the team file", "TEAM.GRD"},
    {2050, "the rollover: moving the schedule on", "GRMAINT.CFG"},
    {2051, "the rollover: writing GRMAINT.CFG", "GRMAINT.CFG"},
    {2070, "the rollover: deleting GAB.GRD", "GAB.GRD"},
    {2080, "updating the announcements", "HELLO.TXT"},
    {2081, "updating the announcements", "HELLO.TXT"},
    {2083, "updating the announcements", "HELLO.TXT"},
    {2084, "updating the announcements", "HELLO.TXT"},
    {2085, "updating the announcements", "HELLO.TXT"},
    {2086, "updating the announcements", "HELLO.TXT"},
    {2090, "writing HELLO.TXT", "HELLO.TXT"},
    {2095, "writing HELLO.TXT", "HELLO.TXT"},
    {2098, "the announcement line of the next rollover", "GRMAINT.CFG"},
    {2100, "writing the default configuration", "GRMAINT.CFG"},
};

// Goes through the rows from the top and stops at the first match, so the lookup does not need the
// rows in order, but a second row with the same label would never be found. The row returned lives
// as long as the program; the result is null when there is none.
const StepText* stepText(int label) {
  for (const StepText& text : stepTexts) {
    // Only an exact match counts: 2081 and 2083 have rows, 2082 has none and is not given to a
    // neighbour.
    if (text.label == label) return &text;
  }
  return nullptr;
}

}  // namespace

// The phrases begin in lower case and have no full stop, so that they can stand inside a longer
// sentence; a new one should keep to that. Zero is no failure code here and falls to the default.
std::string failureMeaning(int code) {
  switch (code) {
    case 1:
      return "a file that must exist does not";
    case 2:
      return "a directory or other non-file stands in the place of a file";
    case 3:
      return "permission denied, or a read-only file system";
    case 4:
      return "disk full, or quota exceeded";
    case 5:
      return "a read, write or system failure";
    case 6:
      return "a number or index out of range";
    case 7:
      return "another run holds the game";
    default:
      return "unknown failure code";
  }
}

std::string stepMeaning(int label) {
  const StepText* text = stepText(label);
  return text == nullptr ? "unknown step" : text->meaning;
}

// An empty result has two meanings that the caller cannot tell apart: label 3 is known but has no
// file, label 9 has no row. Label 2051 gives "GRMAINT.CFG".
std::string stepFile(int label) {
  const StepText* text = stepText(label);
  return text == nullptr ? "" : text->file;
}

}  // namespace grmaint
