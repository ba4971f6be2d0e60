/*
 * Plays one maintenance night over a small game in a temporary directory, holds the files it
 * leaves in memory, and makes altered copies of its undo journal. keptNight runs the night on
 * first use, and the journals start from the one in its map. Changes to records go through parse,
 * edit and encode; the last two journals are patched as bytes, with a length, a count or a
 * checksum set by hand.
 */
#include "undo_night.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "fuzz_directory.h"
#include "run/run_sequence.h"
#include "support/records.h"
#include "support/test_platform.h"
#include "undo/undo_journal.h"

namespace grmaint::fuzzing {
namespace {

using Records = std::vector<JournalRecord>;

void writeFile(const std::string& path, const std::string& name, std::string_view bytes) {
  std::ofstream out(std::filesystem::path(path) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> runNight() {
  const std::string path = (std::filesystem::temp_directory_path() / "grmaint-undo-night").string();
  std::filesystem::remove_all(path);
  std::filesystem::create_directory(path);
  writeFile(path, "DATE.GRD", "02-28-1991\r\n");
  // The rollover date is the day the clock is set to below, one day after the day marker.
  writeFile(path, "GRMAINT.CFG", "90\r\n03-01-1991\r\n");
  writeFile(path, "HELLO.TXT", "Welcome\r\n");
  writeFile(path, "SHIPS.GRD", "1,13,1000\r\n");
  writeFile(path, "SAILORS.GRD",
            test::playerRec("Ann", "02-27-1991") + test::playerRec("Bob", "01-01-1990"));
  writeFile(path, "GAB.GRD", test::gabRec("AB", "01-02-1991") + test::gabRec("CD", "02-27-1991"));
  test::TestPlatform platform(path);
  platform.setNow({1991, 3, 1, 4, 5, 6});
  runMaintenance(platform, nullptr, true);
  std::map<std::string, std::string> files = imageOf(path);
  std::filesystem::remove_all(path);
  return files;
}

// parseJournal gives a pieces record as its ranges, so an edited journal holds range records where
// the night's own may hold pieces.
std::string edited(const std::function<void(Records&)>& change) {
  const ParsedJournal parsed = parseJournal(keptNight().at(std::string(undoJournalName)));
  Records records = parsed.records;
  change(records);
  std::string bytes = encodeHeader(parsed.date);
  for (const JournalRecord& record : records) encodeRecord(record, bytes);
  return bytes;
}

std::string withAfterBegin(const Records& added) {
  return edited([&added](Records& records) {
    // The first record stays first; begin() + 1 needs a journal with at least one record.
    records.insert(records.begin() + 1, added.begin(), added.end());
  });
}

// Falls back to the final record when none has the type, so `records` must not be empty. The
// reference dies when the vector grows.
JournalRecord& lastOf(Records& records, RecordType type) {
  for (std::size_t i = records.size(); i > 0; --i)
    if (records[i - 1].type == type) return records[i - 1];
  return records.back();
}

}  // namespace

// The map lives until the process ends, so references to it stay good.
const std::map<std::string, std::string>& keptNight() {
  static const std::map<std::string, std::string> night = runNight();
  return night;
}

// undo_seeds numbers its files by this order: forged-0 is the night's own journal.
std::vector<std::string> forgedJournals() {
  const std::string own = keptNight().at(std::string(undoJournalName));
  std::vector<std::string> journals = {own};
  journals.push_back(withAfterBegin(
      {{.type = RecordType::whole, .name = ".profile", .existed = true, .bytes = "PATH=/tmp\n"}}));
  journals.push_back(withAfterBegin({{.type = RecordType::fileState, .name = "sub/A.GRD"}}));
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x9b
  // would swallow the 2.
  journals.push_back(withAfterBegin({{.type = RecordType::fileState,
                                      .name = "\x1b]0;x\x07\x9b"
                                              "2J.GRD"}}));
  journals.push_back(
      withAfterBegin({{.type = RecordType::changed, .names = {"GAB.GRD", "GAB.GRD"}}}));
  journals.push_back(edited([](Records& records) {
    JournalRecord& end = lastOf(records, RecordType::end);
    if (!end.sums.empty()) end.sums.push_back(end.sums.front());
  }));
  journals.push_back(edited([](Records& records) {
    // A copy, since the push_back may move the records. Both moved records then name the same kept
    // file.
    JournalRecord other = lastOf(records, RecordType::moved);
    other.name = "OTHER.GRD";
    records.push_back(other);
  }));
  // The range starts at 2^64 - 2 and holds one byte, so it ends at 2^64 - 1, just the size stated
  // and the last end that does not wrap.
  journals.push_back(withAfterBegin(
      {{.type = RecordType::fileState, .name = "GAB.GRD", .existed = true, .size = UINT64_MAX},
       {.type = RecordType::range, .name = "GAB.GRD", .offset = UINT64_MAX - 1, .bytes = "x"}}));
  Records many;
  for (int i = 0; i < 1100; ++i)
    many.push_back({.type = RecordType::fileState, .name = "F" + std::to_string(i) + ".GRD"});
  journals.push_back(withAfterBegin(many));
  // An end record that claims a million names: its frame and the first of
  // them, the rest cut off.
  std::string end;
  encodeRecord({.type = RecordType::end,
                .sums = std::vector<FileSum>(1000, {.name = "DATE.GRD", .kind = FileSum::regular})},
               end);
  // 4 + 1,000,000 * 27 = 27,000,004, where 8 is the length of "DATE.GRD"; written low byte first
  // as C4 FC 9B 01.
  const std::uint32_t length = 4 + 1'000'000 * (2 + 8 + 17);
  for (int i = 0; i < 4; ++i)
    end[static_cast<std::size_t>(i)] = static_cast<char>(length >> (8 * i));
  // The count follows the type byte, low byte first: 1,000,000 is 40 42 0F.
  end[5] = static_cast<char>(1'000'000 & 0xFF);
  end[6] = static_cast<char>((1'000'000 >> 8) & 0xFF);
  end[7] = static_cast<char>((1'000'000 >> 16) & 0xFF);
  journals.push_back(own + end.substr(0, 200));
  // The version before, its header's checksum made right.
  std::string older = own;
  // Set before the hash, an FNV-1a over bytes 0 to 29 that is stored in bytes 30 to 37.
  older[16] = 1;
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (std::size_t i = 0; i < 30; ++i) {
    hash ^= static_cast<unsigned char>(older[i]);
    hash *= 0x100000001B3ULL;
  }
  for (std::size_t i = 0; i < 8; ++i) older[30 + i] = static_cast<char>(hash >> (8 * i));
  journals.push_back(older);
  return journals;
}

}  // namespace grmaint::fuzzing
