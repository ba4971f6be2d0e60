#include "undo/undo_restore.h"

#include <algorithm>
#include <map>
#include <optional>

#include "data/text_file.h"
#include "undo/undo_files.h"

namespace grmaint {
namespace {

constexpr std::uint64_t longestJournal = 4ULL * 1024 * 1024 * 1024;
const std::string journalName(undoJournalName);

using Verdict = UndoPlan::Verdict;

bool has(const ParsedJournal& journal, RecordType type) {
  return std::any_of(journal.records.begin(), journal.records.end(),
                     [type](const JournalRecord& r) { return r.type == type; });
}

// Whether anything stands under `name`.
bool lookedUp(Platform& platform, const std::string& name) {
  try {
    platform.openFile(name, OpenMode::readOnly);
    return true;
  } catch (const RunFailure& failure) {
    if (failure.code() == FailureCode::notFound) return false;
    if (failure.code() == FailureCode::notAFile || failure.code() == FailureCode::permissionDenied)
      return true;
    throw;
  }
}

void refuse(UndoPlan& plan, Verdict verdict, std::string why) {
  plan.verdict = verdict;
  plan.why = std::move(why);
}

// A kept file as it stands: its length, or nothing when it is not there.
// Throws outOfRange-free RunFailure(notAFile) for a link or a file with links.
std::optional<std::uint64_t> keptLength(Platform& platform, const std::string& name) {
  try {
    std::unique_ptr<File> file = platform.openFile(name, OpenMode::readOnly);
    const std::uint64_t size = file->size();
    file->close();
    return size;
  } catch (const RunFailure& failure) {
    if (failure.code() == FailureCode::notFound) return std::nullopt;
    throw;
  }
}

// The content checks that need the order of the records: every range lies
// within the length its file had when the run first opened it, and every
// kept file is there as it was moved.
std::string contentDamage(Platform& platform, const UndoPlan& plan) {
  std::map<std::string, std::uint64_t> lengths;
  for (const JournalRecord& record : plan.journal.records) {
    switch (record.type) {
      case RecordType::begin:
        lengths.clear();
        break;
      case RecordType::fileState:
        lengths[record.name] = record.existed ? record.size : 0;
        break;
      case RecordType::range: {
        const auto found = lengths.find(record.name);
        if (found == lengths.end() || record.offset > found->second ||
            found->second - record.offset < record.bytes.size())
          return "a range of " + record.name + " lies past the length the file had";
        break;
      }
      case RecordType::moved: {
        lengths.erase(record.name);
        std::optional<std::uint64_t> length;
        try {
          length = keptLength(platform, record.other);
        } catch (const RunFailure& failure) {
          if (failure.code() != FailureCode::notAFile) throw;
          return record.other + " is no file of its own (a link, or a file with other links)";
        }
        if (length && *length != record.size)
          return record.other + " is no longer the " + record.name + " that the run kept there";
        if (!length && !plan.resuming && !lookedUp(platform, record.name))
          return "the kept " + record.name + " (" + record.other + ") is missing";
        break;
      }
      default:
        break;
    }
  }
  return "";
}

void addOnce(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// What the restore does to each file, by the earliest record of it: that one
// tells what the file was before the day.
void listEffects(UndoPlan& plan) {
  std::vector<std::string> seen;
  for (const JournalRecord& record : plan.journal.records) {
    if (record.type == RecordType::changed)
      for (const std::string& name : record.names) addOnce(plan.changedBetweenRuns, name);
    const bool aboutFile = record.type == RecordType::fileState ||
                           record.type == RecordType::range || record.type == RecordType::whole ||
                           record.type == RecordType::moved;
    if (!aboutFile || std::find(seen.begin(), seen.end(), record.name) != seen.end()) continue;
    seen.push_back(record.name);
    if (record.type == RecordType::moved)
      plan.putBack.push_back(record.name);
    else if (record.existed || record.type == RecordType::range)
      plan.restored.push_back(record.name);
    else
      plan.removed.push_back(record.name);
  }
}

void removeIfThere(Platform& platform, const std::string& name) {
  try {
    platform.removeFile(name);
  } catch (const RunFailure& failure) {
    if (failure.code() != FailureCode::notFound) throw;
  }
}

// The journal as a restore appends to it: each record reaches the file (the
// system's cache) before the restore goes on.
class JournalAppender {
 public:
  JournalAppender(Platform& platform, std::uint64_t end)
      : file_(platform.openFile(journalName, OpenMode::readWrite)), end_(end) {
    file_->truncate(end_);  // a record cut short by a stop
  }
  void append(const JournalRecord& record) {
    std::string bytes;
    encodeRecord(record, bytes);
    file_->writeAt(end_, bytes);
    end_ += bytes.size();
  }
  void close() {
    file_->flush();
    file_->close();
  }

 private:
  std::unique_ptr<File> file_;
  std::uint64_t end_;
};

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

}  // namespace

UndoPlan planUndo(Platform& platform) {
  UndoPlan plan;
  std::optional<std::string> bytes;
  try {
    bytes = readWhole(platform, journalName, longestJournal);
  } catch (const RunFailure& failure) {
    if (failure.code() != FailureCode::outOfRange) throw;
    refuse(plan, Verdict::damaged, "GRMAINT.UND is far longer than any night's undo data");
    return plan;
  }
  if (!bytes) {
    if (lookedUp(platform, journalName)) {
      refuse(plan, Verdict::damaged, "GRMAINT.UND is no file (a link or a directory)");
    } else {
      refuse(plan, Verdict::nothing, "there is no undo data (GRMAINT.UND) in this directory");
    }
    return plan;
  }
  plan.journal = parseJournal(*bytes);
  const ParsedJournal& journal = plan.journal;
  plan.date = journal.date;
  if (!journal.headerValid && bytes->size() < journalHeaderSize) {
    // A run stopped before its first record, before it changed anything.
    refuse(plan, Verdict::nothing, "the undo data (GRMAINT.UND) holds no run");
    return plan;
  }
  if (!journal.headerValid) {
    refuse(plan, Verdict::damaged, "GRMAINT.UND does not begin as undo data does");
    return plan;
  }
  for (const JournalRecord& record : journal.records) {
    if (record.type == RecordType::unavailable) {
      refuse(plan, Verdict::unavailable,
             "the run of " + plan.date + " could not keep its undo data (" + record.other + ")");
      return plan;
    }
  }
  if (!journal.damage.empty()) {
    refuse(plan, Verdict::damaged, "GRMAINT.UND is damaged: " + journal.damage);
    return plan;
  }
  if (has(journal, RecordType::undone)) {
    refuse(plan, Verdict::undone, "the run of " + plan.date + " was already taken back");
    return plan;
  }
  plan.resuming = has(journal, RecordType::undoBegun);
  const std::size_t start = lastRunStart(journal);
  if (start == journal.records.size()) {
    refuse(plan, journal.badTail ? Verdict::incomplete : Verdict::nothing,
           "GRMAINT.UND holds no run");
    return plan;
  }
  const JournalRecord* end = nullptr;
  for (std::size_t i = start; i < journal.records.size(); ++i)
    if (journal.records[i].type == RecordType::end) end = &journal.records[i];
  const std::string boot = platform.bootId();
  const bool sameBoot = !boot.empty() && journal.records[start].other == boot;
  if (journal.badTail || end == nullptr) {
    // A run stopped dead leaves all it wrote in the system's cache, the
    // record it was appending perhaps cut short (the change that record
    // covers was never made); after a restart, what had not reached the
    // disk may be lost.
    if (!sameBoot) {
      refuse(plan, Verdict::incomplete,
             "the undo data of the run of " + plan.date +
                 " is incomplete: the machine restarted before the run ended");
      return plan;
    }
    if (journal.badTail && !journal.cutShort) {
      refuse(plan, Verdict::damaged, "GRMAINT.UND is damaged: a record fails its check");
      return plan;
    }
  }
  const std::string damage = contentDamage(platform, plan);
  if (!damage.empty()) {
    refuse(plan, Verdict::damaged, "GRMAINT.UND is damaged: " + damage);
    return plan;
  }
  listEffects(plan);
  if (end != nullptr && !plan.resuming) {
    plan.checked = true;
    for (const FileSum& sum : end->sums)
      if (sumOf(platform, sum.name) != sum) plan.changed.push_back(sum.name);
    if (!plan.changed.empty()) {
      refuse(plan, Verdict::changed,
             "changed since the run of " + plan.date + ": " + listed(plan.changed));
      return plan;
    }
  }
  plan.verdict = Verdict::ready;
  return plan;
}

void carryOutUndo(Platform& platform, const UndoPlan& plan) {
  const std::vector<JournalRecord>& records = plan.journal.records;
  JournalAppender journal(platform, plan.journal.validLength);
  // The run's records end where the first restore began; a restore stopped
  // part-way goes on from the last record it noted as done.
  std::size_t left = records.size();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].type == RecordType::undoBegun && left == records.size()) left = i;
    if (records[i].type == RecordType::undoProgress && records[i].offset < left)
      left = static_cast<std::size_t>(records[i].offset);
  }
  if (!plan.resuming) journal.append({.type = RecordType::undoBegun});
  std::string openName;
  std::unique_ptr<File> open;
  const auto closeOpen = [&] {
    if (!open) return;
    std::unique_ptr<File> file = std::move(open);
    file->flush();
    file->close();
  };
  const auto fileFor = [&](const std::string& name) -> File& {
    if (!open || openName != name) {
      closeOpen();
      open = platform.openFile(name, OpenMode::readWrite);
      openName = name;
    }
    return *open;
  };
  // Backwards, so that of all the day's records of a range the earliest one,
  // from before the day, is written last. Writing a range back or cutting a
  // file to its length may be done twice; a removal or a move back is noted
  // as done, so that a later removal of the same name is never done again
  // after an earlier move back.
  for (std::size_t i = left; i > 0; --i) {
    const JournalRecord& record = records[i - 1];
    bool noted = false;
    switch (record.type) {
      case RecordType::range:
        fileFor(record.name).writeAt(record.offset, record.bytes);
        break;
      case RecordType::fileState:
        if (record.existed) {
          fileFor(record.name).truncate(record.size);
        } else {
          if (openName == record.name) closeOpen();
          removeIfThere(platform, record.name);
          noted = true;
        }
        break;
      case RecordType::whole:
        if (openName == record.name) closeOpen();
        if (record.existed) {
          const std::string temp = replacementName(record.name);
          std::unique_ptr<File> file = platform.openReplacement(temp, record.name);
          file->writeAt(0, record.bytes);
          file->flush();
          file->close();
          platform.renameFile(temp, record.name);
        } else {
          removeIfThere(platform, record.name);
        }
        noted = true;
        break;
      case RecordType::moved:
        if (openName == record.name) closeOpen();
        if (keptLength(platform, record.other)) platform.renameFile(record.other, record.name);
        noted = true;
        break;
      default:
        break;
    }
    if (noted) journal.append({.type = RecordType::undoProgress, .offset = i - 1});
  }
  closeOpen();
  journal.append({.type = RecordType::undone});
  journal.close();
}

