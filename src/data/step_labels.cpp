#include "data/step_labels.h"

namespace grmaint {

std::string_view stepLabelText(int label) {
  using namespace stepLabel;
  switch (label) {
    case startUp: return "start-up";
    case banner: return "banner";
    case lookupTables: return "lookup tables";
    case dailyGuard: return "lock and daily guard";
    case guardFallback: return "daily guard, DATE.GRD unreadable";
    case recordDay: return "recording the day, roster, configuration";
    case configFallback: return "configuration unreadable";
    case defaultConfig: return "default configuration";
    case closing: return "closing message";
    case showText: return "console text";
    case showLine: return "console line";
    case playerPass: return "player pass";
    case teamRecord: return "team departure, team record";
    case stateRecord: return "player removal, state record";
    case whoRecord: return "player removal, who record";
    case playerRecord: return "player record, empty-game wipe";
    case release: return "release from holding";
    case messages: return "release and message expiry";
    case releaseDraw: return "release, new position";
    case teamSlot: return "team departure, finding the slot";
    case teamEmptied: return "team departure, team emptied";
    case teamSlotCleared: return "team departure, slot cleared";
    case gridFirst: return "season reset, first coordinate";
    case gridSecond: return "season reset, second coordinate";
    case tablesState: return "loading tables, state record";
    case tablesTeams: return "loading tables, team file";
    case tablesWho: return "loading tables, who file";
    case tablesClose: return "loading tables, closing";
    case unpackRecord: return "unpacking a record";
    case packRecord: return "packing a record";
    case roster: return "ship roster";
    case rosterFirst: return "ship roster, first coordinate";
    case rosterRow: return "ship roster, row";
    case rosterWrite: return "ship roster, writing SHIPS.GRD";
    case openState: return "state file";
    case openTeam: return "team file";
    case openWho: return "who file";
    case openPlayer: return "player file";
    case openGab: return "gab file";
    case dayCount: return "day count";
    case dayCountDays: return "day count, days";
    case rolloverCheck: return "rollover check";
    case resetState: return "season reset, state records";
    case resetWho: return "season reset, who records";
    case resetTeams: return "season reset, team records";
    case nextSeason: return "season reset, next rollover date";
    case rolloverConfig: return "season reset, configuration and gab file";
    case announcements: return "announcements, opening HELLO.TXT";
    case announcementsOpened: return "announcements, HELLO.TXT opened";
    case announcementsReadLine: return "announcements, reading a line";
    case announcementsKeepLine: return "announcements, keeping a line";
    case announcementsRead: return "announcements, HELLO.TXT read";
    case announcementsNewLines: return "announcements, new lines";
    case announcementsWrite: return "announcements, writing HELLO.TXT";
    case announcementsWritten: return "announcements, written";
    case announcementLine: return "announcements, rollover line";
    case writeDefaultConfig: return "writing the default configuration";
    default: return "";
  }
}

std::string failureDiagnostics(const RunFailure& failure, int label) {
  std::string line = "error " + std::to_string(failure.number());
  const std::string_view meaning = failureCodeText(failure.number());
  if (!meaning.empty()) line.append(" (").append(meaning).append(")");
  line += " at step " + std::to_string(label);
  const std::string_view covers = stepLabelText(label);
  if (!covers.empty()) line.append(" (").append(covers).append(")");
  if (!failure.file().empty()) line += ": " + failure.file();
  if (!failure.reason().empty()) line += ": " + failure.reason();
  return line;
}

std::string_view failureCodeText(int code) {
  switch (static_cast<FailureCode>(code)) {
    case FailureCode::notFound: return "file not found";
    case FailureCode::notAFile: return "not a file";
    case FailureCode::permissionDenied: return "permission denied";
    case FailureCode::diskFull: return "disk full";
    case FailureCode::ioError: return "read, write or system failure";
    case FailureCode::outOfRange: return "number or index out of range";
    case FailureCode::lockHeld: return "another run holds the game";
  }
  return "";
}

}  // namespace grmaint
