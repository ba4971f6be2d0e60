// The preview's view of a game directory: what a run writes, renames, makes
// and deletes reads back as a directory would show it, the real files are
// never written, and the view keeps only what the writes change.
#include "report/game_view.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/real_platform.h"
#include "report_fixtures.h"

namespace grmaint::reportTest {
namespace {

namespace fs = std::filesystem;

std::string readAll(File& file) {
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// Applies a write to a plain string as a file would: NUL bytes fill a gap.
void writeModel(std::string& model, std::uint64_t offset, std::string_view data) {
  if (model.size() < offset + data.size()) model.resize(offset + data.size(), '\0');
  model.replace(offset, data.size(), data);
}

// Random writes (changed bytes, repeated bytes, the bytes already there),
// cuts, growths and reads of every span, held against a plain string.
TEST(GameViewTest, ReadsShowEveryWriteOverTheRealBytesAndTheRealFileKeepsItsOwn) {
  GameDir game;
  std::string model;
  for (int n = 0; n < 400; ++n) model += gabRec("AB", "04-01-1991");
  game.write("GAB.GRD", model);
  const auto source = makeRealPlatform(game.path());
  GameView view(*source, source->listDirectory());
  const std::unique_ptr<File> file = view.openFile("GAB.GRD", OpenMode::readWrite);
  std::mt19937 random(7);
  const auto below = [&](std::uint64_t n) {
    return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random);
  };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const std::uint64_t length = model.size() + 1;
    switch (below(6)) {
      case 0:
      case 1: {  // changed bytes, at times past the end
        std::string data(below(700) + 1, 'x');
        for (char& c : data) c = static_cast<char>('a' + below(26));
        const std::uint64_t at = below(length + 300);
        file->writeAt(at, data);
        writeModel(model, at, data);
        break;
      }
      case 2: {  // a run of one byte, as an erased record
        const std::string data(below(500) + 1, below(2) == 0 ? ' ' : '\0');
        const std::uint64_t at = below(length);
        file->writeAt(at, data);
        writeModel(model, at, data);
        break;
      }
      case 3: {  // the bytes already there, read just before (a channel's window)
        const std::uint64_t at = below(length);
        std::string window(below(4000) + 1, '\0');
        window.resize(file->readAt(at, window.data(), window.size()));
        if (window.empty()) break;
        window[below(window.size())] = '#';
        file->writeAt(at, window);
        writeModel(model, at, window);
        break;
      }
      case 4: {  // cut or grown
        if (below(8) != 0) break;
        const std::uint64_t to = below(length + 1000);
        file->truncate(to);
        model.resize(to, '\0');
        break;
      }
      default: {
        const std::uint64_t at = below(length + 10);
        std::string got(below(5000) + 1, '?');
        got.resize(file->readAt(at, got.data(), got.size()));
        const std::string expected = at < model.size() ? model.substr(at, got.size()) : "";
        ASSERT_EQ(got, expected);
      }
    }
    ASSERT_EQ(file->size(), model.size());
  }
  EXPECT_EQ(readAll(*file), model);
  EXPECT_EQ(readAll(*view.openFile("GAB.GRD", OpenMode::readOnly)), model);
  std::string real;
  for (int n = 0; n < 400; ++n) real += gabRec("AB", "04-01-1991");
  EXPECT_EQ(game.read("GAB.GRD"), real);
}

// An expiry that blanks every tenth of 10,000 messages through 64 KiB
// windows keeps no bytes at all, only the changed stretches.
TEST(GameViewTest, ErasedRecordsAreKeptAsRangesNotAsBytes) {
  GameDir game;
  std::string gab;
  for (int n = 1; n <= 10000; ++n) gab += gabRec("AB", "03-01-1991");
  game.write("GAB.GRD", gab);
  const auto source = makeRealPlatform(game.path());
  GameView view(*source, source->listDirectory());
  const std::unique_ptr<File> file = view.openFile("GAB.GRD", OpenMode::readWrite);
  constexpr std::size_t record = 233;
  const std::size_t window = 280 * record;  // within 64 KiB, ten records at a time
  std::string expected = gab;
  for (std::size_t at = 0; at < gab.size(); at += window) {
    std::string bytes(std::min(window, gab.size() - at), '\0');
    bytes.resize(file->readAt(at, bytes.data(), bytes.size()));
    for (std::size_t r = 9 * record; r < bytes.size(); r += 10 * record)
      bytes.replace(r, record, std::string(record, ' '));
    file->writeAt(at, bytes);
    expected.replace(at, bytes.size(), bytes);
  }
  EXPECT_EQ(view.keptBytes(), 0u);
  const std::optional<std::vector<ByteRange>> ranges = view.changedRanges("GAB.GRD");
  ASSERT_TRUE(ranges.has_value());
  // A few stretches a record at most (its changed fields), all in the erased ones.
  EXPECT_GE(ranges->size(), 1000u);
  EXPECT_LE(ranges->size(), 5000u);
  for (const ByteRange& range : *ranges) {
    EXPECT_EQ(range.start / record % 10, 9u);
    EXPECT_EQ((range.end - 1) / record, range.start / record);
  }
  EXPECT_EQ(readAll(*file), expected);
  // Changed bytes of many values are kept as bytes, and only those.
  file->writeAt(5, "ZY");
  EXPECT_EQ(view.keptBytes(), 2u);
}

TEST(GameViewTest, MovesRemovalsAndReplacementsStayInTheView) {
  GameDir game;
  smallGame(game);
  const DirectoryImage before = imageOf(game.path());
  const auto source = makeRealPlatform(game.path());
  GameView view(*source, source->listDirectory());
  {
    const std::unique_ptr<File> temp = view.openReplacement("DATE.GRD.TMP", "DATE.GRD");
    temp->writeAt(0, "04-10-1991\r\n");
  }
  view.renameFileUnsynced("DATE.GRD.TMP", "DATE.GRD");
  EXPECT_EQ(readAll(*view.openFile("DATE.GRD", OpenMode::readOnly)), "04-10-1991\r\n");
  EXPECT_FALSE(view.changedRanges("DATE.GRD").has_value());  // another file now
  // An open file keeps its bytes when its name goes, as on a disk.
  const std::unique_ptr<File> gab = view.openFile("GAB.GRD", OpenMode::readOnly);
  view.removeFile("GAB.GRD");
  EXPECT_EQ(readAll(*gab), game.read("GAB.GRD"));
  EXPECT_THROW(view.openFile("GAB.GRD", OpenMode::readOnly), RunFailure);
  try {
    view.removeFile("GAB.GRD");
    ADD_FAILURE() << "removed twice";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::notFound);
  }
  view.openFile("GAB.GRD", OpenMode::readWrite)->writeAt(0, "new");
  view.renameFile("SHIPS.GRD", "SHIPS.OLD");
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : view.listDirectory()) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DATE.GRD", "GAB.GRD", "GREEF.GRD", "GRMAINT.CFG",
                                             "SAILORS.GRD", "SHIPS.OLD", "TEAM.GRD", "WHO.GRD"}));
  EXPECT_EQ(view.changedRanges("SAILORS.GRD")->size(), 0u);
  EXPECT_FALSE(view.changedRanges("SHIPS.OLD").has_value());
  EXPECT_EQ(imageOf(game.path()), before);
}

