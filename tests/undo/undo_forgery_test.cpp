// Undo data forged or damaged past what the runs write: each is refused by
// --undo --dry-run and by --undo with one line that names the cause, the
// game left byte for byte as it was and no file made. The journals are the
// real night's, edited record by record and encoded again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "run/run_sequence.h"
#include "undo/undo_fixtures.h"
#include "undo/undo_journal.h"

namespace grmaint::undoTest {
namespace {

namespace fs = std::filesystem;

using Records = std::vector<JournalRecord>;

// Inserts `added` after the journal's first record, its run's beginning.
void insertAfterBegin(GameDir& game, const Records& added) {
  // The added records stand before the night's own, and the whole journal is encoded again, so
  // their checks fit and their content is what gets judged. The journal must hold at least one
  // record.
  rewriteJournal(game, [&added](Records& records) {
    records.insert(records.begin() + 1, added.begin(), added.end());
  });
}

// Gives an index and not a reference, since a caller may insert into the vector, which can move
// its records.
std::size_t firstOf(const Records& records, RecordType type) {
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].type == type) return i;
  throw std::runtime_error("no such record");
}

// `i` stays one above the index looked at, so the unsigned count stops at 0 without wrapping:
// three records are tried as 2, 1, 0.
std::size_t lastOf(const Records& records, RecordType type) {
  for (std::size_t i = records.size(); i > 0; --i)
    if (records[i - 1].type == type) return i - 1;
  throw std::runtime_error("no such record");
}

// Every file of the directory, the undo data's own included, byte for byte;
// but the lock, which a run's lock makes, and is no change of the game.
std::map<std::string, std::string> everyFile(const GameDir& game) {
  // A link or directory is entered as "(no file)" instead of being skipped, so one that appears,
  // vanishes or becomes a file shows up as a difference.
  std::map<std::string, std::string> files;
  for (const std::string& name : game.names()) {
    const fs::path path = game.path() + "/" + name;
    // A sparse journal of gibibytes by its length, not read whole.
    if (!fs::is_regular_file(fs::symlink_status(path)))
      files[name] = "(no file)";
    else if (fs::file_size(path) > 64 * 1024 * 1024)
      files[name] = std::to_string(fs::file_size(path)) + " bytes";
    else
      files[name] = game.read(name);
  }
  files.erase("GRMAINT.LCK");
  return files;
}

// --undo --dry-run and --undo each refuse with status 2 and the one line
// `why`, and the directory is left as it was, no file made.
void expectRefused(GameDir& game, const std::string& why) {
  // One snapshot covers both undos, so a change made by either shows in the last comparison.
  const auto files = everyFile(game);
  const UndoResult shown = undo(game, true);
  EXPECT_EQ(shown.status, 2);
  // The whole output is compared, not a part of it, so a second line or a different cause fails
  // the test.
  EXPECT_EQ(shown.out, "grmaint --undo would refuse: " + why + "\n");
  const UndoResult refused = undo(game);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "grmaint: --undo refused: " + why + "; nothing was changed\n");
  EXPECT_EQ(everyFile(game), files);
}

// A rollover night, which keeps GAB.GRD as GRMAINT.UND.1, run with its undo
// data kept.
void nightKept(GameDir& game) {
  prepare(game, nights()[0]);
  ASSERT_EQ(runKeepingUndo(game), exitDone);
  ASSERT_TRUE(game.exists("GRMAINT.UND.1"));
}

// `why` is the complete cause, worded as both refusals print it, because expectRefused builds the
// whole expected line from it.
struct Forgery {
  const char* what;
  std::function<void(GameDir&)> forge;
  std::string why;  // what the refusal says
};

