/*
 * Builds the nights that the undo tests run and drives runs, undos and journal edits on them. A
 * test usually calls prepare, takes gameFiles, runs with undo data kept, undoes, and compares
 * gameFiles again. The nights are built once and shared as constants, so each test writes them
 * into a GameDir of its own. restoreStop reads the journal as a history of restores, while
 * rewriteJournal decodes it, lets the caller edit the records and encodes them again with fitting
 * checks.
 */
#include "undo/undo_fixtures.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "data/file_channel.h"
#include "data/gab_file.h"
#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "run/run_sequence.h"
#include "run/undo_program.h"
#include "support/records.h"
#include "undo/undo_journal.h"

namespace grmaint::undoTest {
namespace {

using test::record;
using test::sloopStateRec;
using test::sloopWhoRec;

// Text and date vary and the other fields are fixed, so messages differ in age alone as far as
// expiry goes.
std::string message(std::string_view text, std::string_view date) {
  return record(gabRecord::widths, {"AB", "1", "03", "00", text, "", "", date});
}

// Ann active in team 1, Bob gone in team 1, Cid gone, Dee held for three
// days, Eve active without a date; old and fresh messages.
std::map<std::string, std::string> richGame(const std::string& rolloverDate) {
  const test::SloopCrew crew = test::sloopCrew();
  std::string gab;
  // Of the 40 messages, those at 0, 3, up to 39 carry the old date: 14 old, 26 fresh. On the night
  // of March 1, 1991 they are 58 and 2 days old.
  for (int i = 0; i < 40; ++i)
    gab += message("message " + std::to_string(i), i % 3 == 0 ? "01-02-1991" : "02-27-1991");
  // The second line of GRMAINT.CFG sets the kind of night: 03-01-1991 is the nights' own date and
  // brings the rollover, 06-01-1991 is still ahead.
  return {
      {"DATE.GRD", "02-28-1991\r\n"},
      {"GRMAINT.CFG", "90\r\n" + rolloverDate + "\r\n"},
      {"HELLO.TXT", "Welcome aboard\r\n0215Rollover on March 1, 1990\r\n"},
      {"SHIPS.GRD", "1,13,1000\r\n"},
      {"SAILORS.GRD", crew.players},
      {"GREEF.GRD", crew.states},
      {"WHO.GRD", crew.whos},
      {"TEAM.GRD", crew.teams},
      {"GAB.GRD", gab},
      {"OTHER.GRD", "a file of the game's pattern\r\n"},
      {"NOTES.TXT", "not ours\n"},
      {"GRMAINT.ERR", "old record\r\n"},
  };
}

// The three player files are replaced together, so that they agree on Bob as the one player left.
std::map<std::string, std::string> lastPlayerGone() {
  std::map<std::string, std::string> files = richGame("06-01-1991");
  files["SAILORS.GRD"] = record(playerRecord::widths, {"Bob", "b", "01-01-1991"});
  files["GREEF.GRD"] = sloopStateRec("1113", "1", "", "1");
  files["WHO.GRD"] = sloopWhoRec("1113", "Bob");
  return files;
}

}  // namespace

// Tests pick nights by index, 0 for the rollover and 1 for the ordinary night, so the order must
// stay.
const std::vector<Night>& nights() {
  static const std::vector<Night> all = {
      {"rollover night", {1991, 3, 1, 4, 5, 6}, richGame("03-01-1991")},
      {"ordinary night", {1991, 3, 1, 4, 5, 6}, richGame("06-01-1991")},
      {"wipe night", {1991, 3, 1, 4, 5, 6}, lastPlayerGone()},
  };
  return all;
}

const Night& longExpiryNight() {
  static const Night night = [] {
    Night expiry = nights()[1];
    expiry.name = "long expiry night";
    // Copied before the loop, as the string it comes from grows there. Appending whole sets keeps
    // records unbroken and the share of old messages at 14 in 40.
    const std::string messages = expiry.files.at("GAB.GRD");
    while (expiry.files["GAB.GRD"].size() < 2 * FileChannel::readAheadSize + 100000)
      expiry.files["GAB.GRD"] += messages;
    return expiry;
  }();
  return night;
}

void prepare(GameDir& game, const Night& night) {
  for (const auto& [name, content] : night.files) game.write(name, content);
  game.platform().setNow(night.when);
}

// Names of more than four characters ending in .TMP are left out: A.TMP is skipped, a file called
// just .TMP is not.
std::map<std::string, std::string> gameFiles(const GameDir& game) {
  std::map<std::string, std::string> files;
  for (const std::string& name : game.gameNames()) {
    if (name == "GRMAINT.ERR" || name == "GRMAINT.LOG" || name == "GRMAINT.LCK" ||
        name == "GRMAINT.WLK")
      continue;
    // A temporary file that a stop left is the next run's to remove.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".TMP") == 0) continue;
    files[name] = game.read(name);
  }
  return files;
}

void failOperation(GameDir& game, long nth, FailureCode code) {
  game.platform().addFault(test::FaultRule{std::nullopt, std::nullopt, nth, false, code, true});
}

int runKeepingUndo(Platform& platform) { return runMaintenance(platform, nullptr, true); }
int runKeepingUndo(GameDir& game) {
  return runMaintenance(game.platform(), nullptr, true, game.path());
}

UndoResult undo(Platform& platform, bool dryRun) {
  UndoResult result;
  LockRequest request = runLockRequest(platform);
  if (dryRun) request.use = LockUse::report;
  // Returning true tells the undo that its text was written.
  result.status = undoProgram(platform, dryRun, request, [&result](std::string_view text) {
    result.out.append(text);
    return true;
  });
  return result;
}

UndoResult undo(GameDir& game, bool dryRun) {
  // The platform's errors pile up over calls, so the length before marks where this undo's own
  // begin.
  const std::size_t before = game.platform().errors().size();
  UndoResult result = undo(game.platform(), dryRun);
  result.err = game.platform().errors().substr(before);
  return result;
}

// Flips one bit of the byte at `offset` of `name` (from the end when negative).
void flipByte(GameDir& game, const std::string& name, std::int64_t offset) {
  std::string bytes = game.read(name);
  // In a file of 10 bytes, -1 gives 9. An offset of -11 wraps to a huge index, which at() answers
  // with an exception.
  const auto at = static_cast<std::size_t>(
      offset < 0 ? static_cast<std::int64_t>(bytes.size()) + offset : offset);
  bytes.at(at) ^= 1;
  game.write(name, bytes);
}

// Replays the records in order. After undoBegun, undoChanging A, undoProgress with A, undoChanging
// B, the result is A noted and B changing; a following undone clears it all.
std::optional<RestoreStop> restoreStop(const GameDir& game) {
  if (!game.exists(std::string(undoJournalName))) return std::nullopt;
  const ParsedJournal journal = parseJournal(game.read(std::string(undoJournalName)));
  std::optional<RestoreStop> stop;
  for (const JournalRecord& record : journal.records) {
    if (record.type == RecordType::undoBegun) stop.emplace();
    if (record.type == RecordType::undone) stop.reset();
    if (!stop) continue;
    if (record.type == RecordType::undoProgress) {
      stop->changing.clear();
      for (const FileSum& sum : record.sums) stop->noted.insert(sum.name);
    }
    if (record.type == RecordType::undoChanging) stop->changing.insert(record.name);
  }
  // Searches backwards for the last end record and adds its sums here, because the loop above
  // starts with empty sets at undoBegun. Counting k down to 1 keeps the unsigned index from
  // wrapping.
  for (std::size_t k = journal.records.size(); stop && k > 0; --k) {
    if (journal.records[k - 1].type != RecordType::end) continue;
    for (const FileSum& sum : journal.records[k - 1].sums) stop->noted.insert(sum.name);
    break;
  }
  return stop;
}

bool stoppedAt(GameDir& game, long point, int (*step)(GameDir&)) {
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  // The child shares the directory but not the memory: its file changes stay, while its crash
  // point and messages are lost to the parent. _Exit skips destructors and exit handlers.
  if (child == 0) {
    game.platform().crashAt(point);
    step(game);
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that got through `step` exits with 0, and one ended by a signal has not exited at all;
  // both give false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 137;
}

void rewriteJournal(GameDir& game, const std::function<void(std::vector<JournalRecord>&)>& change) {
  const ParsedJournal parsed = parseJournal(game.read(std::string(undoJournalName)));
  std::vector<JournalRecord> records = parsed.records;
  change(records);
  std::string bytes = encodeHeader(parsed.date);
  for (const JournalRecord& record : records) encodeRecord(record, bytes);
  game.write(std::string(undoJournalName), bytes);
}

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : bytes) {
    // The cast keeps a byte such as 0x80 from being sign-extended and touching the upper bits of
    // the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

void putInTurn(std::string& file, const std::vector<Put>& puts) {
  for (const Put& put : puts) {
    // Growing first fills a gap with zeros and gives replace a valid offset: 2 bytes at 5 in a
    // file of 3 make it 7 long, with zeros at 3 and 4.
    if (file.size() < put.offset + put.bytes.size()) file.resize(put.offset + put.bytes.size());
    file.replace(put.offset, put.bytes.size(), put.bytes);
  }
}

}  // namespace grmaint::undoTest
