#include "report/tonight_preview.h"

#include <algorithm>
#include <map>
#include <set>

#include "data/config_file.h"
#include "data/gab_file.h"
#include "data/game_files.h"
#include "data/player_file.h"
#include "data/run_state.h"
#include "data/state_file.h"
#include "data/step_labels.h"
#include "data/team_file.h"
#include "players/release.h"
#include "report/access_model.h"
#include "report/game_check.h"
#include "run/run_sequence.h"
#include "undo/undo_files.h"
#include "undo/undo_journal.h"

namespace grmaint {
namespace {

constexpr std::size_t longestLogTail = 4096;

std::uint64_t sizeOf(Platform& platform, const std::string& name) {
  try {
    return platform.openFile(name, OpenMode::readOnly)->size();
  } catch (const RunFailure&) {
    return 0;
  }
}

// The lines of `name` from `offset` on, without line ends and empty lines.
std::vector<std::string> linesFrom(Platform& platform, const std::string& name,
                                   std::uint64_t offset) {
  std::string tail(longestLogTail, '\0');
  try {
    const std::unique_ptr<File> file = platform.openFile(name, OpenMode::readOnly);
    tail.resize(file->readAt(offset, tail.data(), tail.size()));
  } catch (const RunFailure&) {
    return {};
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < tail.size()) {
    std::size_t end = tail.find('\n', start);
    if (end == std::string::npos) end = tail.size();
    std::string line = tail.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Every regular file of the preview with its length.
std::map<std::string, std::uint64_t> lengthsOf(Platform& files) {
  std::map<std::string, std::uint64_t> lengths;
  for (const DirectoryEntry& entry : files.listDirectory())
    if (entry.type == EntryType::regularFile) lengths[entry.name] = sizeOf(files, entry.name);
  return lengths;
}

// The bytes of new room the run took: a file written whole (a replacement
// renamed into place, the undo data's journal, a new file) takes its whole
// length while the old one still stands, a file written in place what it
// grew by, and a deleted file moved beside the undo data none.
// Without `journal`, the undo data's journal is left out; with `blocks`,
// each file's room is counted in whole blocks of roomBlock bytes, as a file
// system gives it.
std::uint64_t newRoom(const std::map<std::string, std::uint64_t>& before,
                      const std::map<std::string, std::uint64_t>& after,
                      const std::set<std::string>& whole, bool journal, bool blocks) {
  const auto room = [blocks](std::uint64_t from, std::uint64_t to) -> std::uint64_t {
    if (!blocks) return to - from;
    const auto blocksOf = [](std::uint64_t length) { return (length + roomBlock - 1) / roomBlock; };
    return (blocksOf(to) - blocksOf(from)) * roomBlock;
  };
  std::uint64_t bytes = 0;
  for (const auto& [name, length] : after) {
    if (isKeptFileName(name) || (!journal && name == undoJournalName)) continue;
    const auto old = before.find(name);
    if (whole.count(name) != 0 || old == before.end())
      bytes += room(0, length);
    else if (length > old->second)
      bytes += room(old->second, length);
  }
  return bytes;
}

// What the undo data that the run kept says of itself.
void describeUndo(TonightView& view, Platform& copy,
                  const std::map<std::string, std::uint64_t>& after,
                  const std::set<std::string>& named) {
  const std::string journalName(undoJournalName);
  for (const auto& [name, length] : after)
    if (isKeptFileName(name)) ++view.undoMoved;
  const auto journal = after.find(journalName);
  if (journal == after.end()) {
    const bool tried = named.count(journalName) != 0;
    view.noUndo = tried ? "GRMAINT.UND cannot be made in the game directory"
                        : "the run ends before it keeps any";
    return;
  }
  // A run that cannot keep its undo data leaves only a note of why.
  try {
    const std::optional<std::string> bytes =
        readWhole(copy, journal->first, std::min<std::uint64_t>(journal->second, 1U << 16));
    if (bytes) {
      for (const JournalRecord& record : parseJournal(*bytes).records) {
        if (record.type == RecordType::unavailable) {
          view.noUndo = record.other;
          return;
        }
      }
    }
  } catch (const RunFailure&) {
    // Longer than any note: the journal of a whole night.
  }
  view.undoBytes = journal->second;
}

void listFiles(TonightView& view, const GameSnapshot& before, const GameSnapshot& after,
               const std::set<std::string>& writtenNames) {
  std::set<std::string> written;
  for (const std::string& name : writtenNames) {
    // A deleted file moved beside the undo data is told as deleted.
    if (after.holds(name) && !isKeptFileName(name)) written.insert(name);
  }
  for (const std::string& name : after.names) {
    if (!before.holds(name) && !isKeptFileName(name)) written.insert(name);
  }
  for (const std::string& name : before.names) {
    if (!after.holds(name)) view.filesDeleted.push_back(name);
  }
  view.filesWritten.assign(written.begin(), written.end());
  std::sort(view.filesDeleted.begin(), view.filesDeleted.end());
}

// The denial that ended the run: the last one of its code before the error
// trap, whose own record in GRMAINT.ERR comes after it.
std::optional<Denial> fatalDenial(const AccessModel& access, int code) {
  const std::vector<Denial>& denials = access.denials();
  for (auto each = denials.rbegin(); each != denials.rend(); ++each) {
    if (static_cast<int>(each->code) == code && each->file != errorLogName) return *each;
  }
  return std::nullopt;
}

}  // namespace

PreviewPlatform::PreviewPlatform(std::unique_ptr<Platform> files, CalendarDate date,
                                 DateTime timeOfDay)
    : LoggingPlatform(std::move(files)), date_(date), timeOfDay_(timeOfDay) {}

PreviewPlatform::~PreviewPlatform() = default;

DateTime PreviewPlatform::now() {
  return {date_.year,      date_.month,       date_.day,
          timeOfDay_.hour, timeOfDay_.minute, timeOfDay_.second};
}

void PreviewPlatform::beforeOperation(const OperationCall& call) {
  if (access_ == nullptr) return;
  switch (call.operation) {
    case FileOperation::open:
      access_->open(call.fileName, call.mode);
      break;
    case FileOperation::replace:
      access_->replace(call.fileName, std::string(call.otherName));
      break;
    case FileOperation::rename:
      access_->rename(std::string(call.otherName), call.fileName);
      break;
    case FileOperation::remove:
      access_->remove(call.fileName);
      break;
    case FileOperation::list:
      access_->list();
      break;
    case FileOperation::lock:
      access_->lock();
      break;
    // What may be done with an open file was judged when it was opened; a
    // sync asks nothing of the directory.
    case FileOperation::sync:
    case FileOperation::size:
    case FileOperation::read:
    case FileOperation::write:
    case FileOperation::truncate:
    case FileOperation::flush:
    case FileOperation::writeBack:
    case FileOperation::close:
    case FileOperation::access:
      break;
  }
}

void PreviewPlatform::record(FileOperation operation, const std::string& fileName) {
  touched_.named.insert(fileName);
  if (operation == FileOperation::write || operation == FileOperation::rename) {
    touched_.written.insert(fileName);
  }
  if (operation == FileOperation::replace || operation == FileOperation::rename) {
    touched_.whole.insert(fileName);
  }
}

void PreviewPlatform::setCountingAside(bool aside) {
  if (access_ == nullptr) return;
  if (aside) {
    deniedBeforeAside_ = access_->denials().size();
  } else {
    access_->forgetDenialsFrom(deniedBeforeAside_);
  }
}

void PreviewPlatform::syncFile(const std::string& name) { observe({FileOperation::sync, name}); }

std::unique_ptr<DirectoryLock> PreviewPlatform::lockGameDirectory(const LockRequest&) {
  observe({FileOperation::lock, {}});
  return std::make_unique<DirectoryLock>();
}

TonightView compareRun(const GameSnapshot& before, const GameSnapshot& after,
                       const std::set<std::string>& writtenNames, int exitStatus,
                       const RunSummary& summary) {
  TonightView view;
  view.exitStatus = exitStatus;
  // Every count is the run's own, as its summary tells it (what each means:
  // data/night_account.h); the game before the run gives the names.
  const auto add = [](ShownList<NamedRecord>& list, std::int64_t number, std::string_view name) {
    if (list.keeps())
      list.add({static_cast<RecordNumber>(number), trimmedField(name)});
    else
      list.countOnly();
  };
  const auto playerName = [&before](std::int64_t number) -> std::string_view {
    const auto i = static_cast<std::size_t>(number - 1);
    return number >= 1 && i < before.players.size() ? before.players[i].name.view() : "";
  };
  for (const std::int64_t p : summary.playersRemoved) add(view.playersRemoved, p, playerName(p));
  for (const std::int64_t t : summary.teamsEmptied) {
    const auto i = static_cast<std::size_t>(t - 1);
    add(view.teamsEmptied, t,
        t >= 1 && i < before.teams.size() ? before.teams[i].text1.view() : "");
  }
  for (const std::int64_t p : summary.playersReleased) add(view.playersLetGo, p, playerName(p));
  for (const std::int64_t p : summary.heldMovedByReset)
    add(view.heldMovedByReset, p, playerName(p));
  view.movedByReset = summary.movedByReset;
  view.playersBefore = summary.playersAtGuard;
  view.playersAfter = summary.playersAtEnd;
  // The expiry tells the messages in use that it erased; a GAB.GRD that the
  // rollover or the wipe removed took every message in use with it.
  const std::string gabName(gabRecord::fileName);
  view.messagesErased = summary.messagesErased;
  if ((summary.seasonReset || summary.gameWiped) && before.holds(gabName) && !after.holds(gabName))
    view.messagesDeletedWithGab = before.messages.inUse.count();
  view.rollover = summary.seasonReset;
  view.wiped = exitStatus == exitDone && !after.holds(std::string(playerRecord::fileName));
  const ScheduleText& schedule = after.schedule;
  view.seasonOff = schedule.present && isSeasonOff(schedule.seasonLengthText);
  if (schedule.present && !view.seasonOff && schedule.rolloverGiven) {
    view.nextRollover = schedule.rolloverDate;
  }
  if (exitStatus == exitRefused) {
    view.outcome = TonightView::Outcome::refused;
  } else if (exitStatus == exitFailed) {
    view.outcome = TonightView::Outcome::failed;
  } else {
    view.outcome = view.wiped ? TonightView::Outcome::wiped : TonightView::Outcome::done;
  }
  listFiles(view, before, after, writtenNames);
  return view;
}

TonightView previewTonight(PreviewPlatform& preview, const GameSnapshot& before,
                           AccessModel* access, const GameView* gameView) {
  const std::uint64_t logSize = sizeOf(preview, std::string(errorLogName));
  const std::map<std::string, std::uint64_t> lengthsBefore = lengthsOf(preview);
  preview.takeTouchedNames();  // what came before is no part of the run
  preview.guardWith(access);
  RunSummary summary;
  // The undo data as the run keeps it, measured: the view counts its bytes
  // and keeps none of them.
  const int status = runMaintenance(preview, &summary, true, ".", true);
  preview.guardWith(nullptr);
  const PreviewPlatform::TouchedNames touched = preview.takeTouchedNames();

  RunState run(preview);
  buildTables(run.tables);
  // Of the game after the run only the marks of its records, read again only
  // where the view holds the run's changes: the messages are known from the
  // run itself.
  KnownChanges changes;
  if (gameView != nullptr) {
    changes.before = &before;
    changes.changed = [gameView](const std::string& name) { return gameView->changedRanges(name); };
  }
  const GameSnapshot after =
      readGameSnapshot(run, SnapshotDepth::marks, gameView != nullptr ? &changes : nullptr);
  TonightView view = compareRun(before, after, touched.written, status, summary);
  const std::map<std::string, std::uint64_t> lengthsAfter = lengthsOf(preview);
  view.bytesWritten = newRoom(lengthsBefore, lengthsAfter, touched.whole, true, false);
  view.gameBytesWritten = newRoom(lengthsBefore, lengthsAfter, touched.whole, false, true);
  if (status != exitRefused) describeUndo(view, preview, lengthsAfter, touched.named);
  if (status == exitFailed) {
    for (std::string& line : linesFrom(preview, std::string(errorLogName), logSize)) {
      if (line.find_first_not_of('*') != std::string::npos)
        view.errorLog.push_back(std::move(line));
    }
    if (const std::optional<RunFailureRecord>& failure = summary.failure) {
      TonightFailure& failed = view.failure.emplace();
      failed.code = failure->code;
      failed.label = labelNumber(failure->label);
      const std::optional<Denial> refused =
          access ? fatalDenial(*access, failure->code) : std::nullopt;
      failed.cause = failureCause(before, view, refused);
      failed.file = refused && static_cast<int>(refused->code) == failure->code
                        ? refused->file
                        : std::string(stepFile(failure->label));
    }
  }
  return view;
}

}  // namespace grmaint
