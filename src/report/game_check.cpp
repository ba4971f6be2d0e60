/*
 * Turns a finished report and the game snapshot behind it into findings, each with a severity, a
 * file, a message and a cause that marks findings telling the same thing. checkGame collects them
 * group by group, beginning with tonight's failure, then merges those that share file and cause
 * and moves the failures to the front. failureCause works apart from this: it searches the
 * snapshot for the reason of a failed preview. tonightFinding takes that reason from the report,
 * so it has to be stored there before checkGame runs. The wording of a cause doubles as a key, so
 * two places that tell one fault must build it with the same function.
 */
#include "report/game_check.h"

#include <algorithm>
#include <map>
#include <utility>

#include "data/config_file.h"
#include "data/gab_file.h"
#include "data/game_files.h"
#include "data/player_file.h"
#include "data/state_file.h"
#include "data/step_labels.h"
#include "data/tables.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "platform/platform.h"
#include "report/access_findings.h"
#include "report/last_night.h"
#include "report/night_warnings.h"
#include "report/report_model.h"
#include "rollover/announcements.h"
#include "rollover/rollover_schedule.h"

namespace grmaint {
namespace {

const std::string configName(configFileName);
// As many as the snapshot keeps of the messages.
constexpr std::size_t datesListed = laterDatesKept;

// The value as a message shows it: trimmed of its field's padding first, then made printable,
// since it comes straight from a game file.
std::string quoted(std::string_view text) { return "'" + printable(trimmedField(text)) + "'"; }

// A team number as the team departure reads it: a whole number from 1 to 12.
bool teamNumberInRange(std::string_view text) {
  const Number number = numericValue(text);
  // The range is tested before the cast, so that the conversion to int gets only small values. A
  // value of 3.5 passes the range, becomes 3 in the cast, differs from it and is refused.
  return number >= 1 && number <= static_cast<Number>(teamCapacity) &&
         number == static_cast<Number>(static_cast<int>(number));
}

// Takes an index from 0 and writes the number from 1, so index 4 gives "player 5". The index may
// come from the state records, which can outnumber the player records, so the name is added only
// when the player record exists, is not free and has a name.
std::string playerText(const GameSnapshot& game, std::size_t index) {
  std::string text = "player " + std::to_string(index + 1);
  if (index < game.players.size() && !game.players[index].free) {
    const std::string name = printable(trimmedField(game.players[index].name));
    if (!name.empty()) text += " (" + name + ")";
  }
  return text;
}

// The text is shown to the reader and also compared by toldOnce: failureCause can return it for
// tonight's failure, and addRecordFindings stores it as the cause of the record's own finding.
// Both have to take it from here, or the same fault is told twice. `index` must lie within
// game.states.
std::string teamNumberCause(const GameSnapshot& game, std::size_t index) {
  return playerText(game, index) + ": state record " + std::to_string(index + 1) +
         " of GREEF.GRD, field 11 (team number), holds " + quoted(game.states[index].teamNumber) +
         "; a team number runs from 1 to 12";
}

// The first player in a team whose team number the departure refuses,
// preferring those removed tonight (of them, the ones the list keeps).
std::optional<std::size_t> badTeamMember(const GameSnapshot& game,
                                         const ShownList<NamedRecord>& preferred) {
  std::optional<std::size_t> any;
  for (std::size_t i = 0; i < game.states.size(); ++i) {
    const StateSlot& state = game.states[i];
    if (state.teamFlag != "1" || teamNumberInRange(state.teamNumber)) continue;
    const bool removed =
        std::find_if(preferred.begin(), preferred.end(), [&](const NamedRecord& player) {
          // Record numbers count from 1, the index from 0.
          return player.number == static_cast<RecordNumber>(i + 1);
        }) != preferred.end();
    // With an empty list there is no one to prefer and the first bad record is the answer.
    // Otherwise the search goes on for a removed player and holds the first bad record in reserve.
    // If records 4 and 9 are bad and the list names only player 9, the result is index 8; if it
    // names neither, index 3.
    if (removed || preferred.empty()) return i;
    if (!any) any = i;
  }
  return any;
}

// Players departing tonight: those who hold a date and are not free. The
// removal list of a failed preview is cut short, so every player counts.
std::string outOfRangeCause(const GameSnapshot& game, const TonightView& tonight) {
  // The label of the failed step decides which files can be to blame, since the failure code alone
  // does not tell a bad team number from an overfull table. The tests run in order and the first
  // that finds a cause ends the search.
  const Label label = labelFromNumber(tonight.failure ? tonight.failure->label : 0);
  // The player pass and the team departure read the team numbers of players.
  if (label == stepLabel::playerPass || label == stepLabel::teamSlot ||
      label == stepLabel::teamEmptied || label == stepLabel::teamSlotCleared ||
      label == stepLabel::teamRecord) {
    // When no player in a team has a bad number, nothing is claimed here and the search goes on.
    if (const std::optional<std::size_t> index = badTeamMember(game, tonight.playersRemoved)) {
      return teamNumberCause(game, *index);
    }
  }
  // tablesState belongs to this test and to the next. When both files hold too many records, the
  // team file is the one named.
  if (game.teams.size() > teamCapacity &&
      (label == stepLabel::tablesTeams || label == stepLabel::tablesState)) {
    return "TEAM.GRD holds " + std::to_string(game.teams.size()) +
           " team records; the team table holds " + std::to_string(teamCapacity);
  }
  if (game.states.size() > playerCapacity &&
      (label == stepLabel::tablesWho || label == stepLabel::resetState ||
       label == stepLabel::tablesState)) {
    return "GREEF.GRD holds " + std::to_string(game.states.size()) +
           " state records; the who table holds " + std::to_string(playerCapacity) + " players";
  }
  // From the rollover check to the announcement of the next rollover date.
  if (label >= stepLabel::rolloverCheck && label <= stepLabel::announcementLine &&
      game.schedule.present) {
    return "GRMAINT.CFG line 2 (the rollover date) holds " + quoted(game.schedule.rolloverDate) +
           ", which the rollover cannot read as a month, day and year up to 9999";
  }
  // tonightFinding words an empty cause as "the game files show no cause".
  return "";
}

// Builds the finding for a failed night. When the report holds no failure record, a default one
// supplies the wording, while the finding's own code and label stay unset, so that no number is
// given as if a run had reported it.
Finding tonightFinding(const Report& report) {
  const TonightView& tonight = report.tonight;
  const TonightFailure failure = tonight.failure.value_or(TonightFailure{});
  const int code = failure.code;
  const int label = failure.label;
  Finding finding;
  finding.severity = Severity::failure;
  finding.kind = findingKind::tonightFails;
  if (tonight.failure) {
    finding.code = code;
    finding.label = label;
  }
  // A stopped undo is a refusal of the whole run, not a step that failed, so it has its own kind,
  // sentence and file and skips the remedies below. Its cause stays empty, which keeps toldOnce
  // from merging it with another finding.
  if (code == static_cast<int>(FailureCode::undoStopped)) {
    finding.kind = findingKind::undoStopped;
    finding.file = std::string(undoJournalName);
    finding.message = "tonight's run is refused (Error " + std::to_string(code) + " in line " +
                      std::to_string(label) + "): " + std::string(undoStoppedSentence);
    return finding;
  }
  // The file recorded with the failure goes before the one that the step label stands for. The
  // name can end up empty, as some steps name no file.
  finding.file =
      failure.file.empty() ? std::string(stepFile(labelFromNumber(label))) : failure.file;
  std::string message = "tonight's run fails with Error " + std::to_string(code) + " in line " +
                        std::to_string(label) + " (" + std::string(failureMeaning(code)) + ", in " +
                        std::string(stepMeaning(labelFromNumber(label))) + ")";
  if (!failure.cause.empty()) {
    message += ": " + failure.cause;
  } else {
    message += "; the game files show no cause";
  }
  // Adds a remedy for the codes that have one; with any other code the message ends at the cause.
  switch (code) {
    case 2:
      message += "; move it out of the way";
      break;
    case 3:
      // A read-only mount shares its code with refused access and is told apart by its exact
      // reason text, because other rights or another user would not help there.
      message += failure.cause == readOnlyMountReason
                     ? "; mount the file system read-write"
                     : "; give the user who runs grmaint that access, or run it as the game's "
                       "owner";
      break;
    case 6:
      message += "; correct the value before tonight's run";
      break;
    default:
      break;
  }
  finding.message = std::move(message);
  // What it shares with the other findings on its file.
  if (code == static_cast<int>(FailureCode::permissionDenied)) {
    // A general cause instead of the failure's own sentence: the access findings on the same file
    // are worded differently, and toldOnce can match them only by this shared key.
    finding.cause = accessCause;
  } else if (code == static_cast<int>(FailureCode::notAFile)) {
    finding.cause = standInCause;
  } else {
    // For the other codes the sentence itself is the key, as with teamNumberCause for a bad team
    // number. If it is empty, the finding is not merged.
    finding.cause = failure.cause;
  }
  return finding;
}

// The test for empty text is needed because all_of is true for an empty range.
bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void addConfigFindings(std::vector<Finding>& findings, const Report& report,
                       const GameSnapshot& game) {
  const ScheduleText& schedule = game.schedule;
  if (!schedule.present) return;
  const std::string& length = schedule.seasonLengthText;
  if (isSeasonOff(length)) return;
  if (!length.empty() && !allDigits(length)) {
    findings.push_back({Severity::problem, configName,
                        "line 1 holds " + quoted(length) +
                            ", which is no season length (days as digits, or NO to switch the "
                            "rollover off); tonight's run reads it as " +
                            std::to_string(static_cast<long>(report.season.lengthDays)) + " days",
                        std::nullopt, std::nullopt, "", findingKind::badSeasonLength});
  } else if (!length.empty() && seasonLengthOf(length).changed) {
    const SeasonLength season = seasonLengthOf(length);
    findings.push_back({Severity::problem, configName,
                        "line 1 holds " + quoted(length) +
                            ", which is no season length the rollover keeps (30, 60 or 90 "
                            "days); tonight's run writes " +
                            season.text + " in its place",
                        std::nullopt, std::nullopt, "", findingKind::seasonLengthChanged});
  }
  if (schedule.rolloverGiven && !schedule.rolloverDate.empty() &&
      !parseCalendarDate(schedule.rolloverDate)) {
    std::string message =
        "line 2 holds " + quoted(schedule.rolloverDate) + ", which is no calendar date MM-DD-YYYY";
    // The warning of a new season is added only when the report itself counts the season as
    // overdue; the advice on the date format follows in both cases.
    if (report.season.overdue) {
      message +=
          "; tonight's run takes it as overdue and starts a new season, which resets every player";
    }
    findings.push_back({Severity::problem, configName,
                        message + ": write the rollover date as MM-DD-YYYY", std::nullopt,
                        std::nullopt, "", findingKind::badRolloverDate});
  }
}

// Whether tonight's run fails on the file `name`.
bool tonightFailsOn(const Report& report, const std::string& name) {
  // Finds the failure's file by the same rule as tonightFinding, so a match here means the very
  // file that tonight's finding names. An outcome other than failed matches no file, even if a
  // failure record is present.
  const std::optional<TonightFailure>& failure = report.tonight.failure;
  if (report.tonight.outcome != TonightView::Outcome::failed || !failure) return false;
  return (failure->file.empty() ? std::string(stepFile(labelFromNumber(failure->label)))
                                : failure->file) == name;
}

// What a game file left out of the report is, and what to do about it.
struct LeftOutText {
  // Written without a subject, because the file name stands before the message in the printed
  // line.
  std::string what;
  std::string remedy;  // "" where the report only tells what it did
};

// Picks the wording by the entry's reason, and for the remaining reasons by what the access facts
// say of its links. leftOutKind and leftOutCause sort the same entries by the same reasons and
// facts; a change to one has to be carried to the others, or the message, kind and cause of a
// finding disagree.
LeftOutText leftOutText(const LeftOutEntry& entry, const std::optional<AccessFacts>& facts) {
  if (entry.reason == "unreadable") return {"cannot be read: the preview ran without it", ""};
  if (entry.reason == "directory") {
    return {"is a directory in the place of a game file", "move it out of the way"};
  }
  // Links can be judged only from the access facts, so without them the answer is no. A regular
  // file has one link for its own name; a count of 2 or more means that another name leads to the
  // same data.
  const auto linked = [&facts](const std::string& name) {
    if (!facts) return false;
    const auto found = facts->entries.find(name);
    return found != facts->entries.end() && found->second.type == EntryType::regularFile &&
           found->second.links > 1;
  };
  if (linked(entry.name)) {
    // Whether the links matter depends on the user: where the run refuses such a file there is
    // something to repair and a remedy is given. Otherwise the report merely went without the
    // file, and the remedy stays empty.
    if (refusesOtherLinks(facts->user.uid)) {
      return {"has other links (hard links), which a run as root refuses",
              "give the game a copy of its own"};
    }
    return {"has other links (hard links) and its bits do not let " + userText(facts->user) +
                " read it, so the report did not read it: the preview ran without it",
            ""};
  }
  return {"is not a regular file in the place of a game file", "move it out of the way"};
}

// The kind of finding on a game file left out of the report.
std::string_view leftOutKind(const LeftOutEntry& entry, const std::optional<AccessFacts>& facts) {
  if (entry.reason == "unreadable") return findingKind::notReadable;
  if (entry.reason == "directory") return findingKind::notAFile;
  // Without facts `found` is an iterator of no map, and comparing it would be undefined. The test
  // of `facts` below therefore has to stay ahead of the comparison.
  const auto found = facts ? facts->entries.find(entry.name)
                           : std::map<std::string, EntryStatus>::const_iterator{};
  const bool linked = facts && found != facts->entries.end() &&
                      found->second.type == EntryType::regularFile && found->second.links > 1;
  return linked ? findingKind::otherLinks : findingKind::notAFile;
}

// What a game file left out of the report has wrong with it: what stands in
// its place, or who may read it.
std::string_view leftOutCause(const LeftOutEntry& entry, const std::optional<AccessFacts>& facts) {
  // The result does two jobs in addRecordFindings: it is the key by which toldOnce merges, and
  // standInCause alone lets the message say that tonight's run does not use the file.
  if (entry.reason == "unreadable") return accessCause;
  const auto found = facts ? facts->entries.find(entry.name)
                           : std::map<std::string, EntryStatus>::const_iterator{};
  const bool linked = facts && found != facts->entries.end() &&
                      found->second.type == EntryType::regularFile && found->second.links > 1;
  // Root refuses every file with other links; another user is refused one
  // whose bits do not let it read.
  return linked && !refusesOtherLinks(facts->user.uid) ? accessCause : standInCause;
}

void addRecordFindings(std::vector<Finding>& findings, const Report& report,
                       const GameSnapshot& game, const std::optional<AccessFacts>& facts,
                       const AccessesAsked* asked) {
  const std::pair<std::string_view, std::size_t> layouts[] = {
      {playerRecord::fileName, playerRecord::recordLength},
      {stateRecord::fileName, stateRecord::recordLength},
      {teamRecord::fileName, teamRecord::recordLength},
      {whoRecord::fileName, whoRecord::recordLength},
      {gabRecord::fileName, gabRecord::recordLength}};
  for (const auto& [name, length] : layouts) {
    const auto found = game.recordFileBytes.find(std::string(name));
    // A remainder means that the file ends inside a record: with records of 100 bytes, 1030 bytes
    // would leave 30 over. An empty file leaves no remainder, and a file without an entry in the
    // map is passed over.
    if (found == game.recordFileBytes.end() || found->second % length == 0) continue;
    // A torn record that tonight's run fails on is as serious as the failure.
    findings.push_back(
        {tonightFailsOn(report, std::string(name)) ? Severity::failure : Severity::problem,
         std::string(name),
         std::to_string(found->second) + " bytes, no whole number of " + std::to_string(length) +
             "-byte records: the last record is torn; "
             "restore the file from a backup",
         std::nullopt, std::nullopt, "", findingKind::tornRecord});
  }
  for (const LeftOutEntry& entry : report.leftOut) {
    // These two reasons concern the game directory itself, not a file in it, so the wording, cause
    // and remedy for files do not apply. The message says instead how the preview managed.
    if (entry.reason == unlistedReason || entry.reason == unenterableReason) {
      findings.push_back({Severity::problem, entry.name,
                          "the game directory " + entry.reason +
                              (entry.reason == unlistedReason
                                   ? ": the preview took the game's files by their names"
                                   : ": the preview ran without the game's files"),
                          3, std::nullopt, "", findingKind::directoryNotReadable});
      continue;
    }
    const bool unreadable = entry.reason == "unreadable";
    const std::string_view cause = leftOutCause(entry, facts);
    const LeftOutText text = leftOutText(entry, facts);
    std::string message = text.what;
    // What stands in the place of a file fails the first run that opens it:
    // tonight's, told with its failure, or the one that the table says.
    if (asked && cause == standInCause && !usedTonight(*asked, entry.name))
      message += "; " + notTonight(report, entry.name);
    if (!text.remedy.empty()) message += ": " + text.remedy;
    findings.push_back({Severity::problem, entry.name, std::move(message),
                        unreadable ? std::optional<int>(3) : std::optional<int>(2), std::nullopt,
                        std::string(cause), leftOutKind(entry, facts)});
  }
  // A file with exactly teamCapacity records still fits. The finding does not depend on tonight's
  // outcome: the excess is told before the run that first loads the table.
  if (game.teams.size() > teamCapacity) {
    findings.push_back({Severity::problem, std::string(teamRecord::fileName),
                        "holds " + std::to_string(game.teams.size()) +
                            " team records, more than the " + std::to_string(teamCapacity) +
                            " of the team table: the next season reset or team departure fails",
                        6, std::nullopt, "", findingKind::tooManyTeams});
  }
  // Players and states are counted in separate files that can differ in length, and either one
  // over the limit is enough, so the larger count is tested.
  const std::size_t players = std::max(game.states.size(), game.players.size());
  if (players > playerCapacity) {
    findings.push_back({Severity::problem,
                        game.states.size() > playerCapacity ? std::string(stateRecord::fileName)
                                                            : std::string(playerRecord::fileName),
                        "holds " + std::to_string(players) + " player records, more than the " +
                            std::to_string(playerCapacity) +
                            " of the who table: the next season reset or table load fails",
                        6, std::nullopt, "", findingKind::tooManyPlayers});
  }
  // A finding for each of the first such records, and one that counts the rest.
  std::size_t badTeamNumbers = 0;
  for (std::size_t i = 0; i < game.states.size(); ++i) {
    const StateSlot& state = game.states[i];
    if (state.teamFlag != "1" || teamNumberInRange(state.teamNumber)) continue;
    // Beyond the limit the loop only counts. If listItemsKept were 5, eight bad records would give
    // five findings of their own and a sixth that says "3 more state records".
    if (++badTeamNumbers > listItemsKept) continue;
    // Tonight's failure on this record, when it is one, tells the same.
    const std::string cause = teamNumberCause(game, i);
    // The cause is passed twice, as the start of the message and as the key for merging. When
    // tonight's run fails on this very record, its finding has the same file and cause, and one of
    // the two remains.
    findings.push_back({Severity::problem, std::string(stateRecord::fileName),
                        cause + ": the run that removes this player fails", 6, 10, cause,
                        findingKind::teamNumberOutOfRange});
  }
  if (badTeamNumbers > listItemsKept) {
    const std::size_t more = badTeamNumbers - listItemsKept;
    // This finding stands for several records, so it carries no cause and cannot be merged with
    // the finding on a single one.
    findings.push_back({Severity::problem, std::string(stateRecord::fileName),
                        std::to_string(more) +
                            (more == 1 ? " more state record of a player in a team holds"
                                       : " more state records of players in a team hold") +
                            " a team number outside 1 to 12: the run that removes such a "
                            "player fails",
                        6, 10, "", findingKind::teamNumberOutOfRange});
  }
}

// HELLO.TXT past what a rollover keeps of it.
void addAnnouncementFindings(std::vector<Finding>& findings, const GameSnapshot& game) {
  // A text of exactly keptAnnouncementLines lines survives a rollover whole and gives no finding.
  if (game.textLines <= keptAnnouncementLines) return;
  findings.push_back({Severity::problem, std::string(announcementFileName),
                      "holds more than " + std::to_string(keptAnnouncementLines) +
                          " lines that are no rollover announcements: a rollover keeps the first " +
                          std::to_string(keptAnnouncementLines) +
                          " and drops the rest; shorten the file",
                      std::nullopt, std::nullopt, "", findingKind::announcementTooLong});
}

// The finding on `items`, the first of `total` dates after the report's date.
void addLaterDates(std::vector<Finding>& findings, const std::string& file,
                   const std::vector<std::string>& items, std::size_t total) {
  if (total == 0) return;
  std::string message = "dates after the report's date: ";
  for (std::size_t i = 0; i < items.size() && i < datesListed; ++i) {
    message += (i == 0 ? "" : ", ") + items[i];
  }
  // Correct only if `items` holds the first dates up to datesListed while `total` counts them all.
  // If datesListed were 5, a total of 8 would list five dates and end in "and 3 more".
  if (total > datesListed) message += " and " + std::to_string(total - datesListed) + " more";
  findings.push_back({Severity::problem, file, message + ": check the system clock and the records",
                      std::nullopt, std::nullopt, "", findingKind::dateAfterToday});
}

// "player 3 '12-25-2026'"; a `number` of 0 names no record ("the last run ...").
std::string datedItem(const std::string& what, std::size_t number, std::string_view text) {
  return what + (number == 0 ? std::string() : " " + std::to_string(number)) + " " + quoted(text);
}

// Dates after the report's date, the first ones of them kept as items.
struct LaterDates {
  explicit LaterDates(long day) : today(day) {}

