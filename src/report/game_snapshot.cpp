// Reading a copy of a game directory: the record files, then the text files
// (the day of the last run, the season schedule and the ship roster).
#include "report/game_snapshot.h"

#include <algorithm>
#include <optional>

#include "data/clock_text.h"
#include "data/gab_file.h"
#include "data/player_file.h"
#include "data/run_state.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "data/text_file.h"
#include "data/who_file.h"
#include "players/day_count.h"
#include "report/calendar.h"
#include "report/directory_copy.h"
#include "rollover/announcements.h"
#include "run/config.h"

namespace grmaint {
namespace {

bool damagedBytes(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != 0) || byte >= 0x7f) return true;
  }
  return false;
}

// Room made at once for the records a file holds, so that the slots are not
// copied as they grow; a file that claims more grows its slots as it is read.
std::size_t reservedSlots(RecordNumber count) {
  constexpr RecordNumber atMost = 1 << 20;
  return static_cast<std::size_t>(std::clamp<RecordNumber>(count, 0, atMost));
}

// Visits every record of an open record file: `visit`(n, damaged).
template <typename Visit>
void eachRecord(RunState& run, GameSnapshot& snapshot, std::string_view name, RecordNumber count,
                std::size_t recordLength, std::size_t fields, Visit visit) {
  const std::uint64_t length = run.channel.file().size();
  snapshot.recordFileBytes[std::string(name)] = length;
  for (RecordNumber n = 1; n <= count; ++n) {
    run.channel.readRecord(n);
    bool damaged = static_cast<std::uint64_t>(n) * recordLength > length;
    for (std::size_t k = 1; k <= fields && !damaged; ++k) {
      damaged = damagedBytes(run.channel.fieldView(k));
    }
    visit(n, damaged);
  }
  run.channel.closeFile();
}

// Refuses an open file whose records the report keeps one by one when it
// holds more of them than a report reads.
void refusePastLimit(RunState& run, std::string_view name, RecordNumber count) {
  if (count <= recordsReadAtMost) return;
  run.channel.closeFile();
  throw RunFailure(FailureCode::outOfRange,
                   std::string(name) + " holds " + std::to_string(count) +
                       " records, more than a report reads (" + std::to_string(recordsReadAtMost) +
                       ")",
                   std::string(name), "too many records");
}

// Counts the messages of the open GAB.GRD into the snapshot, and closes it.
// Records that lie wholly in holes of a sparse file are not read: NUL bytes
// are in use (not two blanks) and hold no date.
void readMessages(RunState& run, GameSnapshot& snapshot) {
  FileChannel& channel = run.channel;
  const std::string freeCode(gabRecord::codeWidth, ' ');
  // Today asked of the copy's clock once, as a pure question of the day.
  const TodayParts todayParts = todayPartsOf(run.platform.now());
  const std::optional<CalendarDate> today = parseCalendarDate(todayParts.text);
  GabCounts& messages = snapshot.messages;
  snapshot.recordFileBytes[std::string(gabRecord::fileName)] = channel.file().size();
  for (RecordNumber n = 1; n <= run.gabCount;) {
    const RecordNumber data = std::min(channel.nextRecordWithData(n), run.gabCount + 1);
    if (data > n) {
      messages.records += static_cast<std::size_t>(data - n);
      messages.inUse.addRange(n, data - 1);
      n = data;
      continue;
    }
    channel.readRecord(n);
    ++messages.records;
    const RecordNumber number = n++;
    if (channel.fieldView(gabRecord::codeField) == freeCode) continue;
    messages.inUse.add(number);
    const std::string_view date = channel.fieldView(gabRecord::dateField);
    // Never-written bytes, as in the records of a hole: no day at all.
    if (date.find_first_not_of('\0') == std::string_view::npos) continue;
    const Number elapsed = dayCount(date, todayParts, run.tables.monthDays).elapsedDays;
    if (elapsed > messageLifetime) ++messages.erasedByDate;
    // A date after today counts 0 days: only such a date is looked at again.
    if (elapsed != 0 || !today) continue;
    const std::optional<CalendarDate> day = parseCalendarDate(trimmedField(date));
    if (!day || dayNumber(*day) <= dayNumber(*today)) continue;
    if (++messages.laterDatedCount <= laterDatesKept) {
      messages.laterDated.push_back({number, std::string(date)});
    }
  }
  channel.closeFile();
}

