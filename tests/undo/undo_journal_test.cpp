// The journal's format: records encoded and read back, by the whole reading
// and by the reader in chunks, framed within their longest length, and
// what does not parse ending the valid records.
#include "undo/undo_journal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_sequence.h"
#include "undo/journal_reader.h"
#include "undo/undo_fixtures.h"

namespace grmaint::undoTest {
namespace {

// One pieces record goes in, but parseJournal gives a range record for each of its pieces, each
// with the file's name: begin, fileState and two ranges make the 4.
TEST(UndoJournalTest, PiecesAreReadAsOneRangeEach) {
  std::string journal = encodeHeader("03-01-1991");
  encodeRecord({.type = RecordType::begin, .other = "boot"}, journal);
  encodeRecord({.type = RecordType::fileState, .name = "WHO.GRD", .existed = true, .size = 1000},
               journal);
  encodePieces("WHO.GRD", {{.offset = 3, .bytes = "ab"}, {.offset = 300, .bytes = "cde"}}, journal);
  const ParsedJournal parsed = parseJournal(journal);
  EXPECT_FALSE(parsed.badTail);
  EXPECT_EQ(parsed.damage, "");
  ASSERT_EQ(parsed.records.size(), 4u);
  EXPECT_EQ(parsed.records[2].type, RecordType::range);
  EXPECT_EQ(parsed.records[2].name, "WHO.GRD");
  EXPECT_EQ(parsed.records[2].offset, 3u);
  EXPECT_EQ(parsed.records[2].bytes, "ab");
  EXPECT_EQ(parsed.records[3].offset, 300u);
  EXPECT_EQ(parsed.records[3].bytes, "cde");
  EXPECT_EQ(parsed.validLength, journal.size());
}

// A pieces record whose body is framed and checked but does not parse.
std::string framedPieces(std::string_view body) {
  // The frame of encodeRecord around a body of our own: a one-piece record
  // gives the frame, whose body and checksum are then made again.
  std::string out;
  // The braces make a string of four chars, so the zero bytes are kept. Only the low byte of the
  // size is stored, so a body must stay under 256 bytes.
  const std::string length{static_cast<char>(body.size()), 0, 0, 0};
  out = length + static_cast<char>(RecordType::pieces) + std::string(body);
  // The checksum covers length, type and body, so it is taken before its own eight bytes are
  // appended, low byte first. The frame thus adds 4 + 1 + 8 = 13 bytes to a body.
  const std::uint64_t hash = fnv1a(out);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((hash >> (8 * i)) & 0xFF));
  return out;
}

TEST(UndoJournalTest, APiecesRecordThatDoesNotParseEndsTheValidRecords) {
  // The name's length, 7, in two bytes, low byte first. The explicit count of 2 is needed because
  // a plain literal would end at its zero byte.
  const std::string name = std::string("\x07\x00", 2) + "WHO.GRD";
  const struct {
    const char* what;
    // After the name a piece is a distance, a length and its bytes, the numbers in groups of seven
    // bits whose high bit says that more follow. So "\x80" lacks its next byte, ten "\xFF" already
    // carry 70 bits, and "\x81\x00" is a 1 that fits in one byte.
    std::string body;
  } cases[] = {
      {"no piece", name},
      {"an empty piece", name + std::string("\x01\x00", 2)},
      {"a length past the body", name + "\x01\x05" + "ab"},
      {"a distance cut short", name + "\x80"},
      {"a distance past 64 bits", name + std::string(10, '\xFF') + "\x01" + "a"},
      // As no run writes it: every record reads back as the bytes it was.
      {"a length not in its shortest form", name + std::string("\x01\x81\x00", 3) + "a"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    std::string journal = encodeHeader("03-01-1991");
    encodeRecord({.type = RecordType::begin, .other = "boot"}, journal);
    // Taken before the bad record is added: reading must stop exactly here, with only the begin
    // record.
    const std::size_t valid = journal.size();
    journal += framedPieces(each.body);
    const ParsedJournal parsed = parseJournal(journal);
    EXPECT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.validLength, valid);
    EXPECT_TRUE(parsed.badTail);
  }
}

TEST(UndoJournalTest, OldBytesOverTheLongestARecordHoldsAreKeptInSeveralRecords) {
  const std::string big(3 * longestKeptBytes + 1000, 'b');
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
         // One byte every 5, so no two pieces touch and the number of pieces, not their bytes,
         // calls for the second record.
         for (std::uint64_t i = 0; i < 70000; ++i) many.push_back({i * 5, std::string_view("0")});
         return many;
       }(),
       2},
      {"many pieces over two records",
       [&small] {
         // The pieces only view their bytes. Capturing `small` by reference keeps those views good
         // after the lambda returns; a copy would die with it.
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
      // A length of 0 would leave `at` where it is and the loop would never end, so this must stop
      // the test.
      ASSERT_GT(length, 0U);
      // 13 is the frame around a body, as in framedPieces, and 2 the bytes of the name's length.
      EXPECT_LE(length, 13 + 2 + 255 + longestKeptBytes + 64);
      at += length;
    }
    EXPECT_EQ(records, each.records);
    // Read back, the ranges put the same bytes at the same places.
    const ParsedJournal parsed = parseJournal(journal);
    EXPECT_FALSE(parsed.badTail);
    EXPECT_EQ(parsed.damage, "");
    // A long piece comes back as several ranges, so the bytes put in place are compared, not piece
    // with range.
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

TEST(UndoJournalTest, TheReaderInChunksTellsEveryCutAsTheWholeReadingDoes) {
  GameDir game;
  prepare(game, nights()[0]);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  const std::string whole = game.read("GRMAINT.UND");
  std::string garbled = whole;
  // Flipping one bit always changes the byte. Cuts that end before it read as in the first pass;
  // longer ones contain the damage.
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
      // `count` follows the ranges of the whole reading, `index` the records of the reader: a
      // record of three pieces moves `count` by 3 and `index` by 1.
      std::size_t count = 0;
      std::size_t index = 0;
      const auto same = [&](std::uint64_t offset, std::string_view old) {
        // This leaves only the lambda, not the test; the failure is still recorded and ends the
        // test at the HasFailure check.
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
        // The pieces' old bytes lie end to end in record.bytes: lengths 2 and 3 are taken from 0
        // and from 2.
        std::size_t from = 0;
        for (const RecordPiece& piece : record.pieces) {
          same(piece.offset, std::string_view(record.bytes).substr(from, piece.length));
          from += piece.length;
        }
      }
      // Catches a reader that stops early, which the comparisons inside the loop would not notice.
      EXPECT_EQ(count, parsed.records.size());
      EXPECT_EQ(reader.validLength(), parsed.validLength);
      EXPECT_EQ(reader.badTail(), parsed.badTail);
      EXPECT_EQ(reader.cutShort(), parsed.cutShort);
      EXPECT_EQ(reader.damage(), parsed.damage);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace grmaint::undoTest
