#include "undo/journal_file.h"

#include <algorithm>

#include "data/player_file.h"
#include "undo/journal_reader.h"
#include "undo/undo_files.h"

namespace grmaint {
namespace {

const std::string journalName(undoJournalName);

std::uint64_t keptNumber(const std::string& name) {
  return std::stoull(name.substr(undoJournalName.size() + 1));
}

}  // namespace

JournalFile::~JournalFile() = default;

JournalStart JournalFile::begin(const std::string& today) noexcept {
  date_ = today;
  JournalStart start;
  try {
    std::vector<std::string> oldKept;
    const std::optional<DayJournal> old = readDayJournal(target_, journalName);
    oldJournal_ = old.has_value();
    if (old) {
      oldKept = old->kept;
      // A run of the day stopped before its first record was whole changed
      // nothing: its journal holds no run, and this one begins anew.
      const bool noRun = !old->hasRun && old->damage.empty() && (!old->badTail || old->cutShort);
      if (old->headerValid && old->date == today && !old->undone && !old->undoBegun && !noRun) {
        if (continueDay(*old, start)) return start;
        startNew(oldKept, start);
        giveUp("the undo data of an earlier run today is incomplete or damaged");
        return start;
      }
    }
    startNew(oldKept, start);
  } catch (const std::exception& failure) {
    giveUp(failure.what());
  }
  return start;
}

bool JournalFile::continueDay(const DayJournal& parsed, JournalStart& start) {
  if (!parsed.damage.empty() || (parsed.badTail && !parsed.cutShort) || !parsed.hasRun ||
      parsed.unavailable)
    return false;
  const std::string boot = target_.bootId();
  if ((!parsed.runEnd || parsed.badTail) && (boot.empty() || parsed.runBoot != boot)) return false;
  start.covered.assign(parsed.names.begin(), parsed.names.end());
  JournalRecord changed{.type = RecordType::changed};
  if (parsed.runEnd) {
    for (const FileSum& sum : *parsed.runEnd)
      if (sumOf(target_, sum.name) != sum) changed.names.push_back(sum.name);
  }
  file_ = target_.openFile(journalName, OpenMode::readWrite);
  state_ = JournalState::keeping;
  file_->truncate(parsed.validLength);  // a record cut short by a stop
  end_ = parsed.validLength;
  keptFiles_ = parsed.kept;
  for (const std::string& name : parsed.kept) nextKept_ = std::max(nextKept_, keptNumber(name) + 1);
  add({.type = RecordType::begin, .other = boot});
  if (!changed.names.empty()) add(changed);
  return true;
}

void JournalFile::startNew(const std::vector<std::string>& oldKept, JournalStart& start) {
  // The old journal goes first, so that no journal is left that names a kept
  // file already removed. Where none was read, the new one's opening takes
  // whatever stands there away.
  if (oldJournal_) {
    try {
      target_.removeFile(journalName);
    } catch (const RunFailure& failure) {
      if (failure.code() != FailureCode::notFound) throw;
    }
  }
  std::vector<std::string> stale = oldKept;
  std::vector<std::string> present;
  try {
    for (const DirectoryEntry& entry : target_.listDirectory()) {
      if (isKeptFileName(entry.name)) stale.push_back(entry.name);
      if (entry.type == EntryType::regularFile) present.push_back(entry.name);
    }
    start.present = std::move(present);
  } catch (const RunFailure&) {
    // A directory that may not be listed: the old journal named its files.
  }
  removeKeptFiles(stale);
  // A file of its own, never one that stood there, with the game's bits.
  file_ = target_.openReplacement(journalName, std::string(playerRecord::fileName));
  state_ = JournalState::keeping;
  end_ = 0;
  pending_ = encodeHeader(date_);
  add({.type = RecordType::begin, .other = target_.bootId()});
}

void JournalFile::add(const JournalRecord& record) { encodeRecord(record, pending_); }

void JournalFile::addPieces(const std::string& name, const std::vector<KeptPiece>& pieces) {
  encodePieces(name, pieces, pending_);
}

void JournalFile::writePending() {
  if (pending_.empty()) return;
  if (pending_.size() > longestJournal - std::min(end_, longestJournal))
    failOutOfRange("the undo data would be longer than " + std::to_string(longestJournal) +
                   " bytes");
  file_->writeAt(end_, pending_);
  end_ += pending_.size();
  pending_.clear();
}

void JournalFile::finish(const JournalRecord& end) {
  add(end);
  writePending();
  file_->flush();
  file_->close();
  file_.reset();
  state_ = JournalState::finished;
}

void JournalFile::removeKeptFiles(const std::vector<std::string>& names) noexcept {
  for (const std::string& name : names) {
    try {
      target_.removeFile(name);
    } catch (const RunFailure&) {
      // Gone already, or left for the next night to try again.
    }
  }
}

void JournalFile::giveUp(const std::string& reason) noexcept {
  const bool told = state_ == JournalState::gaveUp;
  state_ = JournalState::gaveUp;
  // The journal file is made anew: the one in hand may be the one that failed.
  file_.reset();
  pending_.clear();
  removeKeptFiles(keptFiles_);
  keptFiles_.clear();
  // What is left says why, so that --undo can tell the operator; when even
  // that cannot be written, nothing is left.
  std::unique_ptr<File> journal;
  try {
    journal = target_.openReplacement(journalName, std::string(playerRecord::fileName));
    std::string note = encodeHeader(date_);
    encodeRecord({.type = RecordType::unavailable, .other = reason}, note);
    journal->writeAt(0, note);
    journal->close();
  } catch (const std::exception&) {
    journal.reset();
    try {
      target_.removeFile(journalName);
    } catch (const RunFailure&) {
      // Nothing more to be done; --undo finds no undo data of this night.
    }
  }
  if (!told) {
    target_.printError("grmaint: the undo data of this night could not be kept (" + reason +
                       "); grmaint --undo cannot take this night back\n");
  }
}

}  // namespace grmaint
