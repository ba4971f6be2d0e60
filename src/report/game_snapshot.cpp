// Reading a game directory: the record files, then the text files
// (the day of the last run, the season schedule and the ship roster).
#include "report/game_snapshot.h"

#include <algorithm>
#include <cstring>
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
#include "rollover/announcements.h"
#include "run/config.h"

namespace grmaint {
namespace {

// Whether a byte is neither text nor NUL: a control byte other than NUL,
// DEL, or a byte above 127. A report judges every byte of every record, so
// eight bytes are judged at once, each by its low seven bits (no sum of two
// such bits carries into the next byte) and its high bit.
bool damagedBytes(std::string_view bytes) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highBits = 0x80 * ones;
  constexpr std::uint64_t lowBits = 0x7f * ones;
  std::uint64_t damaged = 0;
  std::size_t at = 0;
  for (; at + sizeof damaged <= bytes.size(); at += sizeof damaged) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    const std::uint64_t low = word & lowBits;
    const std::uint64_t notNul = (low + lowBits) & highBits;
    const std::uint64_t text = (low + 0x60 * ones) & highBits;  // 0x20 or more
    const std::uint64_t del = (low + ones) & highBits;          // 0x7f
    damaged |= (word & highBits) | del | (notNul & ~text);
  }
  for (; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if ((byte < 0x20 && byte != 0) || byte >= 0x7f) return true;
  }
  return damaged != 0;
}

// Room made at once for the records a file holds, so that the slots are not
// copied as they grow; a file that claims more grows its slots as it is read.
std::size_t reservedSlots(RecordNumber count) {
  constexpr RecordNumber atMost = 1 << 20;
  return static_cast<std::size_t>(std::clamp<RecordNumber>(count, 0, atMost));
}

// Visits every record of an open record file: `visit`(n, damaged). Its
// fields cover the whole record, so the record's bytes are judged at once;
// a snapshot of marks does not judge them.
template <typename Visit>
void eachRecord(RunState& run, GameSnapshot& snapshot, std::string_view name, RecordNumber count,
                std::size_t recordLength, SnapshotDepth depth, Visit visit) {
  const std::uint64_t length = run.channel.file().size();
  snapshot.recordFileBytes[std::string(name)] = length;
  const bool judged = depth == SnapshotDepth::whole;
  for (RecordNumber n = 1; n <= count; ++n) {
    run.channel.readRecord(n);
    const bool damaged = judged && (static_cast<std::uint64_t>(n) * recordLength > length ||
                                    damagedBytes(run.channel.recordBytes()));
    visit(n, damaged);
  }
  run.channel.closeFile();
}