// Reads the record files into the snapshot (its names already listed).
void readRecordFiles(RunState& run, GameSnapshot& snapshot, MessageReading messages) {
  FileChannel& channel = run.channel;
  if (snapshot.holds(std::string(playerRecord::fileName))) {
    openPlayerFile(run);
    refusePastLimit(run, playerRecord::fileName, run.playerCount);
    snapshot.players.reserve(reservedSlots(run.playerCount));
    eachRecord(run, snapshot, playerRecord::fileName, run.playerCount, playerRecord::recordLength,
               playerRecord::widths.size(), [&](RecordNumber, bool damaged) {
                 snapshot.players.push_back({.name = StoredField<playerRecord::nameWidth>(
                                                 channel.fieldView(playerRecord::nameField)),
                                             .lastDate = StoredField<playerRecord::lastDateWidth>(
                                                 channel.fieldView(playerRecord::lastDateField)),
                                             .free = isFreePlayerRecord(run),
                                             .damaged = damaged});
               });
  }
  if (snapshot.holds(std::string(stateRecord::fileName))) {
    openStateFile(run);
    refusePastLimit(run, stateRecord::fileName, run.stateCount);
    snapshot.states.reserve(reservedSlots(run.stateCount));
    eachRecord(run, snapshot, stateRecord::fileName, run.stateCount, stateRecord::recordLength,
               stateRecord::widths.size(), [&](RecordNumber, bool damaged) {
                 snapshot.states.push_back({.location = StoredField<stateRecord::locationWidth>(
                                                channel.fieldView(stateRecord::locationField)),
                                            .heldSince = StoredField<stateRecord::heldSinceWidth>(
                                                channel.fieldView(stateRecord::heldSinceField)),
                                            .teamFlag = StoredField<stateRecord::teamFlagWidth>(
                                                channel.fieldView(stateRecord::teamFlagField)),
                                            .teamNumber = StoredField<stateRecord::teamNumberWidth>(
                                                channel.fieldView(stateRecord::teamNumberField)),
                                            .damaged = damaged});
               });
  }
  if (snapshot.holds(std::string(teamRecord::fileName))) {
    openTeamFile(run);
    refusePastLimit(run, teamRecord::fileName, run.teamCount);
    eachRecord(run, snapshot, teamRecord::fileName, run.teamCount, teamRecord::recordLength,
               teamRecord::widths.size(), [&](RecordNumber, bool damaged) {
                 snapshot.teams.push_back({.text1 = channel.fieldText(teamRecord::text1Field),
                                           .text2 = channel.fieldText(teamRecord::text2Field),
                                           .members = channel.fieldText(teamRecord::membersField),
                                           .damaged = damaged});
               });
  }
  if (messages == MessageReading::counted && snapshot.holds(std::string(gabRecord::fileName))) {
    openGabFile(run);
    readMessages(run, snapshot);
  }
}

// The length of the record file that only the run reads (WHO.GRD), so that
// a torn record is told as it is in the others.
void noteLength(RunState& run, GameSnapshot& snapshot, std::string_view name) {
  if (!snapshot.holds(std::string(name))) return;
  try {
    snapshot.recordFileBytes[std::string(name)] =
        run.platform.openFile(std::string(name), OpenMode::readOnly)->size();
  } catch (const RunFailure&) {
    // Left out of the copy, or unreadable there: nothing to tell.
  }
}

// Plain decimal digits, at most nine of them.
bool isWholeNumberText(std::string_view text) {
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<ShipLine> shipLine(std::string_view line) {
  std::string_view parts[3];
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t comma = line.find(',');
    if ((comma == std::string_view::npos) != (k == 2)) return std::nullopt;
    parts[k] = line.substr(0, comma);
    line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    if (!isWholeNumberText(parts[k])) return std::nullopt;
  }
  return ShipLine{.first = numericValue(parts[0]),
                  .second = numericValue(parts[1]),
                  .amount = numericValue(parts[2])};
}

// Runs `read` on the text file `name` when the copy holds it; a file that
// cannot be read counts as not there.
template <typename Read>
bool readText(RunState& run, const GameSnapshot& snapshot, const std::string& name, Read read) {
  if (!snapshot.holds(name)) return false;
  try {
    TextReader reader(run.channel.openText(name, OpenMode::readOnly));
    read(reader);
    run.channel.closeFile();
    return true;
  } catch (const RunFailure&) {
    run.channel.abandon();
    return false;
  }
}

// Reads DATE.GRD, GRMAINT.CFG and SHIPS.GRD into the snapshot.
void readTextFiles(RunState& run, GameSnapshot& snapshot) {
  readText(run, snapshot, std::string(dayMarkerName),
           [&](TextReader& reader) { snapshot.lastRunDate = reader.readItem(); });

  ScheduleText& schedule = snapshot.schedule;
  schedule.present = readText(run, snapshot, std::string(configFileName), [&](TextReader& reader) {
    schedule.seasonLengthText = reader.readItem().value_or("");
    const std::optional<std::string> date = reader.readItem();
    schedule.rolloverGiven = date.has_value();
    schedule.rolloverDate = date.value_or(snapshot.lastRunDate.value_or(""));
  });

  if (snapshot.holds(std::string(announcementFileName))) {
    try {
      snapshot.textLines =
          textLinesOf(run.channel.openText(std::string(announcementFileName), OpenMode::readOnly),
                      keptAnnouncementLines + 1);
      run.channel.closeFile();
    } catch (const RunFailure&) {
      run.channel.abandon();
    }
  }

  ShipRoster& roster = snapshot.roster;
  roster.file = readText(run, snapshot, std::string(rosterFileName), [&](TextReader& reader) {
    while (std::optional<std::string> line = reader.readLine()) {
      const std::optional<ShipLine> ship = shipLine(*line);
      if (!ship) {
        ++roster.damagedLines;
      } else if (roster.rows.size() < shipLinesKept) {
        roster.rows.push_back(*ship);
      } else {
        ++roster.moreLines;
      }
    }
  });
}

}  // namespace

std::string trimmedField(std::string_view field) {
  std::size_t end = field.size();
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  return std::string(field.substr(0, end));
}

bool GameSnapshot::holds(const std::string& name) const {
  for (const std::string& present : names) {
    if (sameFileName(present, name, ignoreCase)) return true;
  }
  return false;
}

GameSnapshot readGameSnapshot(RunState& run, MessageReading messages) {
  GameSnapshot snapshot;
  snapshot.ignoreCase = run.platform.namesIgnoreCase();
  for (const DirectoryEntry& entry : run.platform.listDirectory()) {
    snapshot.names.push_back(entry.name);
  }
  readRecordFiles(run, snapshot, messages);
  noteLength(run, snapshot, whoRecord::fileName);
  readTextFiles(run, snapshot);
  return snapshot;
}

}  // namespace grmaint