const std::vector<Forgery>& forgeries() {
  static const std::vector<Forgery> table = {
      {"a changed byte in a kept file",
       [](GameDir& game) {
         // One bit changes and the length stays, so the size of the kept file cannot give the
         // damage away.
         std::string kept = game.read("GRMAINT.UND.1");
         kept[5] ^= 0x01;
         game.write("GRMAINT.UND.1", kept);
       },
       "GRMAINT.UND is damaged: GRMAINT.UND.1 is no longer the GAB.GRD that the run kept there"},
      {"a changed byte in a copied text",
       [](GameDir& game) {
         std::string journal = game.read("GRMAINT.UND");
         const std::size_t at = journal.find("02-28-1991\r\n");  // DATE.GRD's old text
         ASSERT_NE(at, std::string::npos);
         // Turns 02-28-1991 into 03-28-1991 in the raw bytes. rewriteJournal would encode a
         // fitting check again; here the old check must stay, so that it fails.
         journal[at + 1] = '3';
         game.write("GRMAINT.UND", journal);
       },
       "GRMAINT.UND is damaged: a record fails its check"},
      {"a name no night changes, made by the undo",
       [](GameDir& game) {
         // Were it accepted, the undo would write this text to .profile in the game's directory.
         insertAfterBegin(game, {{.type = RecordType::whole,
                                  .name = ".profile",
                                  .existed = true,
                                  .bytes = "export PATH=/tmp\n"}});
       },
       "GRMAINT.UND is damaged: it names '.profile', which is no game file of this directory"},
      {"a name no night changes, removed by the undo",
       [](GameDir& game) {
         // The record leaves `existed` unset, which says that the file was not there before the
         // night, so an undo that believed it would delete this one. The file is written first so
         // that its loss would show.
         game.write("NOTES.TXT", "the operator's\n");
         insertAfterBegin(game, {{.type = RecordType::fileState, .name = "NOTES.TXT"}});
       },
       "GRMAINT.UND is damaged: it names 'NOTES.TXT', which is no game file of this directory"},
      {"an owner and bits for a name no night changes",
       [](GameDir& game) {
         game.write("NOTES.TXT", "the operator's\n");
         insertAfterBegin(
             game,
             {{.type = RecordType::access, .name = "NOTES.TXT", .uid = 0, .gid = 0, .mode = 0666}});
       },
       "GRMAINT.UND is damaged: it names 'NOTES.TXT', which is no game file of this directory"},
      {"bits no file has",
       [](GameDir& game) {
         // 010000 is the first bit above 07777, which spans the permission, set-id and sticky
         // bits. The name is a proper game file, so the mode is the sole flaw.
         insertAfterBegin(game, {{.type = RecordType::access, .name = "DATE.GRD", .mode = 010000}});
       },
       "GRMAINT.UND is damaged: the bits it gives DATE.GRD are no file's bits"},
      {"a name with a path separator",
       [](GameDir& game) {
         // The name ends in .GRD as game files do, which leaves the separator as the reason to
         // refuse it.
         insertAfterBegin(game, {{.type = RecordType::fileState, .name = "sub/A.GRD"}});
       },
       "GRMAINT.UND is damaged: it names 'sub/A.GRD', which is no game file of this directory"},
      {"a terminal's control bytes in a name",
       [](GameDir& game) {
         // The literal is split because a hex escape takes every hex digit that follows, and would
         // swallow the 2. In the message 0x1b, 0x07 and 0x9b each become a question mark, while
         // the printable bytes stay.
         insertAfterBegin(game, {{.type = RecordType::fileState,
                                  .name = "\x1b]0;owned\x07\x9b"
                                          "2J.GRD"}});
       },
       "GRMAINT.UND is damaged: it names '?]0;owned??2J.GRD', which is no game file of this "
       "directory"},
      {"a name twice in the end record",
       [](GameDir& game) {
         rewriteJournal(game, [](Records& records) {
           JournalRecord& end = records[lastOf(records, RecordType::end)];
           end.sums.push_back(end.sums.front());
         });
       },
       "GRMAINT.UND is damaged: its end names DATE.GRD twice"},
      {"a name twice as changed between runs",
       [](GameDir& game) {
         insertAfterBegin(game, {{.type = RecordType::changed, .names = {"GAB.GRD", "GAB.GRD"}}});
       },
       "GRMAINT.UND is damaged: it names GAB.GRD twice as changed"},
      {"one kept file for two files",
       [](GameDir& game) {
         rewriteJournal(game, [](Records& records) {
           const std::size_t moved = firstOf(records, RecordType::moved);
           // Copied by value before the insert, which may move the records. The copy still names
           // GRMAINT.UND.1 as its kept file, so GAB.GRD and OTHER.GRD now both claim it.
           JournalRecord other = records[moved];
           other.name = "OTHER.GRD";
           records.insert(records.begin() + static_cast<std::ptrdiff_t>(moved) + 1, other);
         });
       },
       "GRMAINT.UND is damaged: it keeps two files as GRMAINT.UND.1"},
      {"a range at 2^64-2 of a file of 2^64-1 bytes",
       [](GameDir& game) {
         // The range ends at 2^64-2 + 1 = 2^64-1, exactly the stated size and without overflow.
         // Comparing range and size would therefore let it pass; the bound on a file's length has
         // to refuse it.
         insertAfterBegin(game, {{.type = RecordType::fileState,
                                  .name = "GAB.GRD",
                                  .existed = true,
                                  .size = UINT64_MAX},
                                 {.type = RecordType::range,
                                  .name = "GAB.GRD",
                                  .offset = UINT64_MAX - 1,
                                  .bytes = "x"}});
       },
       "GRMAINT.UND is damaged: a length or range of GAB.GRD lies past the longest file a night "
       "covers"},
      {"a range's old bytes over the longest a record holds",
       [](GameDir& game) {
         // The 2 MiB of old bytes fit within the stated 3 MiB, so the range itself is sound and
         // the length of its record is what breaks the rule.
         insertAfterBegin(game, {{.type = RecordType::fileState,
                                  .name = "BIG.GRD",
                                  .existed = true,
                                  .size = 3 * 1024 * 1024},
                                 {.type = RecordType::range,
                                  .name = "BIG.GRD",
                                  .bytes = std::string(2 * 1024 * 1024, 'b')}});
       },
       "GRMAINT.UND is damaged: a record fails its check (it is longer than any that a night "
       "writes)"},
      {"an end record naming a file 1,000,000 times",
       [](GameDir& game) {
         rewriteJournal(game, [](Records& records) {
           JournalRecord& end = records[lastOf(records, RecordType::end)];
           end.sums.assign(1'000'000, end.sums.front());
         });
       },
       "GRMAINT.UND is damaged: a record fails its check (it is longer than any that a night "
       "writes)"},
      {"more files than a night covers",
       [](GameDir& game) {
         // F0.GRD to F1099.GRD are distinct names of the game's pattern, so no name is at fault
         // and the number of them is what counts.
         Records many;
         for (int i = 0; i < 1100; ++i)
           many.push_back(
               {.type = RecordType::fileState, .name = "F" + std::to_string(i) + ".GRD"});
         insertAfterBegin(game, many);
       },
       "GRMAINT.UND is damaged: it names more files than any game has"},
      {"undo data of the version before, which kept no checksums",
       [](GameDir& game) {
         std::string journal = game.read("GRMAINT.UND");
         // Byte 16 holds the version that the message quotes.
         journal[16] = 1;
         // The header's check covers its first 30 bytes and must be made anew, or the header would
         // be refused as damaged before its version counted.
         std::uint64_t sum = fnv1a(std::string_view(journal).substr(0, 30));
         // Stores the sum lowest byte first in bytes 30 to 37: 0x0102030405060708 would put 08 at
         // 30 and 01 at 37.
         for (int i = 0; i < 8; ++i, sum >>= 8)
           journal[static_cast<std::size_t>(30 + i)] = static_cast<char>(sum & 0xFF);
         game.write("GRMAINT.UND", journal);
       },
       "GRMAINT.UND is undo data of another grmaint (version 1), which this one does not read"},
  };
  return table;
}