HistoryCounts countsTakenBack(const ParsedJournal& journal) {
  HistoryCounts back;
  bool first = true;
  for (const JournalRecord& record : journal.records) {
    if (record.type == RecordType::undoBegun) break;
    if (record.type != RecordType::counts) continue;
    const HistoryCounts run = countsOfNumbers(record.numbers);
    if (first) back.playersAfter = run.playersBefore;
    first = false;
    back.playersBefore = run.playersAfter;
    back.removed += run.removed;
    back.teamsEmptied += run.teamsEmptied;
    back.released += run.released;
    back.erased += run.erased;
    back.reset = back.reset || run.reset;
    back.wiped = back.wiped || run.wiped;
  }
  return back;
}

std::string undoPlanText(const UndoPlan& plan) {
  std::string text;
  if (plan.verdict != Verdict::ready) {
    text = "grmaint --undo would refuse: " + plan.why + "\n";
  } else {
    text = "grmaint --undo would take back the run of " + plan.date +
           (plan.resuming ? " (finishing an undo that stopped part-way)" : "") + ":\n";
  }
  if (plan.verdict == Verdict::ready || plan.verdict == Verdict::changed) {
    text += "  restore   " + listed(plan.restored) + "\n";
    text += "  remove    " + listed(plan.removed) + "\n";
    text += "  put back  " + listed(plan.putBack) + "\n";
    text += "  changed since the run: " +
            (plan.checked ? listed(plan.changed) : std::string("not known (the run did not end)")) +
            "\n";
    if (!plan.changedBetweenRuns.empty())
      text += "  changed between the day's runs: " + listed(plan.changedBetweenRuns) + "\n";
  }
  return text;
}

