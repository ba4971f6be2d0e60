// The step labels of a run and the failure codes, with the short texts that
// tell an operator what a label covers and what a code means. The error trap
// shows and logs the bare numbers; these texts are for the diagnostics line.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace grmaint {

namespace stepLabel {
// The run sequence.
inline constexpr int startUp = 0;
inline constexpr int banner = 2;
inline constexpr int lookupTables = 3;
inline constexpr int dailyGuard = 4;  // also the lock on the game directory
inline constexpr int guardFallback = 5;
inline constexpr int recordDay = 6;  // and the calls up to the rollover check
inline constexpr int configFallback = 7;
inline constexpr int defaultConfig = 8;
inline constexpr int closing = 30;
inline constexpr int showText = 600;
inline constexpr int showLine = 631;
// The player pass, the removal of a player and the team departure.
inline constexpr int playerPass = 10;
inline constexpr int teamRecord = 12;
inline constexpr int stateRecord = 14;
inline constexpr int whoRecord = 15;
inline constexpr int playerRecord = 16;
inline constexpr int release = 17;
inline constexpr int messages = 19;
inline constexpr int releaseDraw = 930;
inline constexpr int teamSlot = 1400;
inline constexpr int teamEmptied = 1410;
inline constexpr int teamSlotCleared = 1420;
// The season reset's random grid position.
inline constexpr int gridFirst = 950;
inline constexpr int gridSecond = 951;
// The team and who tables.
inline constexpr int tablesState = 1000;
inline constexpr int tablesTeams = 1002;
inline constexpr int tablesWho = 1007;
inline constexpr int tablesClose = 1020;
// The text helpers, which no step of the run reaches with a failure.
inline constexpr int numberText = 1080;
inline constexpr int trimRight = 1090;
inline constexpr int trimRightEnd = 1095;
// The record buffer.
inline constexpr int unpackRecord = 1060;
inline constexpr int packRecord = 1070;
// The ship roster.
inline constexpr int roster = 1120;
inline constexpr int rosterFirst = 1125;
inline constexpr int rosterRow = 1126;
inline constexpr int rosterWrite = 1130;
// Opening the record files.
inline constexpr int openState = 1270;
inline constexpr int openTeam = 1280;
inline constexpr int openWho = 1300;
inline constexpr int openPlayer = 1380;
inline constexpr int openGab = 1390;
// The day count.
inline constexpr int dayCount = 1340;
inline constexpr int dayCountDays = 1370;
// The rollover schedule and the game reset.
inline constexpr int rolloverCheck = 2000;
inline constexpr int resetState = 2020;
inline constexpr int resetWho = 2030;
inline constexpr int resetTeams = 2040;
inline constexpr int nextSeason = 2050;
inline constexpr int rolloverConfig = 2051;
inline constexpr int rolloverGab = 2070;
// The announcement file.
inline constexpr int announcements = 2080;
inline constexpr int announcementsOpened = 2081;
inline constexpr int announcementsReadLine = 2083;
inline constexpr int announcementsKeepLine = 2084;
inline constexpr int announcementsRead = 2085;
inline constexpr int announcementsNewLines = 2086;
inline constexpr int announcementsWrite = 2090;
inline constexpr int announcementsWritten = 2095;
inline constexpr int announcementLine = 2098;
// The default configuration.
inline constexpr int writeDefaultConfig = 2100;
}  // namespace stepLabel

// What a label covers, for instance "who file" for 1300; "" for a number that
// is no label of the program.
std::string_view stepLabelText(int label);

// The same at more length, for a report, as "opening WHO.GRD, the who file";
// "unknown step" for a number that is no label.
std::string_view stepMeaning(int label);

// The game file that a step works on, or "" when it names none.
std::string_view stepFile(int label);

// What a failure code means, for instance "permission denied" for 3; "" for a
// number that is no failure code.
std::string_view failureCodeText(int code);

// The same at more length, as "permission denied, or a read-only file
// system"; "unknown failure code" for a number that is no failure code.
std::string_view failureMeaning(int code);

// One line for the operator on a failure at `label`, without a line end:
// "error 3 (permission denied) at step 1300 (who file): WHO.GRD: Permission
// denied". The file and the reason appear when the failure carries them.
std::string failureDiagnostics(const RunFailure& failure, int label);

}  // namespace grmaint