  long today = 0;
  std::vector<std::string> items;
  // Counts the later dates that `items` no longer takes as well.
  std::size_t total = 0;

  void look(const std::string& what, std::size_t number, std::string_view text) {
    const std::optional<CalendarDate> day = parseCalendarDate(trimmedField(text));
    // Text that is no calendar date is passed over, and the report's own day does not count as
    // later.
    if (!day || dayNumber(*day) <= today) return;
    // The count goes up before the comparison, so it keeps growing after the list is full.
    if (++total <= datesListed) items.push_back(datedItem(what, number, text));
  }
};

void addDateFindings(std::vector<Finding>& findings, const Report& report,
                     const GameSnapshot& game) {
  const std::optional<CalendarDate> date = parseCalendarDate(report.date);
  // Without a valid report date there is no day to measure against, so no date is judged.
  if (!date) return;
  const long today = dayNumber(*date);
  // A last run after the report's date is a night warning of its own.
  LaterDates players(today);
  for (std::size_t i = 0; i < game.players.size(); ++i) {
    // The date in a free record belongs to no present player and is left alone.
    if (!game.players[i].free) players.look("player", i + 1, game.players[i].lastDate);
  }
  addLaterDates(findings, std::string(playerRecord::fileName), players.items, players.total);
  LaterDates held(today);
  for (std::size_t i = 0; i < game.states.size(); ++i) {
    held.look("held since, record", i + 1, game.states[i].heldSince);
  }
  addLaterDates(findings, std::string(stateRecord::fileName), held.items, held.total);
  // The messages were judged against the same day as they were read.
  std::vector<std::string> messages;
  for (const DatedRecord& message : game.messages.laterDated) {
    messages.push_back(
        datedItem("message", static_cast<std::size_t>(message.number), message.date));
  }
  // The list of messages may be cut short already, so the total comes from the snapshot's own
  // count and not from the list's length.
  addLaterDates(findings, std::string(gabRecord::fileName), messages,
                game.messages.laterDatedCount);
}

void addErrorLogFindings(std::vector<Finding>& findings, const ErrorLogView& log) {
  const std::vector<ErrorRecord>& since = log.sinceLastRun;
  // Keeps the newest records. With errorRecordsShown at 5 and seven records, `first` is 2 and
  // indexes 2 to 6 are told. The comparison guards the subtraction, which would wrap around for a
  // shorter list since the sizes are unsigned.
  const std::size_t first = since.size() > errorRecordsShown ? since.size() - errorRecordsShown : 0;
  for (std::size_t i = first; i < since.size(); ++i) {
    const ErrorRecord& record = since[i];
    std::string message = "since the last good run: " + printable(record.date) + " " +
                          printable(record.time) + " Error " + std::to_string(record.code) +
                          " in line " + std::to_string(record.label) + " (" +
                          std::string(failureMeaning(record.code)) + ", in " +
                          std::string(stepMeaning(labelFromNumber(record.label))) + ")";
    // Said once, on the oldest record told, as ", the last 5 of 7".
    if (i == first && first > 0)
      message +=
          ", the last " + std::to_string(errorRecordsShown) + " of " + std::to_string(since.size());
    findings.push_back({Severity::problem, std::string(errorLogName), message, record.code,
                        record.label, "", findingKind::pastError});
  }
}

// One finding per file and cause: of the findings that tell the same, the
// first of the most serious, in the place of the first of them.
std::vector<Finding> toldOnce(std::vector<Finding> findings) {
  std::vector<Finding> once;
  std::map<std::pair<std::string, std::string>, std::size_t> placeOf;
  for (Finding& finding : findings) {
    // An empty cause means that nothing is known to be shared, so such findings stay apart even
    // when they name the same file.
    if (finding.cause.empty()) {
      once.push_back(std::move(finding));
      continue;
    }
    // once.size() is the index that a new finding is about to get, so it has to be taken before
    // the push. For a key already known try_emplace changes nothing, and `place` leads to the
    // finding kept earlier.
    const auto [place, first] = placeOf.try_emplace({finding.file, finding.cause}, once.size());
    if (first) {
      once.push_back(std::move(finding));
    } else if (finding.severity == Severity::failure &&
               once[place->second].severity != Severity::failure) {
      // Overwrites in place, so the order of the list and the indexes in placeOf stay valid. A
      // later failure does not replace an earlier one.
      once[place->second] = std::move(finding);
    }
  }
  return once;
}

}  // namespace

std::string failureCause(const GameSnapshot& game, const TonightView& tonight,
                         const std::optional<Denial>& refused) {
  const int code = tonight.failure ? tonight.failure->code : 0;
  // A refused access explains the failure only when both have the same code; otherwise the night
  // stopped on something else and the snapshot is searched. A night without a failure counts as
  // code 0.
  if (refused && static_cast<int>(refused->code) == code) return refused->reason;
  if (code == static_cast<int>(FailureCode::outOfRange)) return outOfRangeCause(game, tonight);
  return "";
}

std::vector<Finding> checkGame(const Report& report, const GameSnapshot& game,
                               const std::optional<AccessFacts>& facts,
                               const AccessesAsked* asked) {
  std::vector<Finding> findings;
  // Goes in first, so that toldOnce keeps this text over any later finding with the same file and
  // cause.
  if (report.tonight.outcome == TonightView::Outcome::failed)
    findings.push_back(tonightFinding(report));
  addNightWarnings(findings, report);
  // The access check needs the facts and is skipped without them; an absent `asked` is passed on
  // as an empty record of accesses.
  if (facts) {
    addAccessFindings(findings, report, *facts, asked ? *asked : AccessesAsked{},
                      {report.tonight.failure ? report.tonight.failure->cause : std::string()});
  }
  addConfigFindings(findings, report, game);
  addAnnouncementFindings(findings, game);
  addRecordFindings(findings, report, game, facts, asked);
  addDateFindings(findings, report, game);
  // A failure whose cause tonight's run no longer meets is over: the report
  // still shows it under the past errors, and the check finds nothing in it.
  // A night that would be refused has not tried the cause again.
  const TonightView::Outcome outcome = report.tonight.outcome;
  if (outcome == TonightView::Outcome::failed || outcome == TonightView::Outcome::refused)
    addErrorLogFindings(findings, report.pastErrors);
  // Merging comes before sorting, because a failure may take the place of a problem in the middle
  // of the list. The stable sort then brings it forward and otherwise keeps the order in which the
  // findings were added.
  findings = toldOnce(std::move(findings));
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return a.severity == Severity::failure && b.severity != Severity::failure;
  });
  return findings;
}

// Gives one line for each finding, with the severity, the file and the message; an empty list
// gives an empty text.
std::string findingsText(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) {
    text += severityText(finding.severity);
    text += " " + printable(finding.file) + ": " + finding.message + "\n";
  }
  return text;
}

}  // namespace grmaint
