#include "report/tonight_preview.h"

#include <algorithm>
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

bool teamHadPlayer(std::string_view members) {
  for (std::size_t k = 1; k <= teamRecord::memberSlots; ++k) {
    if (memberSlotValue(members, k) > 0) return true;
  }
  return false;
}

void listFiles(TonightView& view, const GameSnapshot& before, const GameSnapshot& after,
               const std::set<std::string>& writtenNames) {
  std::set<std::string> written;
  for (const std::string& name : writtenNames) {
    if (after.holds(name)) written.insert(name);
  }
  for (const std::string& name : after.names) {
    if (!before.holds(name)) written.insert(name);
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
    case FileOperation::close:
      break;
  }
}

void PreviewPlatform::record(FileOperation operation, const std::string& fileName) {
  if (operation == FileOperation::write || operation == FileOperation::rename) {
    written_.insert(fileName);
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
  const RecordMarks& marks = after.marks;
  const auto removed = [&](std::size_t i) {
    return i < before.players.size() && !before.players[i].free &&
           (i >= marks.freePlayers.size() || marks.freePlayers[i]);
  };
  const auto add = [](ShownList<NamedRecord>& list, std::size_t i, std::string_view name) {
    if (list.keeps())
      list.add({static_cast<RecordNumber>(i + 1), trimmedField(name)});
    else
      list.countOnly();
  };
  for (std::size_t i = 0; i < before.players.size(); ++i) {
    if (removed(i)) add(view.playersRemoved, i, before.players[i].name);
  }
  for (std::size_t i = 0; i < before.teams.size() && i < marks.emptyTeams.size(); ++i) {
    if (teamHadPlayer(before.teams[i].members) && marks.emptyTeams[i]) {
      add(view.teamsEmptied, i, before.teams[i].text1);
    }
  }
  for (std::size_t i = 0; i < before.states.size() && i < marks.heldStates.size(); ++i) {
    if (before.states[i].location == holdingLocation && !marks.heldStates[i] && !removed(i)) {
      add(view.playersLetGo, i, i < before.players.size() ? before.players[i].name.view() : "");
    }
  }
  // The run frees a message only by erasing it, or by removing GAB.GRD (the
  // expiry that finds none left, the season reset, the wipe of the game); it
  // never shortens the file otherwise. The expiry tells the messages in use
  // that it erased; a file removed took every message in use with it.
  const std::string gabName(gabRecord::fileName);
  view.messagesErased = before.holds(gabName) && !after.holds(gabName) ? before.messages.inUse
                                                                       : summary.messagesErased;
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
                           AccessModel* access) {
  const std::uint64_t logSize = sizeOf(preview, std::string(errorLogName));
  preview.takeWrittenNames();  // the copy's own writes are no part of the run
  preview.guardWith(access);
  RunSummary summary;
  const int status = runMaintenance(preview, &summary);
  preview.guardWith(nullptr);
  const std::set<std::string> written = preview.takeWrittenNames();

  RunState run(preview);
  buildTables(run.tables);
  // Of the copy after the run only the marks of its records: the messages
  // are known from the run itself.
  const GameSnapshot after = readGameSnapshot(run, SnapshotDepth::marks);
  TonightView view = compareRun(before, after, written, status, summary);
  if (status == exitFailed) {
    for (std::string& line : linesFrom(preview, std::string(errorLogName), logSize)) {
      if (line.find_first_not_of('*') != std::string::npos)
        view.errorLog.push_back(std::move(line));
    }
    if (const std::optional<RunFailureRecord>& failure = summary.failure) {
      TonightFailure& failed = view.failure.emplace();
      failed.code = failure->code;
      failed.label = failure->label;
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