int undoProgram(Platform& platform, bool dryRun, const LockRequest& lock,
                const std::function<bool(std::string_view)>& show) {
  const std::chrono::milliseconds started = platform.monotonicTime();
  std::unique_ptr<DirectoryLock> held;
  UndoPlan plan;
  try {
    try {
      held = platform.lockGameDirectory(lock);
    } catch (const RunFailure& failure) {
      // A reader who may not open the lock file looks without the lock: it
      // changes nothing.
      if (!dryRun || failure.code() != FailureCode::permissionDenied ||
          failure.file() != gameLockFileName)
        throw;
    }
    plan = planUndo(platform);
  } catch (const RunFailure& failure) {
    platform.printError(std::string("grmaint: cannot read the undo data: ") + failure.what() +
                        "; nothing was changed\n");
    return 1;
  }
  if (dryRun) {
    if (!show(undoPlanText(plan))) return 1;
    return plan.verdict == Verdict::ready ? 0 : 2;
  }
  if (plan.verdict != Verdict::ready) {
    platform.printError("grmaint: --undo refused: " + plan.why + "; nothing was changed\n");
    return 2;
  }
  try {
    carryOutUndo(platform, plan);
  } catch (const RunFailure& failure) {
    platform.printError(std::string("grmaint: --undo failed part-way: ") + failure.what() +
                        "; run grmaint --undo again to finish it\n");
    return 1;
  }
  HistoryEntry entry;
  entry.outcome = HistoryEntry::Outcome::undone;
  entry.counts = countsTakenBack(plan.journal);
  entry.ms = static_cast<std::uint64_t>((platform.monotonicTime() - started).count());
  recordInHistory(platform, entry);
  show("Took back the run of " + plan.date + ": restored " + listed(plan.restored) + "; removed " +
       listed(plan.removed) + "; put back " + listed(plan.putBack) +
       ".\nThe next run does that night again unless its cause (the clock, GRMAINT.CFG) is "
       "fixed first; grreport --check tells what tonight's run would do.\n");
  return 0;
}

}  // namespace grmaint
