// The life of the night's journal file, GRMAINT.UND: begun anew or added to
// for the day, its records gathered and written in order at the journal's
// end, the files the undo data moves aside counted, and its end. Whatever
// fails, the journal is given up: its kept files are removed, and what is
// left says why, told once on standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "undo/undo_journal.h"

namespace grmaint {

struct DayJournal;

// idle until begun; keeping while the night's undo data is whole so far;
// gaveUp once it could not be kept; finished once its end record is written.
enum class JournalState { idle, keeping, gaveUp, finished };

// What the beginning found of the directory.
struct JournalStart {
  // The names the day's earlier runs already cover, when the day's journal
  // is added to.
  std::vector<std::string> covered;
  // The regular files of the directory, when it could be listed.
  std::optional<std::vector<std::string>> present;
};

class JournalFile {
 public:
  explicit JournalFile(Platform& target) : target_(target) {}
  ~JournalFile();

  // Starts the journal of the run of `today` (MM-DD-YYYY): a journal of
  // another day (or one already undone) is discarded with its kept files and
  // a new one begun; the day's own is added to.
  JournalStart begin(const std::string& today) noexcept;
  JournalState state() const { return state_; }
  bool keeping() const { return state_ == JournalState::keeping; }

  // A record, or the pieces of a file, after those gathered so far.
  void add(const JournalRecord& record);
  void addPieces(const std::string& name, const std::vector<KeptPiece>& pieces);
  // The records gathered, written at the journal's end.
  void writePending();
  // The name of the next file the undo data moves aside, and that it was.
  std::string nextKeptName() { return keptFileName(nextKept_++); }
  void keptFileMade(const std::string& name) { keptFiles_.push_back(name); }
  // The files moved aside over the whole day.
  std::size_t keptFileCount() const { return keptFiles_.size(); }
  // Writes `end` and what is gathered before it, then closes the journal.
  void finish(const JournalRecord& end);
  // Discards the undo data and leaves a journal that says why, told once.
  void giveUp(const std::string& reason) noexcept;

 private:
  // Adds to the day's journal when it can be trusted; false when not.
  bool continueDay(const DayJournal& parsed, JournalStart& start);
  // Discards the old undo data and its kept files and begins a new journal.
  void startNew(const std::vector<std::string>& oldKept, JournalStart& start);
  void removeKeptFiles(const std::vector<std::string>& names) noexcept;

  Platform& target_;
  JournalState state_ = JournalState::idle;
  std::string date_;
  std::unique_ptr<File> file_;
  std::uint64_t end_ = 0;
  std::string pending_;
  bool oldJournal_ = false;             // a journal stood there when the run began
  std::vector<std::string> keptFiles_;  // of the whole day
  std::uint64_t nextKept_ = 1;
};

}  // namespace grmaint
