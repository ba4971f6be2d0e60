/*
 * Turns a finished Report into JSON text, either in full or cut down to the check's findings and
 * tonight's outcome. The helpers share one JsonWriter and add their keys to whichever object is
 * open, so the order of the calls is the order of the members, and an object or array begun must
 * be ended before the next sibling is written. Both public functions open the outer object, write
 * the same heading, add their parts and end the object before taking the text. A value that is not
 * known is written as null under its key, so the top-level keys of each form are the same for
 * every report.
 */
#include "report/json_report.h"

#include <cstdio>

#include "data/step_labels.h"
#include "platform/version.h"
#include "report/json_writer.h"
#include "report/night_warnings.h"

namespace grmaint {
namespace {

// NAME: the first items of a list, and NAME_total: how many it holds.
template <typename Item, typename Write>
void shownList(JsonWriter& json, const std::string& name, const ShownList<Item>& list,
               Write write) {
  // The callback must write exactly one complete value for the item it is given, as it is called
  // inside the open array. A list that keeps 2 of 5 items gives an array of 2 and a total of 5,
  // which is how a reader notices the cut.
  json.key(name);
  json.beginArray();
  for (const Item& item : list) write(item);
  json.endArray();
  json.memberInteger(name + "_total", static_cast<long long>(list.total()));
}

// The record numbers of a list of players or teams.
void numbers(JsonWriter& json, const std::string& name, const ShownList<NamedRecord>& list) {
  // Drops the names and keeps the numbers, unlike namedNumbers further down, which writes both.
  shownList(json, name, list, [&](const NamedRecord& record) { json.integer(record.number); });
}

// {count, ranges: [{first, last}], complete}: how many records, their first
// runs of consecutive numbers, and whether those runs are all of them.
void recordSet(JsonWriter& json, std::string_view name, const RecordRanges& set) {
  // Records 4, 5, 6 and 9 give a count of 4 and the ranges 4 to 6 and 9 to 9. When complete is
  // false, the ranges add up to fewer records than count, so a reader must take the number from
  // count.
  json.key(name);
  json.beginObject();
  json.memberInteger("count", static_cast<long long>(set.count()));
  json.key("ranges");
  json.beginArray();
  for (const RecordRange& range : set.ranges()) {
    json.beginObject();
    json.memberInteger("first", range.first);
    json.memberInteger("last", range.last);
    json.endObject();
  }
  json.endArray();
  json.memberBoolean("complete", set.complete());
  json.endObject();
}

void texts(JsonWriter& json, std::string_view name, const std::vector<std::string>& values) {
  json.key(name);
  json.beginArray();
  for (const std::string& value : values) json.string(value);
  json.endArray();
}

// The key is written before the test, so a missing text still leaves a member, with null as its
// value. Callers turn an empty string into nothing first where empty means not known.
void optionalText(JsonWriter& json, std::string_view name, const std::optional<std::string>& text) {
  json.key(name);
  if (text)
    json.string(*text);
  else
    json.null();
}

// YYYY-MM-DD for a date text that names a day of the calendar.
std::optional<std::string> isoDate(std::string_view text) {
  // Spaces around the field are trimmed before parsing. A text that is no calendar date gives
  // nothing, which is not treated as an error: the caller writes null for it.
  const std::optional<CalendarDate> day = parseCalendarDate(trimmedField(text));
  if (!day) return std::nullopt;
  // An ISO date with a four-digit year takes 10 characters and the terminator.
  char iso[16];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", day->year, day->month, day->day);
  return std::string(iso);
}

// A date as the file holds it and, beside it as NAME_iso, in ISO 8601.
void dateMembers(JsonWriter& json, const std::string& name,
                 const std::optional<std::string>& text) {
  // The two members fail separately. A damaged date keeps its text under NAME while NAME_iso is
  // null; a missing one gives null for both. A reader can so tell a bad date from none.
  optionalText(json, name, text);
  optionalText(json, name + "_iso", text ? isoDate(*text) : std::nullopt);
}

void optionalInteger(JsonWriter& json, std::string_view name, const std::optional<int>& value) {
  json.key(name);
  if (value)
    json.integer(*value);
  else
    json.null();
}

void players(JsonWriter& json, const Report& report) {
  // The callback captures the writer by reference and writes one object per player. last_active
  // becomes two members, the text and its ISO form.
  shownList(json, "players", report.players, [&](const PlayerLine& player) {
    json.beginObject();
    json.memberInteger("number", player.number);
    json.member("name", player.name);
    dateMembers(json, "last_active", player.lastActive);
    json.memberNumber("days", player.days);
    json.member("status", statusText(player.status));
    json.memberBoolean("damaged", player.damaged);
    json.endObject();
  });
}

void teams(JsonWriter& json, const Report& report) {
  shownList(json, "teams", report.teams, [&](const TeamLine& team) {
    json.beginObject();
    json.memberInteger("number", team.number);
    json.member("name", team.name);
    json.member("second_text", team.secondText);
    json.key("members");
    json.beginArray();
    // Each member is written with its slot, so a reader need not take the slot from the position
    // in the array.
    for (const TeamMember& member : team.members) {
      json.beginObject();
      json.memberInteger("slot", member.slot);
      json.memberNumber("player", member.player);
      optionalText(json, "name", member.name);
      json.endObject();
    }
    json.endArray();
    json.memberBoolean("damaged", team.damaged);
    json.endObject();
  });
}

void held(JsonWriter& json, const Report& report) {
  shownList(json, "held", report.held, [&](const HeldLine& line) {
    json.beginObject();
    json.memberInteger("number", line.number);
    json.member("name", line.name);
    dateMembers(json, "held_since", line.heldSince);
    // letGoOn is a calendar date, not text from a file, so it is first put into words by
    // calendarText. dateMembers then parses that text again for let_go_on_iso, which works only
    // while calendarText writes a form that parseCalendarDate reads.
    dateMembers(
        json, "let_go_on",
        line.letGoOn ? std::optional<std::string>(calendarText(*line.letGoOn)) : std::nullopt);
    json.endObject();
  });
}

// These words are part of the output that readers compare against. The switch has no default,
// which lets a compiler warn when a state is added; the "?" is reached only by a value outside the
// enumeration.
const char* seasonState(SeasonView::State state) {
  switch (state) {
    case SeasonView::State::missing:
      return "missing";
    case SeasonView::State::off:
      return "off";
    case SeasonView::State::unscheduled:
      return "unscheduled";
    case SeasonView::State::scheduled:
      return "scheduled";
  }
  return "?";
}

void season(JsonWriter& json, const SeasonView& view) {
  // The state decides which members have a value. Missing has neither length nor dates, off has
  // only the length's text, unscheduled adds the length in days, and scheduled adds both dates as
  // well.
  const bool read =
      view.state == SeasonView::State::scheduled || view.state == SeasonView::State::unscheduled;
  const bool dated = view.state == SeasonView::State::scheduled;
  json.key("season");
  json.beginObject();
  json.member("state", seasonState(view.state));
  optionalText(json, "length_text",
               view.state == SeasonView::State::missing
                   ? std::nullopt
                   : std::optional<std::string>(view.lengthText));
  json.key("length_days");
  // For the states missing and off the number in the view is not passed on, so that a reader does
  // not take it for a length that was read.
  if (read)
    json.number(view.lengthDays);
  else
    json.null();
  dateMembers(json, "configured_date",
              dated ? std::optional<std::string>(view.configuredDate) : std::nullopt);
  dateMembers(json, "rollover_date",
              dated ? std::optional<std::string>(view.rolloverDate) : std::nullopt);
  json.memberBoolean("overdue", view.overdue);
  json.key("days_to_go");
  if (view.daysToGo)
    json.integer(*view.daysToGo);
  else
    json.null();
  json.endObject();
}

// The roster is not a ShownList, so there is no ships_total. Its own counts of damaged and further
// lines are written beside the rows instead.
void ships(JsonWriter& json, const ShipRoster& roster) {
  json.key("ships");
  json.beginObject();
  json.memberBoolean("file", roster.file);
  json.key("rows");
  json.beginArray();
  for (const ShipLine& ship : roster.rows) {
    json.beginObject();
    json.memberNumber("first", ship.first);
    json.memberNumber("second", ship.second);
    json.memberNumber("amount", ship.amount);
    json.endObject();
  }
  json.endArray();
  json.memberInteger("damaged_lines", static_cast<long long>(roster.damagedLines));
  json.memberInteger("more_lines", static_cast<long long>(roster.moreLines));
  json.endObject();
}

void cell(JsonWriter& json, std::string_view name, GridCell at) {
  json.key(name);
  json.beginObject();
  json.memberInteger("first", at.first);
  json.memberInteger("second", at.second);
  json.endObject();
}

void map(JsonWriter& json, const GridMap& grid) {
  json.key("map");
  json.beginObject();
  // The size and the holding cell are constants, the same in every report. They are written so
  // that a reader can lay out the grid without having them built in.
  json.memberInteger("size", gridSize);
  cell(json, "holding_cell", holdingCell);
  // A player's cell is written flat, as first and second beside the number, while holding_cell is
  // an object of its own. Players off the grid have no cell to give and are listed by number only.
  shownList(json, "players", grid.players, [&](const PlayerPosition& position) {
    json.beginObject();
    json.memberInteger("number", position.number);
    json.memberInteger("first", position.cell.first);
    json.memberInteger("second", position.cell.second);
    json.endObject();
  });
  numbers(json, "off_grid", grid.offGrid);
  json.endObject();
}

// A count of the players, null where it could not be made.
void playerCount(JsonWriter& json, std::string_view key, std::uint64_t count) {
  // countNotKnown is a marker kept in the same integer type as a real count. It has to be caught
  // before the cast, or it would come out as a number that looks like a count of players.
  if (count == countNotKnown) {
    json.key(key);
    json.null();
  } else {
    json.memberInteger(key, static_cast<long long>(count));
  }
}

// Writes the same members for every outcome, a refused run included, where the HTML page leaves
// the effects out. A reader should look at outcome before using the lists.
void tonight(JsonWriter& json, const TonightView& view) {
  json.key("tonight");
  json.beginObject();
  json.member("outcome", outcomeText(view.outcome));
  // This is the exit status held in the view of tonight's run. The exit_status that jsonFindings
  // writes is another figure, worked out from the findings.
  json.memberInteger("exit_status", view.exitStatus);
  numbers(json, "players_removed", view.playersRemoved);
  numbers(json, "teams_emptied", view.teamsEmptied);
  numbers(json, "players_let_go", view.playersLetGo);
  recordSet(json, "messages_erased", view.messagesErased);
  json.memberInteger("moved_by_reset", static_cast<long long>(view.movedByReset));
  numbers(json, "held_moved_by_reset", view.heldMovedByReset);
  json.memberInteger("messages_deleted_with_gab",
                     static_cast<long long>(view.messagesDeletedWithGab));
  playerCount(json, "players_before", view.playersBefore);
  playerCount(json, "players_after", view.playersAfter);
  json.memberBoolean("rollover", view.rollover);
  json.memberBoolean("wiped", view.wiped);
  json.memberBoolean("season_off", view.seasonOff);
  dateMembers(json, "next_rollover", view.nextRollover);
  texts(json, "error_log", view.errorLog);
  json.key("failure");
  // The codes are written as numbers with their meanings beside them, so a program can test the
  // number and a person can read the text. An empty file or cause means that none is known and
  // becomes null.
  if (const std::optional<TonightFailure>& failure = view.failure) {
    json.beginObject();
    json.memberInteger("code", failure->code);
    json.member("code_meaning", std::string(failureMeaning(failure->code)));
    json.memberInteger("label", failure->label);
    json.member("label_meaning", std::string(stepMeaning(labelFromNumber(failure->label))));
    optionalText(json, "file",
                 failure->file.empty() ? std::nullopt : std::optional<std::string>(failure->file));
    optionalText(
        json, "cause",
        failure->cause.empty() ? std::nullopt : std::optional<std::string>(failure->cause));
    json.endObject();
  } else {
    json.null();
  }
  texts(json, "files_written", view.filesWritten);
  texts(json, "files_deleted", view.filesDeleted);
  json.key("undo_data");
  json.beginObject();
  // Kept means that a size is present, even a size of zero; the size itself is not written.
  // undoMoved is likewise cut down to whether there was at least one.
  json.memberBoolean("kept", view.undoBytes.has_value());
  json.memberBoolean("moves_deleted", view.undoMoved > 0);
  optionalText(json, "reason",
               view.noUndo.empty() ? std::nullopt : std::optional<std::string>(view.noUndo));
  json.endObject();
  json.endObject();
}

// One of two overloads named lastNight. This one takes the UndoView and writes "undo"; the one for
// LastNightView writes "last_night". The argument's type alone chooses, so passing the other view
// compiles and writes the other key.
void lastNight(JsonWriter& json, const UndoView& view) {
  json.key("undo");
  json.beginObject();
  json.member("status", view.status);
  dateMembers(json, "date",
              view.date.empty() ? std::nullopt : std::optional<std::string>(view.date));
  optionalText(json, "reason",
               view.reason.empty() ? std::nullopt : std::optional<std::string>(view.reason));
  texts(json, "changed", view.changed);
  json.endObject();
}

void pastErrors(JsonWriter& json, const ErrorLogView& log) {
  json.key("past_errors");
  json.beginObject();
  json.memberBoolean("file", log.file);
  json.key("last_run_normal");
  // Null means that it is not known how the last run ended, which is different from false.
  if (log.lastRunNormal)
    json.boolean(*log.lastRunNormal);
  else
    json.null();
  // Only the number of failures since the last run is given here; the array that follows holds the
  // log's records in full.
  json.memberInteger("since_last_run", static_cast<long long>(log.sinceLastRun.size()));
  json.key("records");
  json.beginArray();
  for (const ErrorRecord& record : log.records) {
    json.beginObject();
    dateMembers(json, "date", record.date);
    json.member("time", record.time);
    json.memberInteger("code", record.code);
    json.member("code_meaning", std::string(failureMeaning(record.code)));
    json.memberInteger("label", record.label);
    json.member("label_meaning", std::string(stepMeaning(labelFromNumber(record.label))));
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

void history(JsonWriter& json, const HistoryView& view) {
  json.key("history");
  json.beginObject();
  optionalText(
      json, "unreadable",
      view.unreadable.empty() ? std::nullopt : std::optional<std::string>(view.unreadable));
  json.memberInteger("unparsed", static_cast<long long>(view.unparsed));
  json.key("lines");
  json.beginArray();
  // The entries keep the order they have in the view. Both player counts can be null, while the
  // other counts are written as plain numbers.
  for (const HistoryEntry& entry : view.entries) {
    const HistoryCounts& counts = entry.counts;
    json.beginObject();
    dateMembers(json, "date", entry.date);
    json.member("time", entry.time);
    json.member("outcome", outcomeText(entry));
    playerCount(json, "players_before", counts.playersBefore);
    playerCount(json, "players_after", counts.playersAfter);
    json.memberInteger("removed", static_cast<long long>(counts.removed));
    json.memberInteger("teams_emptied", static_cast<long long>(counts.teamsEmptied));
    json.memberInteger("released", static_cast<long long>(counts.released));
    json.memberInteger("erased", static_cast<long long>(counts.erased));
    json.memberBoolean("reset", counts.reset);
    json.memberBoolean("wiped", counts.wiped);
    json.memberBoolean("undo_kept", entry.undoKept);
    json.memberInteger("ms", static_cast<long long>(entry.ms));
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

// [{number, name}], null when the names are not known.
void namedNumbers(JsonWriter& json, std::string_view key, const NamedRecords& names) {
  json.key(key);
  // Null and an empty array say different things: null that the names are not known, an empty
  // array that they are known and there are none. The key is already written, so a value must
  // follow on both paths.
  if (!names.known) {
    json.null();
    return;
  }
  json.beginArray();
  for (const NamedNumber& item : names.named) {
    json.beginObject();
    json.memberInteger("number", item.number);
    json.member("name", item.name);
    json.endObject();
  }
  json.endArray();
}

void lastNight(JsonWriter& json, const LastNightView& view) {
  json.key("last_night");
  // Without a run there is nothing to describe, so the whole member is null and none of the keys
  // below appear. Past this point the run can be read freely.
  if (!view.run) {
    json.null();
    return;
  }
  const HistoryEntry& run = *view.run;
  json.beginObject();
  dateMembers(json, "date", run.date);
  json.member("time", run.time);
  json.member("outcome", outcomeText(run));
  json.memberBoolean("wiped", run.counts.wiped);
  json.key("days_without_run");
  if (view.daysWithoutRun)
    json.integer(*view.daysWithoutRun);
  else
    json.null();
  playerCount(json, "players_before", run.counts.playersBefore);
  playerCount(json, "players_after", run.counts.playersAfter);
  // The number comes from the history line and the names from view.names, so the number can be
  // there while the names are null. A reader should not count the array to learn how many were
  // removed.
  json.memberInteger("removed", static_cast<long long>(run.counts.removed));
  namedNumbers(json, "players_removed", view.names.playersBack);
  json.memberInteger("released", static_cast<long long>(run.counts.released));
  namedNumbers(json, "players_let_go", view.names.letGo);
  json.memberInteger("teams_emptied", static_cast<long long>(run.counts.teamsEmptied));
  // The key has its own ending because teams_emptied is already taken by the count above; a second
  // member of that name would make the object ambiguous.
  namedNumbers(json, "teams_emptied_named", view.names.teamsEmptied);
  json.memberBoolean("undo_ready", view.undoReady);
  json.key("undone");
  // An object here means that the night was taken back, and gives the moment it happened. The
  // counts and names above are written in either case, so a reader must check this member before
  // relying on them.
  if (view.undone) {
    json.beginObject();
    dateMembers(json, "date", view.undone->date);
    json.member("time", view.undone->time);
    json.endObject();
  } else {
    json.null();
  }
  json.endObject();
}

void findings(JsonWriter& json, const std::vector<Finding>& list) {
  json.key("findings");
  json.beginArray();
  for (const Finding& finding : list) {
    json.beginObject();
    json.member("severity", severityText(finding.severity));
    json.member("kind", finding.kind);
    json.member("file", finding.file);
    json.member("message", finding.message);
    // A finding need not come with a code or a label. Both keys are written for every finding,
    // with null where there is no number.
    optionalInteger(json, "code", finding.code);
    optionalInteger(json, "label", finding.label);
    json.endObject();
  }
  json.endArray();
}

void nextStepMember(JsonWriter& json, const Report& report) {
  json.key("next_step");
  // The step is worked out from the whole report, and null means that there is none to give. Both
  // public functions call this, so the two forms agree.
  if (const std::optional<std::string> step = tonightNextStep(report)) {
    json.string(*step);
  } else {
    json.null();
  }
}

// Writes straight into the outer object, which the caller must have opened.
void heading(JsonWriter& json, const Report& report) {
  json.member("program", "grreport");
  json.member("version", std::string(projectVersion));
  dateMembers(json, "date", report.date);
  json.member("directory", report.directory);
}

}  // namespace

// The short form. Here "tonight" is only the outcome's text, whereas in the full report the same
// key holds an object, so a reader must know which form it has.
std::string jsonFindings(const Report& report) {
  JsonWriter json;
  json.beginObject();
  heading(json, report);
  json.member("tonight", outcomeText(report.tonight.outcome));
  // The status is worked out from the same findings that are listed below, so the number and the
  // list cannot disagree.
  json.memberInteger("exit_status", checkStatus(report.findings));
  nextStepMember(json, report);
  findings(json, report.findings);
  json.endObject();
  return json.finish();
}

// The full form. It takes no page options, so player names, positions and ship amounts are part of
// it, with nothing like the public page's omissions.
std::string jsonReport(const Report& report) {
  JsonWriter json;
  json.beginObject();
  heading(json, report);
  dateMembers(json, "last_run", report.lastRun);
  // Takes the undo overload and writes "undo"; the night itself follows near the end under
  // "last_night".
  lastNight(json, report.undo);
  json.key("left_out");
  json.beginArray();
  // Every entry is written, without the limit the HTML page sets on its list.
  for (const LeftOutEntry& entry : report.leftOut) {
    json.beginObject();
    json.member("name", entry.name);
    json.member("reason", entry.reason);
    json.endObject();
  }
  json.endArray();
  json.memberBoolean("player_file", report.playerFile);
  players(json, report);
  teams(json, report);
  held(json, report);
  json.key("gab");
  json.beginObject();
  json.memberInteger("records", static_cast<long long>(report.gab.records));
  json.memberInteger("in_use", static_cast<long long>(report.gab.inUse));
  json.memberInteger("erased_by_date", static_cast<long long>(report.gab.erasedByDate));
  json.endObject();
  season(json, report.season);
  ships(json, report.ships);
  map(json, report.map);
  tonight(json, report.tonight);
  pastErrors(json, report.pastErrors);
  history(json, report.history);
  nextStepMember(json, report);
  lastNight(json, report.lastNight);
  findings(json, report.findings);
  json.endObject();
  // Called only after the outer object is ended, when the text is complete.
  return json.finish();
}

}  // namespace grmaint
