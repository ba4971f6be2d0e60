// The journal read in bounded pieces, and the ranges written back span by
// span with the bytes of every range as the journal's order leaves them.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/gab_file.h"
#include "platform/platform_wrapper.h"
#include "run/run_sequence.h"
#include "support/records.h"
#include "undo/journal_reader.h"
#include "undo/restore_writer.h"
#include "undo/undo_fixtures.h"

namespace grmaint::undoTest {
namespace {

// Keeps, for each file opened through it, the longest read and the writes.
class WatchingPlatform final : public PlatformWrapper {
 public:
  explicit WatchingPlatform(Platform& target) : PlatformWrapper(target) {}
  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    return std::make_unique<Watched>(*this, name, PlatformWrapper::openFile(name, mode));
  }
  std::map<std::string, std::size_t> longestRead;
  std::map<std::string, long> writes;

 private:
  class Watched final : public FileWrapper {
   public:
    Watched(WatchingPlatform& owner, std::string name, std::unique_ptr<File> target)
        : FileWrapper(std::move(target)), owner_(owner), name_(std::move(name)) {}
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
      std::size_t& longest = owner_.longestRead[name_];
      longest = std::max(longest, count);
      return FileWrapper::readAt(offset, buffer, count);
    }
    void writeAt(std::uint64_t offset, std::string_view data) override {
      ++owner_.writes[name_];
      FileWrapper::writeAt(offset, data);
    }

   private:
    WatchingPlatform& owner_;
    std::string name_;
  };
};

// An ordinary night whose expiry keeps several MiB of undo data: every
// message is due, each one's old text a range of its own.
Night everyMessageDueNight(std::size_t messages) {
  Night night = nights()[1];
  std::string gab;
  gab.reserve(messages * gabRecord::recordLength);
  for (std::size_t i = 0; i < messages; ++i) {
    const std::string text = "message " + std::to_string(i) + std::string(50, 'x');
    gab += test::record(gabRecord::widths, {"AB", "1", "03", "00", text, text, text, "01-02-1991"});
  }
  night.files["GAB.GRD"] = gab;
  return night;
}

constexpr std::size_t chunk = 1024 * 1024;

// Writes each put of `puts` straight into `bytes`, in turn.
struct Put {
  std::uint64_t offset;
  std::string bytes;
};
void putInTurn(std::string& file, const std::vector<Put>& puts) {
  for (const Put& put : puts) {
    if (file.size() < put.offset + put.bytes.size()) file.resize(put.offset + put.bytes.size());
    file.replace(put.offset, put.bytes.size(), put.bytes);
  }
}

TEST(UndoReadingTest, ALongJournalIsReadInBoundedPiecesAndWrittenBackSpanBySpan) {
  GameDir game;
  const Night night = everyMessageDueNight(24000);
  prepare(game, night);
  const auto before = gameFiles(game);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  const std::uint64_t journal = std::filesystem::file_size(game.path() + "/GRMAINT.UND");
  ASSERT_GT(journal, 3 * chunk);

  // The day's second run adds to the journal, reading it in chunks.
  std::filesystem::remove(game.path() + "/DATE.GRD");
  WatchingPlatform second(game.platform());
  ASSERT_EQ(runKeepingUndo(second), exitDone);
  EXPECT_LE(second.longestRead["GRMAINT.UND"], chunk);
  EXPECT_GT(std::filesystem::file_size(game.path() + "/GRMAINT.UND"), journal);

  WatchingPlatform dry(game.platform());
  EXPECT_EQ(undo(dry, true).status, 0);
  EXPECT_LE(dry.longestRead["GRMAINT.UND"], chunk);

  WatchingPlatform restoring(game.platform());
  ASSERT_EQ(undo(restoring).status, 0);
  EXPECT_LE(restoring.longestRead["GRMAINT.UND"], chunk);
  EXPECT_EQ(gameFiles(game), before);
  // 24,000 ranges go back in spans of at most 1 MiB each.
  const std::size_t gab = night.files.at("GAB.GRD").size();
  EXPECT_LE(restoring.writes["GAB.GRD"], static_cast<long>(gab / chunk + 2));
}

TEST(UndoReadingTest, OldBytesOverTheLongestARecordHoldsAreKeptInSeveralRecords) {
  const std::string big(3 * chunk + 1000, 'b');
  const std::string small = "0123456789";
  const struct {
    const char* what;
    std::vector<KeptPiece> pieces;
    std::size_t records;
  } cases[] = {
      {"one piece", {{7, small}}, 1},
      {"one piece longer than three records hold", {{5, big}}, 4},
      {"more pieces than one record lists",
       [] {
         std::vector<KeptPiece> many;
         for (std::uint64_t i = 0; i < 70000; ++i) many.push_back({i * 5, std::string_view("0")});
         return many;
       }(),
       2},
      {"many pieces over two records",
       [&small] {
         std::vector<KeptPiece> many;
         for (std::uint64_t i = 0; i < 120000; ++i) many.push_back({i * 20, small});
         return many;
       }(),
       2},
      {"a long piece after a short one", {{0, small}, {100, big}, {big.size() + 200, small}}, 4},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    std::string journal = encodeHeader("03-01-1991");
    encodePieces("GAB.GRD", each.pieces, journal);
    std::size_t records = 0;
    for (std::size_t at = journalHeaderSize; at < journal.size(); ++records) {
      const std::size_t length = framedLength(std::string_view(journal).substr(at));
      ASSERT_GT(length, 0U);
      EXPECT_LE(length, 13 + 2 + 255 + longestKeptBytes + 64);
      at += length;
    }
    EXPECT_EQ(records, each.records);
    // Read back, the ranges put the same bytes at the same places.
    const ParsedJournal parsed = parseJournal(journal);
    EXPECT_FALSE(parsed.badTail);
    EXPECT_EQ(parsed.damage, "");
    std::string expected;
    std::string got;
    for (const KeptPiece& piece : each.pieces)
      putInTurn(expected, {{piece.offset, std::string(piece.bytes)}});
    for (const JournalRecord& range : parsed.records) {
      EXPECT_EQ(range.name, "GAB.GRD");
      putInTurn(got, {{range.offset, range.bytes}});
    }
    EXPECT_TRUE(got == expected);
  }
}