// Every forgery gets a fresh game, since it damages the journal or the files next to it.
TEST(UndoForgeryTest, ForgedUndoDataIsRefusedWithOneLineNothingChangedNothingMade) {
  for (const Forgery& each : forgeries()) {
    SCOPED_TRACE(each.what);
    GameDir game;
    nightKept(game);
    each.forge(game);
    expectRefused(game, each.why);
  }
}

// Unlike the forgeries, this name is accepted: it has no separator and ends in .GRD. Both undos
// must therefore succeed and show the control byte as a question mark.
TEST(UndoForgeryTest, NamesFromTheJournalReachTheTerminalPrintable) {
  // A name a wipe may delete, with a byte a terminal takes as a control.
  GameDir game;
  nightKept(game);
  insertAfterBegin(game, {{.type = RecordType::fileState,
                           .name = "\x9b"
                                   "2J.GRD"}});
  // The file stands there, as one the night made would: the undo removes it.
  game.write(
      "\x9b"
      "2J.GRD",
      "");
  const UndoResult shown = undo(game, true);
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("\n  remove    ?2J.GRD\n"), std::string::npos) << shown.out;
  const UndoResult undone = undo(game);
  EXPECT_EQ(undone.status, 0);
  EXPECT_NE(undone.out.find("; removed ?2J.GRD; "), std::string::npos) << undone.out;
  // Checks everything both undos printed: apart from line ends, each byte must lie from 0x20 to
  // 0x7E. The cast makes 0x9b count as 155 where plain char is signed.
  for (const char c : shown.out + shown.err + undone.out + undone.err) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7F)) << static_cast<int>(byte);
  }
}