// The undo data's journal is measured: its length follows every write, its
// bytes are held only while it is as short as a note.
TEST(GameViewTest, TheUndoJournalIsCountedNotKept) {
  GameDir game;
  smallGame(game);
  const auto source = makeRealPlatform(game.path());
  GameView view(*source, source->listDirectory());
  const std::unique_ptr<File> journal = view.openReplacement("GRMAINT.UND", "SAILORS.GRD");
  journal->writeAt(0, "note");
  EXPECT_EQ(readAll(*view.openFile("GRMAINT.UND", OpenMode::readOnly)), "note");
  const std::string block(64 * 1024, 'j');
  std::uint64_t end = 4;
  for (int n = 0; n < 64; ++n, end += block.size()) journal->writeAt(end, block);
  EXPECT_EQ(journal->size(), 4u + 64u * block.size());
  EXPECT_EQ(view.keptBytes(), 0u);
  EXPECT_FALSE(fs::exists(game.path() + "/GRMAINT.UND"));
}

// The files the view takes, as the maintenance would find them, and the
// reasons of those it goes without.
TEST(GameViewTest, TheGamesFilesAreTakenAndTheOthersLeftAlone) {
  GameDir game;
  GameDir outside;
  smallGame(game);
  outside.write("secret", "root:x");
  fs::remove(game.path() + "/SAILORS.GRD");
  fs::create_symlink(outside.path() + "/secret", game.path() + "/SAILORS.GRD");
  fs::remove(game.path() + "/TEAM.GRD");
  fs::create_directory(game.path() + "/TEAM.GRD");
  fs::create_directory(game.path() + "/GRMAINT.UND");  // the run's own: not told
  game.write("OLD.GRD", "old bytes");
  game.write("GRMAINT.UND.3", "kept last night");
  game.write("notes.txt", "notes");
  const auto source = makeRealPlatform(game.path());
  GameView view(*source, source->listDirectory());
  std::vector<std::string> leftOut;
  for (const LeftOutEntry& entry : view.leftOut())
    leftOut.push_back(entry.name + " " + entry.reason);
  std::sort(leftOut.begin(), leftOut.end());
  EXPECT_EQ(leftOut,
            (std::vector<std::string>{"SAILORS.GRD not a regular file", "TEAM.GRD directory"}));
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : view.listDirectory()) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DATE.GRD", "GAB.GRD", "GREEF.GRD", "GRMAINT.CFG",
                                             "GRMAINT.UND.3", "OLD.GRD", "SHIPS.GRD", "WHO.GRD"}));
  // What the run would only remove is empty: it is never read.
  EXPECT_EQ(view.openFile("OLD.GRD", OpenMode::readOnly)->size(), 0u);
  EXPECT_EQ(view.openFile("GRMAINT.UND.3", OpenMode::readOnly)->size(), 0u);
}

TEST(GameViewTest, TheHolesOfASparseFileAreToldAndReadAsNulBytes) {
  GameDir game;
  const std::uint64_t hole = 64u << 20;
  game.writeSparse("GAB.GRD", hole + 233, {{hole, gabRec("AB", "04-09-1991")}});
  const auto source = makeRealPlatform(game.path());
  GameView view(*source, source->listDirectory());
  const std::unique_ptr<File> file = view.openFile("GAB.GRD", OpenMode::readWrite);
  struct stat info {};
  ASSERT_EQ(::stat((game.path() + "/GAB.GRD").c_str(), &info), 0);
  if (static_cast<std::uint64_t>(info.st_blocks) * 512 < (1u << 20)) {
    EXPECT_EQ(file->dataFrom(0).start, hole);  // where the file system tells holes
  }
  std::string record(233, '?');
  ASSERT_EQ(file->readAt(hole, record.data(), record.size()), 233u);
  EXPECT_EQ(record, gabRec("AB", "04-09-1991"));
  // Bytes written into the hole are data from then on.
  file->writeAt(1000, "written");
  EXPECT_LE(file->dataFrom(0).start, 1000u);
  std::string written(7, '?');
  file->readAt(1000, written.data(), written.size());
  EXPECT_EQ(written, "written");
}

}  // namespace
}  // namespace grmaint::reportTest
