// Deciding whether the undo data takes the game back: one pass over the
// journal, in chunks, that checks every record and gathers what the decision
// and the restore need (never the records themselves), then the game's files
// against what the run left.
#include "undo/undo_plan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "text/text_helpers.h"
#include "undo/history_log.h"
#include "undo/journal_reader.h"
#include "undo/undo_files.h"

namespace grmaint {
namespace {

const std::string journalName(undoJournalName);
// The restore reads the journal back this much at a time.
constexpr std::uint64_t markedBytes = 256 * 1024;

using Verdict = UndoPlan::Verdict;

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

// What a refusal says reaches the terminal: names and texts of the journal
// in it are shown as every message shows a text.
void refuse(UndoPlan& plan, Verdict verdict, const std::string& why) {
  plan.verdict = verdict;
  plan.why = printable(why);
}

// Names in their order of first coming, each once, at most as many as a
// night covers; looked up in a set, so that a journal that repeats names
// costs no more than one that does not.
class NameList {
 public:
  explicit NameList(std::vector<std::string>& names) : names_(names) {}
  // False when the list is full and `name` is new; true and `added` when added.
  bool add(const std::string& name, bool& added) {
    added = false;
    if (seen_.count(name) != 0) return true;
    if (seen_.size() >= mostCoveredNames) return false;
    seen_.insert(name);
    names_.push_back(printable(name));
    added = true;
    return true;
  }
  bool add(const std::string& name) {
    bool added = false;
    return add(name, added);
  }

 private:
  std::vector<std::string>& names_;
  std::set<std::string> seen_;
};

// What the pass gathers, record by record.
class Facts {
 public:
  Facts(Platform& platform, UndoPlan& plan)
      : platform_(platform), plan_(plan), changedBetweenRuns_(plan.changedBetweenRuns) {}

  void take(const JournalRecord& record, std::size_t index, std::uint64_t offset) {
    count = index + 1;
    if (plan_.marks.empty() || offset - plan_.marks.back().offset >= markedBytes)
      plan_.marks.push_back({index, offset});
    switch (record.type) {
      case RecordType::begin:
        runStart = index;
        runBoot = record.other;
        endSums.reset();
        lengths_.clear();
        lastLength_ = lengths_.end();
        break;
      case RecordType::end:
        endSums = record.sums;
        break;
      case RecordType::unavailable:
        if (!unavailable) unavailable = record.other;
        break;
      case RecordType::undone:
        undone = true;
        break;
      case RecordType::undoBegun:
        if (!begun) toUndo = std::min(toUndo, index);
        begun = true;
        break;
      case RecordType::undoProgress:
        if (record.offset < toUndo) toUndo = static_cast<std::size_t>(record.offset);
        for (const FileSum& sum : record.sums) {
          if (noteSums.size() >= mostCoveredNames && noteSums.count(sum.name) == 0) {
            tooManyNames = true;
            break;
          }
          noteSums[sum.name] = sum;
        }
        changing.clear();
        break;
      case RecordType::undoChanging:
        if (changing.size() >= mostCoveredNames)
          tooManyNames = true;
        else
          changing.insert(record.name);
        break;
      case RecordType::counts:
        if (!begun) addCounts(countsOfNumbers(record.numbers));
        break;
      case RecordType::changed:
        for (const std::string& name : record.names)
          tooManyNames = tooManyNames || !changedBetweenRuns_.add(name);
        break;
      default:
        break;
    }
    if (!begun) players.take(record);
    judgeContent(record, index);
    listEffect(record, index);
  }

  NightNamesGatherer players;

  // The content checks that need the order of the records, as one that
  // resumes a restore and one that begins it judge them: every range lies
  // within the length its file had when the run first opened it, and every
  // kept file is there as it was moved (a restore stopped part-way may have
  // moved it back already).
  std::string contentDamage(bool resuming, std::size_t stillToUndo) const {
    std::string damage = resuming ? damageResuming_ : damageBeginning_;
    // A kept file that is missing while its name is absent too is damage,
    // unless a later record of the name found it there (a run stopped
    // before its move, then run again), the day's earliest record of it
    // tells what it was whole, or, resuming, its move back is done already
    // (and may have been followed by the removal of a file the night made).
    if (damage.empty())
      for (const auto& [name, missing] : missingKept_)
        if (!resuming || missing.first < stillToUndo) {
          damage = missing.second;
          break;
        }
    if (damage.empty() && failure_) throw *failure_;
    return damage;
  }