// The records of the open file `name` (`count` of them, `countBefore` in the
// snapshot before) whose bytes the run may have changed, in order; nothing
// when any of them may have, or when their count changed.
std::optional<std::vector<RecordNumber>> changedRecords(const KnownChanges* changes,
                                                        std::string_view name, RecordNumber count,
                                                        std::size_t countBefore,
                                                        std::size_t recordLength) {
  if (changes == nullptr || changes->before == nullptr || !changes->changed ||
      static_cast<std::size_t>(count) != countBefore)
    return std::nullopt;
  const std::optional<std::vector<ByteRange>> ranges = changes->changed(std::string(name));
  if (!ranges) return std::nullopt;
  std::vector<RecordNumber> numbers;
  for (const ByteRange& range : *ranges) {
    if (range.end <= range.start) continue;
    const auto first = static_cast<RecordNumber>(range.start / recordLength) + 1;
    const RecordNumber last =
        std::min(count, static_cast<RecordNumber>((range.end - 1) / recordLength) + 1);
    for (RecordNumber n = first; n <= last; ++n) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// The marks of the open record file: those of `before` (one for each record
// of the snapshot before), read again for the records the run may have
// changed, or read for every record when that is not known. Closes the file.
template <typename Mark>
void markRecords(RunState& run, GameSnapshot& snapshot, std::string_view name, RecordNumber count,
                 std::size_t recordLength, const KnownChanges* changes, std::vector<bool> before,
                 std::vector<bool>& marks, Mark mark) {
  if (const std::optional<std::vector<RecordNumber>> numbers =
          changedRecords(changes, name, count, before.size(), recordLength)) {
    snapshot.recordFileBytes[std::string(name)] = run.channel.file().size();
    marks = std::move(before);
    for (const RecordNumber n : *numbers) {
      run.channel.readRecord(n);
      marks[static_cast<std::size_t>(n - 1)] = mark();
    }
    run.channel.closeFile();
    return;
  }
  marks.reserve(reservedSlots(count));
  eachRecord(run, snapshot, name, count, recordLength, SnapshotDepth::marks,
             [&](RecordNumber, bool) { marks.push_back(mark()); });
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
  // Today asked of the preview's clock once, as a pure question of the day.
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

// Reads the record files into the snapshot (its names already listed): the
// slots of their records, or only their marks.
void readRecordFiles(RunState& run, GameSnapshot& snapshot, SnapshotDepth depth,
                     const KnownChanges* changes) {
  FileChannel& channel = run.channel;
  const bool whole = depth == SnapshotDepth::whole;
  RecordMarks& marks = snapshot.marks;
  const GameSnapshot* before = changes != nullptr ? changes->before : nullptr;
  // The marks of the snapshot before, one for each of its records.
  const auto marksBefore = [&](const auto& slots, auto mark) {
    std::vector<bool> made;
    if (before == nullptr) return made;
    made.reserve(slots.size());
    for (const auto& slot : slots) made.push_back(mark(slot));
    return made;
  };
  if (snapshot.holds(std::string(playerRecord::fileName))) {
    openPlayerFile(run);
    refusePastLimit(run, playerRecord::fileName, run.playerCount);
    if (!whole) {
      markRecords(run, snapshot, playerRecord::fileName, run.playerCount,
                  playerRecord::recordLength, changes,
                  marksBefore(before ? before->players : snapshot.players,
                              [](const PlayerSlot& slot) { return slot.free; }),
                  marks.freePlayers, [&] { return isFreePlayerRecord(run); });
    } else {
      snapshot.players.reserve(reservedSlots(run.playerCount));
      eachRecord(run, snapshot, playerRecord::fileName, run.playerCount, playerRecord::recordLength,
                 depth, [&](RecordNumber, bool damaged) {
                   snapshot.players.push_back({.name = StoredField<playerRecord::nameWidth>(
                                                   channel.fieldView(playerRecord::nameField)),
                                               .lastDate = StoredField<playerRecord::lastDateWidth>(
                                                   channel.fieldView(playerRecord::lastDateField)),
                                               .free = isFreePlayerRecord(run),
                                               .damaged = damaged});
                 });
    }
  }
  if (snapshot.holds(std::string(stateRecord::fileName))) {
    openStateFile(run);
    refusePastLimit(run, stateRecord::fileName, run.stateCount);
    if (!whole) {
      markRecords(
          run, snapshot, stateRecord::fileName, run.stateCount, stateRecord::recordLength, changes,
          marksBefore(before ? before->states : snapshot.states,
                      [](const StateSlot& slot) { return slot.location == holdingLocation; }),
          marks.heldStates,
          [&] { return channel.fieldView(stateRecord::locationField) == holdingLocation; });
    } else {
      snapshot.states.reserve(reservedSlots(run.stateCount));
      eachRecord(
          run, snapshot, stateRecord::fileName, run.stateCount, stateRecord::recordLength, depth,
          [&](RecordNumber, bool damaged) {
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
  }
  if (snapshot.holds(std::string(teamRecord::fileName))) {
    openTeamFile(run);
    refusePastLimit(run, teamRecord::fileName, run.teamCount);
    const auto noMembers = [](std::string_view members) {
      return members.substr(0, teamRecord::noMembers.size()) == teamRecord::noMembers;
    };
    if (!whole) {
      markRecords(
          run, snapshot, teamRecord::fileName, run.teamCount, teamRecord::recordLength, changes,
          marksBefore(before ? before->teams : snapshot.teams,
                      [&](const TeamSlot& slot) { return noMembers(slot.members); }),
          marks.emptyTeams, [&] { return noMembers(channel.fieldView(teamRecord::membersField)); });
    } else {
      snapshot.teams.reserve(reservedSlots(run.teamCount));
      eachRecord(
          run, snapshot, teamRecord::fileName, run.teamCount, teamRecord::recordLength, depth,
          [&](RecordNumber, bool damaged) {
            const std::string_view members = channel.fieldView(teamRecord::membersField);
            snapshot.teams.push_back({.text1 = StoredField<teamRecord::text1Width>(
                                          channel.fieldView(teamRecord::text1Field)),
                                      .text2 = StoredField<teamRecord::text2Width>(
                                          channel.fieldView(teamRecord::text2Field)),
                                      .members = StoredField<teamRecord::membersWidth>(members),
                                      .damaged = damaged});
          });
    }
  }
  if (whole && snapshot.holds(std::string(gabRecord::fileName))) {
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
    // Left out of the preview, or unreadable there: nothing to tell.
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

// Runs `read` on the text file `name` when the game holds it; a file that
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

bool GameSnapshot::holds(const std::string& name) const {
  for (const std::string& present : names) {
    if (sameFileName(present, name, ignoreCase)) return true;
  }
  return false;
}

GameSnapshot readGameSnapshot(RunState& run, SnapshotDepth depth, const KnownChanges* changes) {
  GameSnapshot snapshot;
  snapshot.ignoreCase = run.platform.namesIgnoreCase();
  for (const DirectoryEntry& entry : run.platform.listDirectory()) {
    snapshot.names.push_back(entry.name);
  }
  readRecordFiles(run, snapshot, depth, changes);
  noteLength(run, snapshot, whoRecord::fileName);
  readTextFiles(run, snapshot);
  return snapshot;
}

}  // namespace grmaint