// Where a journal of bad bytes is judged: --undo --dry-run either takes it or
// refuses it with one line, and a refused --undo says the same, nothing
// changed and nothing made.
void judgedOrRefused(GameDir& game, const std::string& journal) {
  // Replaces the journal alone, so a caller may use one game for many journals.
  game.write("GRMAINT.UND", journal);
  const UndoResult shown = undo(game, true);
  ASSERT_TRUE(shown.status == 0 || shown.status == 2) << shown.status;
  // A journal that the dry run accepts is not undone for real, which would change the game under
  // the journals still to come.
  if (shown.status == 0) return;
  const std::string lead = "grmaint --undo would refuse: ";
  ASSERT_EQ(std::count(shown.out.begin(), shown.out.end(), '\n'), 1) << shown.out;
  ASSERT_EQ(shown.out.substr(0, lead.size()), lead);
  // Cuts the lead and the closing line end away, leaving the bare cause. expectRefused then
  // repeats the dry run and holds the real undo to the same words.
  expectRefused(game, shown.out.substr(lead.size(), shown.out.size() - lead.size() - 1));
}

// The lengths run from 0, an empty journal, up to the whole one. One game serves every round,
// because accepted journals are just shown and refused ones must change nothing.
TEST(UndoForgeryTest, AJournalCutAtEveryLengthOrOfRandomBytesIsJudgedOrRefused) {
  GameDir game;
  nightKept(game);
  const std::string journal = game.read("GRMAINT.UND");
  for (std::size_t length = 0; length <= journal.size(); ++length) {
    SCOPED_TRACE("the first " + std::to_string(length) + " bytes");
    judgedOrRefused(game, journal.substr(0, length));
    // A fatal assertion leaves judgedOrRefused but not this loop, which would otherwise go on and
    // bury the first failure.
    if (HasFatalFailure()) return;
  }
  // The fixed seed gives the same bytes on each run, so the number in the trace is enough to find
  // a failing round again.
  std::mt19937_64 random(28);
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE("random bytes " + std::to_string(i));
    // Lengths go from 0 to 4095, so an empty tail is possible too.
    std::string bytes(random() % 4096, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Half of them after a whole header, so that their records are read.
    judgedOrRefused(game, (i % 2 == 0 ? journal.substr(0, journalHeaderSize) : "") + bytes);
    if (HasFatalFailure()) return;
  }
}

// The two lengths stand on either side of the bound: at longestJournal the records are still read
// and one fails its check, one byte more is refused for the length alone.
TEST(UndoForgeryTest, AJournalOfFourGibibytesIsJudgedWithinItsBound) {
  const struct {
    const char* what;
    std::uint64_t length;
    const char* why;
  } cases[] = {
      {"4 GiB, sparse after the night's records", longestJournal,
       "GRMAINT.UND is damaged: a record fails its check"},
      {"a byte longer", longestJournal + 1, "GRMAINT.UND is far longer than any night's undo data"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    GameDir game;
    nightKept(game);
    // Growing the file adds zeros after the night's records, and these are what fails as a record.
    // On file systems with sparse files they take up next to no disk space.
    fs::resize_file(game.path() + "/GRMAINT.UND", each.length);
    expectRefused(game, each.why);
    // The refusal must not trim the journal back to its good records either.
    EXPECT_EQ(fs::file_size(game.path() + "/GRMAINT.UND"), each.length);
  }
}

}  // namespace
}  // namespace grmaint::undoTest