  // Of the files the plan lists, only those with a record still to be undone.
  void keepLeftToDo(std::vector<std::string>& names, std::size_t stillToUndo) const {
    std::erase_if(names, [&](const std::string& name) {
      const auto found = firstIndex_.find(name);
      return found != firstIndex_.end() && found->second >= stillToUndo;
    });
  }

  std::size_t count = 0;
  std::size_t toUndo = static_cast<std::size_t>(-1);
  std::size_t runStart = static_cast<std::size_t>(-1);
  std::string runBoot;
  std::optional<std::vector<FileSum>> endSums;
  std::optional<std::string> unavailable;
  bool undone = false;
  bool begun = false;
  bool tooManyNames = false;
  // Of a restore that began: each file as its last note left it, and the
  // files it began to change since its last note.
  std::map<std::string, FileSum> noteSums;
  std::set<std::string> changing;

 private:
  void addCounts(const HistoryCounts& run) {
    HistoryCounts& back = plan_.takenBack;
    if (firstCounts_) back.playersAfter = run.playersBefore;
    firstCounts_ = false;
    back.playersBefore = run.playersAfter;
    back.removed += run.removed;
    back.teamsEmptied += run.teamsEmptied;
    back.released += run.released;
    back.erased += run.erased;
    back.reset = back.reset || run.reset;
    back.wiped = back.wiped || run.wiped;
  }

  void damage(const std::string& what, bool whenResuming) {
    if (damageBeginning_.empty()) damageBeginning_ = what;
    if (whenResuming && damageResuming_.empty()) damageResuming_ = what;
  }

  void judgeContent(const JournalRecord& record, std::size_t index) {
    if (failure_) return;  // what comes after a file that cannot be looked at is not judged
    switch (record.type) {
      case RecordType::fileState:
        lengths_[record.name] = record.existed ? record.size : 0;
        lastLength_ = lengths_.end();
        if (record.existed) missingKept_.erase(record.name);
        break;
      case RecordType::whole:
        if (record.existed) missingKept_.erase(record.name);
        break;
      case RecordType::range:
      case RecordType::pieces: {
        // Ranges come in runs of one file: its entry is looked up once a run.
        if (lastLength_ == lengths_.end() || lastLength_->first != record.name)
          lastLength_ = lengths_.find(record.name);
        const auto within = [this](std::uint64_t offset, std::uint64_t length) {
          return lastLength_ != lengths_.end() && offset <= lastLength_->second &&
                 lastLength_->second - offset >= length;
        };
        bool inside =
            record.type == RecordType::range ? within(record.offset, record.bytes.size()) : true;
        for (const RecordPiece& piece : record.pieces)
          inside = inside && within(piece.offset, piece.length);
        if (!inside)
          damage("a range of " + record.name + " lies past the length the file had", true);
        break;
      }
      case RecordType::moved: {
        lengths_.erase(record.name);
        lastLength_ = lengths_.end();
        if (!damageResuming_.empty()) break;
        try {
          // The kept file's content is proved by its checksum before any
          // write: a changed byte is as much damage as a changed length. A
          // restore stopped part-way may have written into the file it moved
          // back, the move lost to a power cut and the writes not: resumed,
          // it writes those bytes again.
          const FileSum kept = sumOf(platform_, record.other);
          const std::string notKept =
              record.other + " is no longer the " + record.name + " that the run kept there";
          if (kept.kind == FileSum::other)
            damage(record.other + " is no file of its own (a link, or a file with other links)",
                   true);
          else if (kept.kind == FileSum::regular && kept.size != record.size)
            damage(notKept, true);
          else if (kept.kind == FileSum::regular && kept.hash != record.hash)
            damage(notKept, false);
          missingKept_.erase(record.name);
          if (kept.kind == FileSum::absent && wholeBefore_.count(record.name) == 0 &&
              !lookedUp(platform_, record.name))
            missingKept_.emplace(
                record.name, std::make_pair(index, "the kept " + record.name + " (" + record.other +
                                                       ") is missing"));
        } catch (const RunFailure& failure) {
          failure_ = failure;
        }
        break;
      }
      default:
        break;
    }
  }

