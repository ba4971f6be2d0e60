// The text sections on what went wrong before and what tonight's run would do.
#include "data/step_labels.h"
#include "report/text_layout.h"
#include "report/text_report.h"

namespace grmaint {
namespace {

// Takes the items by value, so making them printable or adding "none" changes only this copy and
// the report stays as it was. An empty list still gets its label, with "none" beside it.
void list(std::vector<std::string>& lines, std::string_view label, std::vector<std::string> items) {
  if (items.empty()) items.push_back("none");
  for (std::string& item : items) item = printable(item);
  for (std::string& line : wrapList(label, items, labelWidth)) lines.push_back(std::move(line));
}

// Unlike list, this does not pass the text through printable; a caller whose text may hold
// unprintable bytes has to do that first.
void words(std::vector<std::string>& lines, std::string_view label, std::string_view text) {
  for (std::string& line : wrapWords(label, text, labelWidth)) lines.push_back(std::move(line));
}

// Record numbers count from 1 and the vector from 0, so team 3 is read from teams[2]. A number
// outside the vector, or a team with an empty name, gives the number alone.
std::string teamItem(const Report& report, RecordNumber number) {
  std::string item = std::to_string(number);
  const auto index = static_cast<std::size_t>(number);
  // The range tests must come before the name is read: for number 0, index - 1 would wrap round to
  // a huge value.
  if (number >= 1 && index <= report.teams.size() && !report.teams[index - 1].name.empty()) {
    item += " " + printable(report.teams[index - 1].name);
  }
  return item;
}

// Keeps the order of the numbers and any duplicates; no numbers give an empty vector, which list
// then shows as "none".
std::vector<std::string> playerItems(const Report& report,
                                     const std::vector<RecordNumber>& numbers) {
  std::vector<std::string> items;
  for (const RecordNumber number : numbers) items.push_back(playerItem(report, number));
  return items;
}

void outcome(std::vector<std::string>& lines, const Report& report) {
  const TonightView& tonight = report.tonight;
  switch (tonight.outcome) {
    case TonightView::Outcome::done:
      words(lines, "  Outcome", "done: \"Files Updated for " + report.date + "\"");
      break;
    case TonightView::Outcome::wiped:
      words(lines, "  Outcome", "no player is left: every *.GRD file is deleted");
      break;
    case TonightView::Outcome::refused:
      words(lines, "  Outcome",
            "refused: grmaint has already run on " + report.date + " (DATE.GRD); nothing changes");
      break;
    case TonightView::Outcome::failed:
      words(lines, "  Outcome", "fails through the error trap; GRMAINT.ERR gets:");
      for (const std::string& line : tonight.errorLog) words(lines, "", printable(line));
      // Both optionals are dereferenced below, so both must be set; if either is missing, the
      // Failure and Cause lines are left out together.
      if (tonight.failureCode && tonight.failureLabel) {
        words(lines, "  Failure", "Error " + std::to_string(*tonight.failureCode) + ": " +
                                      std::string(failureMeaning(*tonight.failureCode)) + "; line " +
                                      std::to_string(*tonight.failureLabel) + ": " +
                                      std::string(stepMeaning(*tonight.failureLabel)));
        words(lines, "  Cause", tonight.failureCause.empty() ? "the game files show none"
                                                             : printable(tonight.failureCause));
      }
      break;
  }
}

}  // namespace

// With no records to show it returns early, so the "Since last run" count appears only beneath at
// least one record.
void appendPastErrors(std::vector<std::string>& lines, const Report& report) {
  const ErrorLogView& log = report.errorLog;
  lines.push_back("");
  lines.push_back("Past errors (GRMAINT.ERR, the last " + std::to_string(errorRecordsShown) + ")");
  if (log.last.empty()) {
    // Tells a log that is there but yields no records from one that does not exist.
    words(lines, "  Records", log.present ? "none" : "none (no GRMAINT.ERR)");
    return;
  }
  for (const ErrorRecord& record : log.last) {
    words(lines, "  " + printable(record.date),
          record.time + " Error " + std::to_string(record.code) + " in line " +
              std::to_string(record.label) + ": " + std::string(failureMeaning(record.code)) + "; " +
              std::string(stepMeaning(record.label)));
  }
  words(lines, "  Since last run",
        std::to_string(log.sinceLastRun.size()) +
            (log.sinceLastRun.size() == 1 ? " record" : " records"));
}

void appendTonight(std::vector<std::string>& lines, const Report& report) {
  const TonightView& tonight = report.tonight;
  lines.push_back("");
  lines.push_back("Tonight's run on " + report.date);
  outcome(lines, report);
  // A refused run changes nothing, so its section ends with the outcome. A failed run goes on,
  // since it may have changed records and files before it stopped.
  if (tonight.outcome == TonightView::Outcome::refused) return;

  list(lines, "  Players removed", playerItems(report, tonight.playersRemoved));
  std::vector<std::string> teams;
  for (const RecordNumber number : tonight.teamsEmptied) teams.push_back(teamItem(report, number));
  list(lines, "  Teams emptied", teams);
  list(lines, "  Players let go", playerItems(report, tonight.playersLetGo));
  std::vector<std::string> messages;
  for (const RecordNumber number : tonight.messagesErased)
    messages.push_back(std::to_string(number));
  // The word goes into the first item only, so 4 and 7 become "records 4" and "7", and a lone 4
  // becomes "record 4". The test for empty is needed because front() on an empty vector is
  // undefined; list then supplies "none".
  if (!messages.empty())
    messages.front() = (messages.size() == 1 ? "record " : "records ") + messages.front();
  list(lines, "  Messages erased", messages);
  words(lines, "  Season rollover", tonight.rollover ? "yes: a new season starts" : "no");
  // A season that is off after the run wins over any rollover date; "none" stays only when neither
  // is set.
  std::string next = "none";
  if (tonight.seasonOffAfter)
    next = "off";
  else if (tonight.nextRollover)
    next = printable(*tonight.nextRollover);
  words(lines, "  Next rollover", next);
  words(lines, "  Game wiped", tonight.wiped ? "yes" : "no");
  list(lines, "  Files written", tonight.filesWritten);
  list(lines, "  Files deleted", tonight.filesDeleted);
}

}  // namespace grmaint
