// The layouts and openings of the five record files.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/gab_file.h"
#include "data/player_file.h"
#include "data/run_state.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "run/run_sequence.h"
#include "support/expected.h"
#include "support/game_dir.h"
#include "support/records.h"

namespace grmaint {
namespace {

using namespace std::string_literals;
using test::FaultRule;
using test::GameDir;
using test::Operation;

// The label of the caller: one that no step under test sets.
constexpr Label callerLabel = stepLabel::recordDay;

using test::failureOf;

// Where a field lies in its record, in bytes: the offset counts from 0 at the record's start.
struct Field {
  std::size_t offset;
  std::size_t width;
};

// One row for each record file, so that the same tests run over all five. The count is a pointer
// to the member of the run state that the opening sets, and the label is the one a failed opening
// leaves as the current step.
struct RecordFile {
  const char* name;
  void (*open)(RunState&);
  RecordNumber RunState::*count;
  Label label;
  std::size_t recordLength;
  std::vector<Field> fields;  // field k at fields[k - 1]
};

// The layouts stand here as plain numbers, apart from the widths the code under test uses, so a
// width changed there shows up as a failure. In each row a field begins where the one before it
// ends: the state file's field 11 lies at 52 and is 2 wide, so field 12 lies at 54.
const std::vector<RecordFile>& recordFiles() {
  static const std::vector<RecordFile> files = {
      {"SAILORS.GRD",
       openPlayerFile,
       &RunState::playerCount,
       stepLabel::openPlayer,
       68,
       {{0, 29}, {29, 29}, {58, 10}}},
      {"GREEF.GRD",
       openStateFile,
       &RunState::stateCount,
       stepLabel::openState,
       84,
       {{0, 4},  {4, 1},   {5, 9},  {14, 4}, {18, 9}, {27, 3}, {30, 10},
        {40, 1}, {41, 10}, {51, 1}, {52, 2}, {54, 1}, {55, 9}, {64, 10},
        {74, 2}, {76, 1},  {77, 4}, {81, 1}, {82, 1}, {83, 1}}},
      {"TEAM.GRD",
       openTeamFile,
       &RunState::teamCount,
       stepLabel::openTeam,
       84,
       {{0, 24}, {24, 12}, {36, 12}, {48, 9}, {57, 9}, {66, 9}, {75, 9}}},
      {"WHO.GRD",
       openWhoFile,
       &RunState::whoCount,
       stepLabel::openWho,
       82,
       {{0, 4},
        {4, 29},
        {33, 9},
        {42, 1},
        {43, 2},
        {45, 3},
        {48, 9},
        {57, 4},
        {61, 10},
        {71, 2},
        {73, 9}}},
      {"GAB.GRD",
       openGabFile,
       &RunState::gabCount,
       stepLabel::openGab,
       233,
       {{0, 2}, {2, 1}, {3, 2}, {5, 2}, {7, 72}, {79, 72}, {151, 72}, {223, 10}}},
  };
  return files;
}

// A record whose field k is filled with the k-th letter.
std::string letteredRecord(const RecordFile& file) {
  // The longest layout has 20 fields, so the letters run from A to T at most and never meet the
  // filler characters.
  std::string bytes(file.recordLength, '?');
  for (std::size_t k = 0; k < file.fields.size(); ++k) {
    bytes.replace(file.fields[k].offset, file.fields[k].width, file.fields[k].width,
                  static_cast<char>('A' + k));
  }
  return bytes;
}

TEST(RecordFileTest, FieldsLieAtTheirOffsets) {
  for (const RecordFile& file : recordFiles()) {
    SCOPED_TRACE(file.name);
    const Field& last = file.fields.back();
    // The table itself is checked first: a last field that does not end with the record would make
    // the comparisons below meaningless.
    ASSERT_EQ(last.offset + last.width, file.recordLength);
    GameDir game;
    RunState& run = game.state();
    // Record 1 holds only dots, so letters read back can come from record 2 alone.
    const std::string first(file.recordLength, '.');
    const std::string second = letteredRecord(file);
    game.write(file.name, first + second);
    run.currentStep = callerLabel;
    file.open(run);
    EXPECT_EQ(run.currentStep, callerLabel);
    EXPECT_EQ(run.*file.count, 2);
    run.channel.readRecord(2);
    for (std::size_t k = 1; k <= file.fields.size(); ++k) {
      EXPECT_EQ(run.channel.fieldText(k),
                std::string(file.fields[k - 1].width, static_cast<char>('A' + k - 1)))
          << "field " << k;
    }
    // Blanking one field of record 2 and writing it as record 1 changes
    // exactly that field's bytes.
    for (std::size_t k = 1; k <= file.fields.size(); ++k) {
      // Read afresh for each field, as the buffer still has the blank of the pass before. Record 2
      // stays as it was in the file because the writes go to record 1.
      run.channel.readRecord(2);
      run.channel.setField(k, "");
      run.channel.writeRecord(1);
      // Writes are held back until a flush, and the comparison looks at the file itself.
      run.channel.flushWrites();
      std::string expected = second;
      expected.replace(file.fields[k - 1].offset, file.fields[k - 1].width,
                       file.fields[k - 1].width, ' ');
      EXPECT_EQ(game.read(file.name), expected + second) << "field " << k;
    }
    run.channel.closeFile();
  }
}

TEST(RecordFileTest, MissingFileIsCreatedEmptyWithCountZero) {
  for (const RecordFile& file : recordFiles()) {
    SCOPED_TRACE(file.name);
    GameDir game;
    RunState& run = game.state();
    // A count that no empty file gives, so the 0 below must come from the opening.
    run.*file.count = 7;
    run.currentStep = callerLabel;
    file.open(run);
    EXPECT_EQ(run.*file.count, 0);
    EXPECT_EQ(run.currentStep, callerLabel);
    EXPECT_TRUE(run.channel.isOpen());
    run.channel.closeFile();
    // The opening makes this one file and leaves no other beside it.
    EXPECT_EQ(game.names(), std::vector<std::string>{file.name});
    EXPECT_EQ(game.read(file.name), "");
  }
}

TEST(RecordFileTest, FailedOpeningCarriesItsLabel) {
  const struct {
    const char* what;
    std::optional<FailureCode> injected;  // none: a directory stands in the file's place
    FailureCode expected;
  } causes[] = {
      {"directory", std::nullopt, FailureCode::notAFile},
      {"permission", FailureCode::permissionDenied, FailureCode::permissionDenied},
  };
  for (const RecordFile& file : recordFiles()) {
    for (const auto& cause : causes) {
      SCOPED_TRACE(std::string(file.name) + ", " + cause.what);
      GameDir game;
      RunState& run = game.state();
      if (cause.injected) {
        // The file is missing here too, but the fault strikes the opening itself, before it could
        // be made.
        game.platform().addFault(FaultRule{Operation::open, file.name, {}, false, *cause.injected});
      } else {
        std::filesystem::create_directory(game.path() + "/" + file.name);
      }
      run.currentStep = callerLabel;
      const auto failure = failureOf([&] { file.open(run); });
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->code(), cause.expected);
      // Unlike a successful opening, which puts the caller's label back, a failed one leaves its
      // own, so that the error is reported for the step that met it.
      EXPECT_EQ(run.currentStep, file.label);
      EXPECT_FALSE(run.channel.isOpen());
      EXPECT_EQ(game.platform().openFiles(), 0);
    }
  }
}

TEST(RecordFileTest, DirectoryInPlaceOfThePlayerFileEndsTheRun) {
  GameDir game;
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  std::filesystem::create_directory(game.path() + "/SAILORS.GRD");
  EXPECT_EQ(game.run(), exitFailed);
  EXPECT_NE(game.platform().console().find("\nError 2 in line number 1380 \n"), std::string::npos);
  EXPECT_EQ(game.read("GRMAINT.ERR"),
            std::string(51, '*') + "\r\n04-10-1991, 12:00:00: Error 2 in line 1380 \r\n");
  EXPECT_EQ(game.platform().openFiles(), 0);
}

TEST(StateFileTest, FieldElevenOfRecordTwoIsBytes136And137) {
  GameDir game;
  RunState& run = game.state();
  const std::string before = std::string(84, 'a') + std::string(84, 'b');
  game.write("GREEF.GRD", before);
  openStateFile(run);
  EXPECT_EQ(run.stateCount, 2);
  run.channel.readRecord(2);
  run.channel.setField(11, "7");
  run.channel.writeRecord(2);
  // No flush is needed before this: closing writes out what is still held.
  run.channel.closeFile();
  std::string expected = before;
  // Record 2 begins at 84 and field 11 lies 52 bytes into it, which gives 136. The single digit is
  // filled up with a blank to the field's two bytes.
  expected.replace(136, 2, "7 ");
  EXPECT_EQ(game.read("GREEF.GRD"), expected);
}

TEST(PlayerFileTest, FreeRecords) {
  // A name of blanks alone or of NUL bytes alone is free, but a mix of the two is not. The name
  // with its only letter in the last place shows that the full 29 characters count.
  const struct {
    std::string name;  // field 1
    bool free;
  } cases[] = {
      {std::string(29, ' '), true},        {std::string(29, '\0'), true},         {"Ann", false},
      {std::string(28, ' ') + "x", false}, {"\0"s + std::string(28, ' '), false},
  };
  for (const auto& c : cases) {
    GameDir game;
    RunState& run = game.state();
    game.write("SAILORS.GRD", test::record(playerRecord::widths, {c.name, "B", "04-01-1991"}));
    openPlayerFile(run);
    run.channel.readRecord(1);
    EXPECT_EQ(isFreePlayerRecord(run), c.free) << '"' << c.name << '"';
    // Reading past the end gives NUL bytes, which is the second kind of free record.
    run.channel.readRecord(2);  // beyond the end
    EXPECT_TRUE(isFreePlayerRecord(run));
    run.channel.closeFile();
  }
}

TEST(PlayerFileTest, DateFieldAndFreeing) {
  GameDir game;
  RunState& run = game.state();
  const std::string ann = test::record(playerRecord::widths, {"Ann", "Alpha", "04-01-1991"});
  const std::string bob = test::record(playerRecord::widths, {"Bob", "Beta", "03-15-1991"});
  const std::string cat = test::record(playerRecord::widths, {"Cat", "Gamma", "xx"});
  game.write("SAILORS.GRD", ann + bob + cat);
  openPlayerFile(run);
  EXPECT_EQ(run.playerCount, 3);
  run.channel.readRecord(3);
  // Seven characters in a field of ten: three blanks follow, and nothing of the old "xx" is left.
  run.channel.setField(3, "Unknown");
  EXPECT_EQ(run.channel.fieldText(3), "Unknown   ");
  run.channel.writeRecord(3);
  run.channel.readRecord(1);
  run.channel.setField(3, "04-10-1991");
  run.channel.writeRecord(1);
  run.channel.readRecord(2);
  // One blank is enough for a field, since the rest of its width is filled up. The three fields
  // cover the 68 bytes of the record, so the freed record is blank throughout.
  for (std::size_t k = 1; k <= 3; ++k) run.channel.setField(k, " ");
  run.channel.writeRecord(2);
  run.channel.closeFile();
  EXPECT_EQ(game.read("SAILORS.GRD"),
            test::record(playerRecord::widths, {"Ann", "Alpha", "04-10-1991"}) +
                std::string(68, ' ') +
                test::record(playerRecord::widths, {"Cat", "Gamma", "Unknown"}));
}

TEST(RecordFileTest, AnyBytesReadBackUnchanged) {
  GameDir game;
  RunState& run = game.state();
  std::string bytes;
  // 37 is odd, so its multiples do not repeat within 256 steps: the record holds 233 different
  // bytes, NUL among them.
  for (int i = 0; i < 233; ++i) bytes.push_back(static_cast<char>((i * 37) % 256));
  // The string suffix matters, as a plain literal would end at its NUL. Three bytes are far less
  // than half a record, so the count stays 1.
  bytes += "\xff\0\x80"s;
  game.write("GAB.GRD", bytes);
  openGabFile(run);
  EXPECT_EQ(run.gabCount, 1);
  run.channel.readRecord(1);
  EXPECT_EQ(run.channel.fieldText(5), bytes.substr(7, 72));
  run.channel.writeRecord(1);
  // The three bytes left fill field 1 (two) and field 2 (one). Field 3 lies past the end and reads
  // as NUL.
  run.channel.readRecord(2);
  EXPECT_EQ(run.channel.fieldText(1), "\xff\0"s);
  EXPECT_EQ(run.channel.fieldText(2), "\x80"s);
  EXPECT_EQ(run.channel.fieldText(3), "\0\0"s);
  run.channel.closeFile();
  // The file keeps its 236 bytes: reading the short record does not fill it up.
  EXPECT_EQ(game.read("GAB.GRD"), bytes);
}

}  // namespace
}  // namespace grmaint
