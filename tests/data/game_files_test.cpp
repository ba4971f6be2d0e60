// The names of the game directory's files: which ones the undo data covers
// and keeps, and how they compare on a file system that ignores case.
#include "data/game_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grmaint {
namespace {

TEST(GameFilesTest, TheUndoDataCoversWhatANightMayChangeAndNothingElse) {
  const struct {
    std::string name;
    bool covered;
  } cases[] = {
      {"SAILORS.GRD", true},
      {"sailors.grd", true},  // the same file where names ignore case
      {"DATE.GRD", true},
      {"GRMAINT.CFG", true},
      {"HELLO.TXT", true},
      {"OLD.GRD", true},  // the wipe's *.GRD
      {"old.grd", true},
      {".GRD", true},
      {"GRMAINT.ERR", false},
      {"grmaint.err", false},
      {"GRMAINT.LOG", false},
      {"GRMAINT.LCK", false},
      {"GRMAINT.WLK", false},
      {"GRMAINT.UND", false},
      {"GRMAINT.UND.3", false},
      {"grmaint.und.GRD", false},  // the undo data's own, whatever follows
      {"DATE.GRD.TMP", false},
      {"NOTES.TXT", false},
      {"", false},
      {".", false},
      {"..", false},
      {"../SAILORS.GRD", false},
      {"sub/OLD.GRD", false},
      {"sub\\OLD.GRD", false},
      {"C:OLD.GRD", false},
      {"BAD\nNAME.GRD", false},
      {"BAD\x7fNAME.GRD", false},
      {std::string(251, 'A') + ".GRD", true},
      {std::string(252, 'A') + ".GRD", false},  // longer than any file name
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(isCoveredName(each.name), each.covered);
  }
}

TEST(GameFilesTest, KeptFilesAreTheJournalsNameAndANumber) {
  EXPECT_EQ(keptFileName(1), "GRMAINT.UND.1");
  EXPECT_EQ(keptFileName(123456789), "GRMAINT.UND.123456789");
  const struct {
    std::string name;
    bool kept;
  } cases[] = {
      {"GRMAINT.UND.1", true},
      {"GRMAINT.UND.0", true},
      {"GRMAINT.UND.123456789", true},
      {"GRMAINT.UND.1234567890", false},  // more digits than a night keeps files
      {"GRMAINT.UND.", false},
      {"GRMAINT.UND", false},
      {"GRMAINT.UND.1a", false},
      {"GRMAINT.UND.-1", false},
      {"GRMAINT.UNDX1", false},
      {"grmaint.und.1", false},  // only as the run writes it
      {"SAILORS.GRD", false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(isKeptFileName(each.name), each.kept);
  }
}

TEST(GameFilesTest, ATemporaryFileIsNamedAfterTheFileWrittenWhole) {
  const std::vector<std::string> temporary(temporaryFileNames.begin(), temporaryFileNames.end());
  EXPECT_EQ(temporary, (std::vector<std::string>{"DATE.GRD.TMP", "SHIPS.GRD.TMP", "GRMAINT.CFG.TMP",
                                                 "HELLO.TXT.TMP"}));
  for (std::size_t i = 0; i < wholeWrittenFileNames.size(); ++i)
    EXPECT_EQ(replacementName(std::string(wholeWrittenFileNames[i])), temporary[i]);
}

TEST(GameFilesTest, NamesCompareWithoutCaseOnlyWhereTheSystemDoes) {
  EXPECT_TRUE(sameFileName("SAILORS.GRD", "SAILORS.GRD", false));
  EXPECT_FALSE(sameFileName("sailors.grd", "SAILORS.GRD", false));
  EXPECT_TRUE(sameFileName("sailors.grd", "SAILORS.GRD", true));
  EXPECT_TRUE(sameFileName("Sailors.Grd", "sAILORS.gRD", true));
  EXPECT_FALSE(sameFileName("SAILORS.GRD", "SAILORS.GR", true));
  // Only ASCII letters: a byte past them is matched as it is.
  EXPECT_FALSE(sameFileName("\xe4.GRD", "\xc4.GRD", true));
  EXPECT_FALSE(sameFileName("[.GRD", "{.GRD", true));
  EXPECT_FALSE(sameFileName("@.GRD", "`.GRD", true));
  // The wipe's *.GRD, with or without regard to case.
  EXPECT_TRUE(isGrdName("OLD.GRD", false));
  EXPECT_TRUE(isGrdName(".GRD", false));
  EXPECT_FALSE(isGrdName("GRD", true));
  EXPECT_FALSE(isGrdName("old.grd", false));
  EXPECT_TRUE(isGrdName("old.grd", true));
  EXPECT_FALSE(isGrdName("OLD.GRD.TMP", true));
}

}  // namespace
}  // namespace grmaint
