// Reads undo data and the history as the fuzzer makes them, in one of four
// forms chosen by the input's last byte:
//   0  bytes read as a journal: what parses encodes back to the same bytes;
//   1  bytes read as history lines and as a whole GRMAINT.LOG: a line that
//      parses is written back the same, and the tail reader reads only the
//      file's end;
//   2  a game directory with undo data made of records the fuzzer picks
//      (ranges among them as pieces records), some of them then damaged:
//      --undo --dry-run changes nothing, a refused --undo changes nothing,
//      and --undo ends with 0, 1 or 2, leaving no file open;
//   3  the input's bytes as the journal over the files of a real night (the
//      forged journals of undo_night.h are its seeds): --undo --dry-run and
//      the report judge it, a refusal in one line that shows only printable
//      ASCII, and a refused --undo says so in one line and changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "fuzz_directory.h"
#include "platform/platform_wrapper.h"
#include "report/last_night.h"
#include "run/run_sequence.h"
#include "run/undo_program.h"
#include "support/test_platform.h"
#include "undo/history_log.h"
#include "undo/undo_journal.h"
#include "undo_night.h"

namespace {

using namespace grmaint;

// Parses the bytes, then walks the valid part again record by record. The index next follows along
// in journal.records, and again collects the encoding that must equal the valid part at the end.
void journalBytes(const std::string& bytes) {
  const ParsedJournal journal = parseJournal(bytes);
  if (journal.validLength > bytes.size()) std::abort();
  if (!journal.headerValid) {
    // A refused header must leave nothing behind: no records and no valid bytes.
    if (!journal.records.empty() || journal.validLength != 0) std::abort();
    return;
  }
  // Each valid record encodes back to its bytes; a pieces record stands for
  // the range records that its bytes, parsed alone, give.
  std::string again = encodeHeader(journal.date);
  std::size_t next = 0;
  for (std::size_t at = journalHeaderSize; at < journal.validLength;) {
    std::uint64_t length = 0;
    // The length is stored low byte first, so the loop starts at the high byte: 2C 01 00 00 gives
    // 0, 0, 1 and then 1 * 256 + 44 = 300.
    for (int i = 3; i >= 0; --i)
      length = (length << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    // The length leaves out 13 bytes of the record, among them its own four and the type at index
    // 4. A length of 300 thus makes a record of 313 bytes.
    const std::string record = bytes.substr(at, 13 + length);
    at += record.size();
    if (static_cast<RecordType>(record[4]) != RecordType::pieces) {
      if (next == journal.records.size()) std::abort();
      encodeRecord(journal.records[next++], again);
      continue;
    }
    // A pieces record becomes several entries in journal.records. Parsing it alone behind a fresh
    // header tells how many, and what each must hold.
    const ParsedJournal alone = parseJournal(encodeHeader(journal.date) + record);
    // Checked before the loop, which moves next on without a bound of its own.
    if (alone.records.empty() || next + alone.records.size() > journal.records.size()) std::abort();
    std::vector<KeptPiece> pieces;
    for (const JournalRecord& range : alone.records) {
      const JournalRecord& parsed = journal.records[next++];
      if (range.type != RecordType::range || parsed.type != RecordType::range ||
          parsed.name != range.name || parsed.offset != range.offset || parsed.bytes != range.bytes)
        std::abort();
      pieces.push_back({.offset = parsed.offset, .bytes = parsed.bytes});
    }
    encodePieces(alone.records.front().name, pieces, again);
  }
  // Records left over would be ones that no bytes of the valid part account for.
  if (next != journal.records.size()) std::abort();
  if (again != bytes.substr(0, journal.validLength)) std::abort();
  // The tail is bad exactly when bytes remain after the valid part.
  if (journal.badTail != (journal.validLength < bytes.size())) std::abort();
}

// Counts what reads hand back.
class CountingPlatform final : public PlatformWrapper {
 public:
  explicit CountingPlatform(Platform& target) : PlatformWrapper(target) {}
  // Each opened file adds to this platform's bytesRead through a reference, so the platform must
  // outlive the files it opens.
  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    class Counted final : public FileWrapper {
     public:
      Counted(std::unique_ptr<File> file, std::uint64_t& read)
          : FileWrapper(std::move(file)), read_(read) {}
      std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
        const std::size_t got = FileWrapper::readAt(offset, buffer, count);
        // Adds what was read, not what was asked for, so a read cut short by the file's end counts
        // only its real bytes.
        read_ += got;
        return got;
      }

     private:
      std::uint64_t& read_;
    };
    return std::make_unique<Counted>(PlatformWrapper::openFile(name, mode), bytesRead);
  }
  std::uint64_t bytesRead = 0;
};