TEST(UndoReadingTest, TheReaderInChunksTellsEveryCutAsTheWholeReadingDoes) {
  GameDir game;
  prepare(game, nights()[0]);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  const std::string whole = game.read("GRMAINT.UND");
  std::string garbled = whole;
  garbled[whole.size() / 2] ^= 0x20;
  for (const std::string& bytes : {whole, garbled}) {
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
      SCOPED_TRACE("the first " + std::to_string(length) + " bytes");
      const std::string_view cut = std::string_view(bytes).substr(0, length);
      const ParsedJournal parsed = parseJournal(cut);
      game.write("CUT.UND", cut);
      std::unique_ptr<File> file = game.platform().openFile("CUT.UND", OpenMode::readOnly);
      JournalReader reader(*file, length);
      ASSERT_EQ(reader.headerValid(), parsed.headerValid);
      EXPECT_EQ(reader.date(), parsed.date);
      // The whole reading gives a range record for each piece of a
      // pieces record.
      JournalRecord record;
      std::size_t count = 0;
      std::size_t index = 0;
      const auto same = [&](std::uint64_t offset, std::string_view old) {
        ASSERT_LT(count, parsed.records.size());
        EXPECT_EQ(record.name, parsed.records[count].name);
        EXPECT_EQ(offset, parsed.records[count].offset);
        EXPECT_EQ(old, parsed.records[count].bytes);
        ++count;
      };
      while (reader.next(record)) {
        EXPECT_EQ(reader.index(), index++);
        if (record.type != RecordType::pieces) {
          same(record.offset, record.bytes);
          continue;
        }
        std::size_t from = 0;
        for (const RecordPiece& piece : record.pieces) {
          same(piece.offset, std::string_view(record.bytes).substr(from, piece.length));
          from += piece.length;
        }
      }
      EXPECT_EQ(count, parsed.records.size());
      EXPECT_EQ(reader.validLength(), parsed.validLength);
      EXPECT_EQ(reader.badTail(), parsed.badTail);
      EXPECT_EQ(reader.cutShort(), parsed.cutShort);
      EXPECT_EQ(reader.damage(), parsed.damage);
      if (HasFailure()) return;
    }
  }
}

TEST(UndoReadingTest, SpansLeaveTheBytesOfEveryPutInTurn) {
  const std::string base = test::repeat("0123456789abcdef", 20000);  // 320,000 bytes
  const struct {
    const char* what;
    std::vector<Put> puts;
  } cases[] = {
      {"apart by less than a page, out of order",
       {{5000, "AAAA"}, {100, "BBBB"}, {3000, "CC"}, {7000, "DDDDDD"}}},
      {"overlapping: the later put wins",
       {{100, "AAAAAAAAAA"}, {104, "BB"}, {96, "CCCCCC"}, {100, "D"}}},
      {"touching", {{10, "AA"}, {12, "BB"}, {8, "CC"}}},
      {"far apart", {{10, "AA"}, {200000, "BB"}, {20, "CC"}}},
      {"a span longer than a window", {{0, std::string(700000, 'W')}, {710000, "X"}}},
      {"past the file's end, with a gap", {{319990, std::string(20, 'E')}, {320100, "F"}}},
      {"many small ones", {}},
  };
  std::vector<Put> many;
  for (std::uint64_t i = 0; i < 3000; ++i)
    many.push_back({(i * 7919) % 310000, "m" + std::to_string(i)});
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    const std::vector<Put>& puts = each.puts.empty() ? many : each.puts;
    GameDir game;
    game.write("GAB.GRD", base);
    std::string expected = base;
    putInTurn(expected, puts);
    {
      RestoreWriter files(game.platform());
      for (const Put& put : puts) files.put("GAB.GRD", put.offset, put.bytes);
      files.syncAll();
    }
    EXPECT_TRUE(game.read("GAB.GRD") == expected);
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

TEST(UndoReadingTest, ACutEndsTheSpanBeforeIt) {
  GameDir game;
  game.write("GAB.GRD", std::string(5000, '.'));
  RestoreWriter files(game.platform());
  files.put("GAB.GRD", 4000, "tail");
  files.cut("GAB.GRD", 3000);
  files.put("GAB.GRD", 10, "head");
  files.syncAll();
  EXPECT_EQ(game.read("GAB.GRD"), std::string(10, '.') + "head" + std::string(2986, '.'));
}

}  // namespace
}  // namespace grmaint::undoTest