  // What the restore does to each file, by the earliest record of it: that
  // one tells what the file was before the day.
  void listEffect(const JournalRecord& record, std::size_t index) {
    const bool ranges = record.type == RecordType::range || record.type == RecordType::pieces;
    const bool aboutFile = ranges || record.type == RecordType::fileState ||
                           record.type == RecordType::whole || record.type == RecordType::moved;
    if (!aboutFile || (seenAny_ && lastSeen_ == record.name)) return;
    seenAny_ = true;
    lastSeen_ = record.name;
    bool added = false;
    if (!seen_.add(record.name, added)) {
      tooManyNames = true;
      return;
    }
    if (!added) return;
    firstIndex_[record.name] = index;
    if (record.type == RecordType::whole ||
        (record.type == RecordType::fileState && !record.existed))
      wholeBefore_.insert(record.name);
    if (record.type == RecordType::moved)
      plan_.putBack.push_back(printable(record.name));
    else if (record.existed || ranges)
      plan_.restored.push_back(printable(record.name));
    else if (lookedUp(platform_, record.name))
      // A file the night made and deleted again is not there to remove.
      plan_.removed.push_back(printable(record.name));
  }

  Platform& platform_;
  UndoPlan& plan_;
  bool firstCounts_ = true;
  std::map<std::string, std::uint64_t> lengths_;
  std::map<std::string, std::uint64_t>::const_iterator lastLength_ = lengths_.end();
  NameList changedBetweenRuns_;
  std::vector<std::string> seenNames_;
  NameList seen_{seenNames_};
  bool seenAny_ = false;
  std::string lastSeen_;
  std::string damageBeginning_;
  std::string damageResuming_;
  // By name: the last move of it, when its kept file and the name are both missing.
  std::map<std::string, std::pair<std::size_t, std::string>> missingKept_;
  std::map<std::string, std::size_t> firstIndex_;  // each listed file's earliest record
  // Files whose earliest record tells all they were before the day (a text
  // kept whole, or no file): a kept file of theirs is not needed for that.
  std::set<std::string> wholeBefore_;
  std::optional<RunFailure> failure_;
};

// A restore that stopped part-way is finished only over the game it left:
// every file as its last note left it, or, where no note covers it, as the
// run left it. A file the restore began to change after its last note (a
// stop that came before the next note) may be anywhere between the two.
void judgeSinceStop(Platform& platform, const Facts& facts, UndoPlan& plan) {
  std::map<std::string, FileSum> expected;
  if (facts.endSums)
    for (const FileSum& sum : *facts.endSums) expected[sum.name] = sum;
  for (const auto& [name, sum] : facts.noteSums) expected[name] = sum;
  plan.checked = true;
  for (const auto& [name, sum] : expected)
    if (facts.changing.count(name) == 0 && sumOf(platform, name) != sum)
      plan.changed.push_back(name);
}

}  // namespace

UndoPlan planUndo(Platform& platform) {
  UndoPlan plan;
  std::unique_ptr<File> file;
  try {
    file = platform.openFile(journalName, OpenMode::readOnly);
  } catch (const RunFailure& failure) {
    if (failure.code() != FailureCode::notFound && failure.code() != FailureCode::notAFile) throw;
    if (lookedUp(platform, journalName)) {
      refuse(plan, Verdict::damaged, "GRMAINT.UND is no file (a link or a directory)");
    } else {
      refuse(plan, Verdict::nothing, "there is no undo data (GRMAINT.UND) in this directory");
    }
    return plan;
  }
  const std::uint64_t size = file->size();
  if (size > longestJournal) {
    refuse(plan, Verdict::damaged, "GRMAINT.UND is far longer than any night's undo data");
    return plan;
  }
  JournalReader reader(*file, size);
  plan.date = printable(reader.date());
  if (!reader.headerValid() && size < journalHeaderSize) {
    // A run stopped before its first record, before it changed anything.
    refuse(plan, Verdict::nothing, "the undo data (GRMAINT.UND) holds no run");
    return plan;
  }
  if (!reader.headerValid()) {
    std::string header(journalHeaderSize, '\0');
    header.resize(file->readAt(0, header.data(), header.size()));
    const std::uint32_t version = headerVersion(header);
    refuse(plan, Verdict::damaged,
           version != 0 ? "GRMAINT.UND is undo data of another grmaint (version " +
                              std::to_string(version) + "), which this one does not read"
                        : std::string("GRMAINT.UND does not begin as undo data does"));
    return plan;
  }
  Facts facts(platform, plan);
  JournalRecord record;
  // Undo data known to be damaged is read no further, so that what the pass
  // keeps stays within a night's names whatever follows.
  while (reader.damage().empty() && !facts.tooManyNames && reader.next(record))
    facts.take(record, reader.index(), reader.offset());
  file->close();
  plan.journalLength = reader.validLength();
  plan.toUndo = std::min(facts.toUndo, facts.count);
  plan.resuming = facts.begun && !facts.undone;

  if (facts.unavailable) {
    refuse(
        plan, Verdict::unavailable,
        "the run of " + plan.date + " could not keep its undo data (" + *facts.unavailable + ")");
    return plan;
  }
  std::string damage = reader.damage();
  if (damage.empty() && facts.tooManyNames) damage = "it names more files than any game has";
  if (!damage.empty()) {
    refuse(plan, Verdict::damaged, "GRMAINT.UND is damaged: " + damage);
    return plan;
  }
  if (facts.undone) {
    refuse(plan, Verdict::undone, "the run of " + plan.date + " was already taken back");
    return plan;
  }
  if (facts.runStart == static_cast<std::size_t>(-1)) {
    refuse(plan, reader.badTail() ? Verdict::incomplete : Verdict::nothing,
           "GRMAINT.UND holds no run");
    return plan;
  }
  // Once a restore has begun, the journal up to its beginning is on the
  // disk, and what follows is the restore's own notes, a last one perhaps
  // torn by a stop or a power cut. So is a tail after a finished run that
  // begins as the note of a restore's beginning: nothing was changed yet.
  const bool restoreBegun =
      plan.resuming || (facts.endSums && reader.badTail() &&
                        reader.tailType() == static_cast<unsigned>(RecordType::undoBegun));
  const std::string boot = platform.bootId();
  const bool sameBoot = !boot.empty() && facts.runBoot == boot;
  if ((reader.badTail() || !facts.endSums) && !restoreBegun) {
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
    if (reader.badTail() && !reader.cutShort()) {
      refuse(plan, Verdict::damaged,
             std::string("GRMAINT.UND is damaged: a record fails its check") +
                 (reader.tooLong() ? " (it is longer than any that a night writes)" : ""));
      return plan;
    }
  }
  damage = facts.contentDamage(plan.resuming, plan.toUndo);
  if (!damage.empty()) {
    refuse(plan, Verdict::damaged, "GRMAINT.UND is damaged: " + damage);
    return plan;
  }
  if (plan.resuming) {
    for (std::vector<std::string>* names : {&plan.restored, &plan.removed, &plan.putBack})
      facts.keepLeftToDo(*names, plan.toUndo);
    judgeSinceStop(platform, facts, plan);
    if (!plan.changed.empty()) {
      refuse(plan, Verdict::changed,
             "changed since the undo stopped: " + listedNames(plan.changed));
      return plan;
    }
  }
  plan.names = facts.players.result(platform, plan.takenBack.reset);
  if (facts.endSums && !plan.resuming) {
    plan.checked = true;
    for (const FileSum& sum : *facts.endSums)
      if (sumOf(platform, sum.name) != sum) plan.changed.push_back(printable(sum.name));
    if (!plan.changed.empty()) {
      refuse(plan, Verdict::changed,
             "changed since the run of " + plan.date + ": " + listedNames(plan.changed));
      return plan;
    }
  }
  plan.verdict = Verdict::ready;
  return plan;
}

std::string listedNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

}  // namespace grmaint