void historyBytes(FuzzedDataProvider& input) {
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 40);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  std::size_t start = 0;
  // With <=, text that ends in a line feed also yields the empty line after it: "a\n" gives "a" at
  // 0 and an empty line at 2, then start is 3 and the loop ends.
  while (start <= bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const std::optional<HistoryEntry> entry = parseHistoryLine(line)) {
      // The line was stripped of its ending, so one that ended in a bare line feed is also
      // compared with CR LF added.
      if (historyLine(*entry) != std::string(line) + "\r\n") std::abort();
    }
    start = end + 1;
  }
  const fuzzing::FuzzDirectory& dir = fuzzing::fuzzDirectory();
  dir.write(std::string(historyLogName), bytes);
  test::TestPlatform files(dir.path());
  CountingPlatform platform(files);
  const HistoryTail tail = readHistoryTail(platform, count);
  if (tail.entries.size() + tail.unparsed > count) std::abort();
  // Allows one line more than asked for, each of the longest length, and one byte besides. With
  // count 0 that is still one line and a byte, however long the log is.
  if (platform.bytesRead > (count + 1) * longestHistoryLine + 1) std::abort();
}

const char* const fileNames[] = {"SAILORS.GRD", "GAB.GRD", "DATE.GRD", "HELLO.TXT",
                                 "GRMAINT.CFG", "../OUT",  "",         "GRMAINT.ERR"};

std::string pickName(FuzzedDataProvider& input) {
  return fileNames[input.ConsumeIntegralInRange<std::size_t>(0, std::size(fileNames) - 1)];
}

// Fills the fields with little regard to the type, so records also carry values that do not suit
// them. Offsets and sizes go up to 600, the longest content undoDirectory gives a file, and so
// fall both inside and past the files.
JournalRecord pickRecord(FuzzedDataProvider& input) {
  JournalRecord record;
  record.type = static_cast<RecordType>(
      input.ConsumeIntegralInRange<int>(1, static_cast<int>(lastRecordType)));
  record.name = pickName(input);
  record.existed = input.ConsumeBool();
  record.offset = input.ConsumeIntegralInRange<std::uint64_t>(0, 600);
  record.size = input.ConsumeIntegralInRange<std::uint64_t>(0, 600);
  record.bytes = input.ConsumeRandomLengthString(300);
  if (record.type == RecordType::moved) {
    record.other = input.ConsumeBool()
                       ? keptFileName(input.ConsumeIntegralInRange<std::uint64_t>(1, 3))
                       : input.ConsumeRandomLengthString(20);
  } else if (input.ConsumeBool()) {
    record.other = input.ConsumeRandomLengthString(40);
  }
  const std::size_t entries = input.ConsumeIntegralInRange<std::size_t>(0, 3);
  for (std::size_t i = 0; i < entries; ++i) {
    record.names.push_back(pickName(input));
    record.numbers.push_back(input.ConsumeIntegral<std::uint64_t>());
    record.sums.push_back({pickName(input),
                           static_cast<FileSum::Kind>(input.ConsumeIntegralInRange(0, 2)),
                           input.ConsumeIntegralInRange<std::uint64_t>(0, 600),
                           input.ConsumeIntegral<std::uint64_t>()});
  }
  return record;
}

// The directory's files; the lock file that a run's lock makes is no change
// of the game.
std::map<std::string, std::string> gameImage(const fuzzing::FuzzDirectory& dir) {
  auto files = fuzzing::imageOf(dir.path());
  files.erase(std::string(gameLockFileName));
  return files;
}

// --undo --dry-run over `dir`, the lock taken as a report takes it; what it
// writes for the operator into `errors`. It leaves no file open.
int dryUndo(const fuzzing::FuzzDirectory& dir, const std::function<bool(std::string_view)>& show,
            std::string& errors) {
  test::TestPlatform dry(dir.path());
  LockRequest report = runLockRequest(dry);
  report.use = LockUse::report;
  const int status = undoProgram(dry, true, report, show);
  if (dry.openFiles() != 0) std::abort();
  errors = dry.errors();
  return status;
}

