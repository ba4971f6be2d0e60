// The step labels of a run and the failure codes, with the short texts that
// tell an operator what a label covers and what a code means. The error trap
// shows and logs the labels' numbers; these texts are for the diagnostics line.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace grmaint {

// A step label: one of the names below, never a bare number, so that every
// label the run sets is one that the table of texts knows. Its number is what
// the error trap shows and logs.
enum class Label : int {
  // The run sequence.
  startUp = 0,
  banner = 2,
  lookupTables = 3,
  dailyGuard = 4,  // also the lock on the game directory
  guardFallback = 5,
  recordDay = 6,  // and the calls up to the rollover check
  configFallback = 7,
  defaultConfig = 8,
  closing = 30,
  showText = 600,
  showLine = 631,
  // The player pass, the removal of a player and the team departure.
  playerPass = 10,
  teamRecord = 12,
  stateRecord = 14,
  whoRecord = 15,
  playerRecord = 16,
  release = 17,
  messages = 19,
  releaseDraw = 930,
  teamSlot = 1400,
  teamEmptied = 1410,
  teamSlotCleared = 1420,
  // The season reset's random grid position.
  gridFirst = 950,
  gridSecond = 951,
  // The team and who tables.
  tablesState = 1000,
  tablesTeams = 1002,
  tablesWho = 1007,
  tablesClose = 1020,
  // The text helpers, which no step of the run reaches with a failure.
  numberText = 1080,
  trimRight = 1090,
  trimRightEnd = 1095,
  // The record buffer.
  unpackRecord = 1060,
  packRecord = 1070,
  // The ship roster.
  roster = 1120,
  rosterFirst = 1125,
  rosterRow = 1126,
  rosterWrite = 1130,
  // Opening the record files.
  openState = 1270,
  openTeam = 1280,
  openWho = 1300,
  openPlayer = 1380,
  openGab = 1390,
  // The day count.
  dayCount = 1340,
  dayCountDays = 1370,
  // The rollover schedule and the game reset.
  rolloverCheck = 2000,
  resetState = 2020,
  resetWho = 2030,
  resetTeams = 2040,
  nextSeason = 2050,
  rolloverConfig = 2051,
  rolloverGab = 2070,
  // The announcement file.
  announcements = 2080,
  announcementsOpened = 2081,
  announcementsReadLine = 2083,
  announcementsKeepLine = 2084,
  announcementsRead = 2085,
  announcementsNewLines = 2086,
  announcementsWrite = 2090,
  announcementsWritten = 2095,
  announcementLine = 2098,
  // The default configuration.
  writeDefaultConfig = 2100,
};

// The labels are written stepLabel::name where they are set.
namespace stepLabel {
using enum Label;
}  // namespace stepLabel

// The number a label shows as.
constexpr int labelNumber(Label label) { return static_cast<int>(label); }

// A number read back from outside the run (the error log) as the label it
// stands for; a number that is no label of the program gets no text below.
constexpr Label labelFromNumber(int number) { return static_cast<Label>(number); }

// What a label covers, for instance "who file" for 1300; "" for a number that
// is no label of the program.
std::string_view stepLabelText(Label label);

// The same at more length, for a report, as "opening WHO.GRD, the who file";
// "unknown step" for a number that is no label.
std::string_view stepMeaning(Label label);

// The game file that a step works on, or "" when it names none.
std::string_view stepFile(Label label);

// What a failure code means, for instance "permission denied" for 3; "" for a
// number that is no failure code.
std::string_view failureCodeText(int code);

// The same at more length, as "permission denied, or a read-only file
// system"; "unknown failure code" for a number that is no failure code.
std::string_view failureMeaning(int code);

// One line for the operator on a failure at `label`, without a line end:
// "error 3 (permission denied) at step 1300 (who file): WHO.GRD: Permission
// denied". The file and the reason appear when the failure carries them.
std::string failureDiagnostics(const RunFailure& failure, Label label);

}  // namespace grmaint