void undoDirectory(FuzzedDataProvider& input) {
  const fuzzing::FuzzDirectory& dir = fuzzing::fuzzDirectory();
  for (const char* name : {"SAILORS.GRD", "GAB.GRD", "DATE.GRD", "HELLO.TXT"}) {
    if (input.ConsumeBool()) dir.write(name, input.ConsumeRandomLengthString(600));
  }
  for (std::uint64_t kept = 1; kept <= 3; ++kept) {
    if (input.ConsumeBool()) dir.write(keptFileName(kept), input.ConsumeRandomLengthString(600));
  }
  std::string journal = encodeHeader(input.ConsumeBool() ? "03-01-1991" : "03-02-1991");
  const std::size_t records = input.ConsumeIntegralInRange<std::size_t>(0, 12);
  for (std::size_t i = 0; i < records; ++i) {
    const JournalRecord record = pickRecord(input);
    if (record.type != RecordType::pieces) {
      encodeRecord(record, journal);
      continue;
    }
    // Pieces after the record's offset, each some way past the one before.
    std::vector<std::string> bytes;
    std::vector<KeptPiece> pieces;
    std::uint64_t at = record.offset;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(1, 3);
    bytes.reserve(count);
    for (std::size_t piece = 0; piece < count; ++piece) {
      bytes.push_back(input.ConsumeRandomLengthString(100));
      pieces.push_back({.offset = at, .bytes = bytes.back()});
      at += bytes.back().size() + input.ConsumeIntegralInRange<std::uint64_t>(0, 200);
    }
    encodePieces(record.name, pieces, journal);
  }
  // A few bytes damaged, or the journal cut short.
  const int damage = input.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < damage && !journal.empty(); ++i) {
    journal[input.ConsumeIntegralInRange<std::size_t>(0, journal.size() - 1)] =
        static_cast<char>(input.ConsumeIntegral<unsigned char>());
  }
  if (input.ConsumeBool())
    journal.resize(input.ConsumeIntegralInRange<std::size_t>(0, journal.size()));
  dir.write(std::string(undoJournalName), journal);

  const auto image = [&dir] { return gameImage(dir); };
  const auto before = image();
  const auto show = [](std::string_view) { return true; };
  std::string errors;
  const int shown = dryUndo(dir, show, errors);
  if (shown < 0 || shown > 2) std::abort();
  if (image() != before) std::abort();

  test::TestPlatform platform(dir.path());
  const int status = undoProgram(platform, false, runLockRequest(platform), show);
  if (status < 0 || status > 2 || platform.openFiles() != 0) std::abort();
  // A refusal, or a failure before the first change, changes nothing; what
  // the dry run refuses the undo refuses.
  if (status == 2 && image() != before) std::abort();
  if (shown == 2 && status != 2) std::abort();
}

// One line of printable ASCII, as every refusal is.
bool oneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1 && fuzzing::plainAscii(text);
}

void forgedJournal(const std::string& journal) {
  const fuzzing::FuzzDirectory& dir = fuzzing::fuzzDirectory();
  for (const auto& [name, bytes] : fuzzing::keptNight()) dir.write(name, bytes);
  dir.write(std::string(undoJournalName), journal);
  const auto image = [&dir] { return gameImage(dir); };
  const auto before = image();
  std::string shown;
  const auto show = [&shown](std::string_view text) {
    shown.append(text);
    return true;
  };
  std::string errors;
  const int judged = dryUndo(dir, show, errors);
  if (judged < 0 || judged > 2 || !fuzzing::plainAscii(shown + errors)) std::abort();
  if ((judged == 2 && !oneLine(shown)) || (judged == 1 && !oneLine(errors))) std::abort();
  test::TestPlatform viewed(dir.path());
  const UndoView view = undoViewOf(viewed);
  if ((view.status == "ready") != (judged == 0) || !fuzzing::plainAscii(view.reason)) std::abort();
  if (image() != before || viewed.openFiles() != 0) std::abort();

  test::TestPlatform platform(dir.path());
  shown.clear();
  const int status = undoProgram(platform, false, runLockRequest(platform), show);
  if (status < 0 || status > 2 || platform.openFiles() != 0) std::abort();
  if ((status == 2) != (judged == 2) && judged != 1) std::abort();
  if (status == 2 && (image() != before || !oneLine(platform.errors()))) std::abort();
  if (!fuzzing::plainAscii(shown + platform.errors())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::fuzzDirectory().clear();
  FuzzedDataProvider input(data, size);
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      journalBytes(input.ConsumeRemainingBytesAsString());
      break;
    case 1:
      historyBytes(input);
      break;
    case 2:
      undoDirectory(input);
      break;
    default:
      forgedJournal(input.ConsumeRemainingBytesAsString());
      break;
  }
  return 0;
}
