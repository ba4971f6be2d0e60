// The access judgement on its own, for the cases a test directory cannot
// arrange: other users' groups, a sticky directory, a read-only mount.
#include "report/access_model.h"

#include <gtest/gtest.h>

#include "report/access_findings.h"

namespace grmaint {
namespace {

// Owner and group of the entries that factsFor makes. User 3000 in the cases below is neither, so
// it gets group bits only when crew is in its list.
constexpr std::uint32_t game = 1000;
constexpr std::uint32_t crew = 2000;

EntryStatus entry(EntryType type, std::uint32_t uid, std::uint32_t gid, std::uint32_t mode) {
  return {type, uid, gid, mode, 0, std::nullopt};
}

// WHO.GRD is the one file entry made here. A case that names GAB.GRD therefore asks about a file
// that does not exist yet, which the directory's bits decide.
AccessFacts factsFor(std::uint32_t uid, std::vector<std::uint32_t> groups, std::uint32_t dirMode,
                     std::uint32_t fileMode, bool readOnly = false) {
  AccessFacts facts;
  // The first group listed is the primary one. An empty list falls back to the uid as group id, so
  // front() is never called on an empty vector.
  facts.user = {"user", uid, groups.empty() ? uid : groups.front(), groups};
  facts.directory = entry(EntryType::directory, game, crew, dirMode);
  facts.readOnlyMount = readOnly;
  facts.entries["WHO.GRD"] = entry(EntryType::regularFile, game, crew, fileMode);
  return facts;
}

struct AccessCase {
  const char* name;
  AccessFacts facts;
  std::string file;
  Access access;
  // True when deniedAccess must return a value; the text of the refusal is not compared here.
  bool denied;
};

TEST(ReportAccessModelTest, OwnerGroupOthersStickyAndReadOnlyMount) {
  // One class of bits is picked and the others are ignored. With 0064 the owner gets digit 0 and
  // is refused a read, though it is also in crew, whose digit is 6. With 0770 user 3000 falls
  // under others, digit 0, so the directory stops it before the file's 0666 counts. With 01775
  // crew may write in the directory, but user 3000 owns neither it nor WHO.GRD, so the replacement
  // is refused, while the absent GAB.GRD has no other owner to protect.
  const AccessCase cases[] = {
      {"owner writes its file", factsFor(game, {game}, 0755, 0644), "WHO.GRD", Access::readWrite,
       false},
      {"owner of a read-only file", factsFor(game, {game}, 0755, 0444), "WHO.GRD",
       Access::readWrite, true},
      {"group member by a second group", factsFor(3000, {3000, crew}, 0775, 0664), "WHO.GRD",
       Access::readWrite, false},
      {"group bits do not reach others", factsFor(3000, {3000}, 0775, 0664), "WHO.GRD",
       Access::readWrite, true},
      {"owner bits rule the owner even below the group's", factsFor(game, {crew}, 0755, 0064),
       "WHO.GRD", Access::read, true},
      {"others read", factsFor(3000, {3000}, 0755, 0644), "WHO.GRD", Access::read, false},
      {"no search on the directory", factsFor(3000, {3000}, 0770, 0666), "WHO.GRD", Access::read,
       true},
      {"create needs the directory's write bit", factsFor(3000, {3000}, 0755, 0666), "GAB.GRD",
       Access::create, true},
      {"the group may create", factsFor(3000, {crew}, 0775, 0666), "GAB.GRD", Access::create,
       false},
      {"sticky: replacing another's file", factsFor(3000, {crew}, 01775, 0666), "WHO.GRD",
       Access::replace, true},
      {"sticky: creating a new one", factsFor(3000, {crew}, 01775, 0666), "GAB.GRD",
       Access::replace, false},
      {"list needs the read bit", factsFor(3000, {3000}, 0711, 0666), ".", Access::list, true},
      {"root is refused nothing", factsFor(0, {0}, 0500, 0000), "WHO.GRD", Access::readWrite,
       false},
      {"a read-only mount refuses root a write", factsFor(0, {0}, 0755, 0644, true), "WHO.GRD",
       Access::write, true},
      {"a read-only mount still lets read", factsFor(game, {game}, 0755, 0644, true), "WHO.GRD",
       Access::read, false},
  };
  for (const AccessCase& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(deniedAccess(each.facts, each.file, each.access).has_value(), each.denied);
  }
}

TEST(ReportAccessModelTest, WhatARunMakesIsItsOwn) {
  // Mode 0444 lets no ordinary user write the file, while 0775 lets crew create and rename in the
  // directory. The two answers can differ only with this pair of modes.
  AccessModel model(factsFor(3000, {crew}, 0775, 0444));
  // The old file may not be written, but a replacement made by the run may.
  EXPECT_THROW(model.open("WHO.GRD", OpenMode::readWrite), RunFailure);
  // A refused open is recorded as well as thrown, so the list can be read after the exception.
  ASSERT_EQ(model.denials().size(), 1U);
  EXPECT_EQ(model.denials().front().file, "WHO.GRD");
  // The order is that of a real replacement: the temporary name first, then the rename over the
  // old file. From then on WHO.GRD no longer counts as the 0444 entry.
  model.replace("WHO.GRD.TMP", "WHO.GRD");
  model.rename("WHO.GRD.TMP", "WHO.GRD");
  EXPECT_NO_THROW(model.open("WHO.GRD", OpenMode::readWrite));
  // GAB.GRD has no entry, so this open is noted below as a create, not as readWrite.
  EXPECT_NO_THROW(model.open("GAB.GRD", OpenMode::readWrite));
  EXPECT_NO_THROW(model.lock());
  // What the run asked, refused or let, is what the check takes for what
  // tonight's run uses: each name with each way it was used.
  const AccessesAsked asked{{".", Access::list},
                            {"GAB.GRD", Access::create},
                            {"GRMAINT.LCK", Access::create},
                            {"GRMAINT.WLK", Access::create},
                            {"WHO.GRD", Access::readWrite},
                            {"WHO.GRD", Access::replace},
                            {"WHO.GRD.TMP", Access::replace}};
  EXPECT_EQ(model.asked(), asked);
}

// Every name whose refusal the check tells has its sentence in the table of
// what opens each file and when.
TEST(ReportAccessModelTest, EveryNameTheCheckJudgesSaysWhenARunUsesIt) {
  std::vector<std::string> names = accessedNames();
  // The directory is judged too, but its sentence opens with words in place of the name ".".
  names.emplace_back(".");
  for (const std::string& name : names) {
    const std::string when = whenUsed(name);
    // The space after the name keeps a sentence about WHO.GRD.TMP from passing for WHO.GRD.
    EXPECT_TRUE(when.starts_with(name == "." ? "the game directory " : name + " ")) << when;
    EXPECT_EQ(when.find("no file of the game's"), std::string::npos) << when;
  }
  EXPECT_EQ(whenUsed("WHO.GRD"),
            "WHO.GRD is written the first night a player is removed or released, and at a "
            "rollover");
  EXPECT_EQ(whenUsed("HELLO.TXT.TMP"),
            "HELLO.TXT.TMP is the temporary file of HELLO.TXT, which is written anew at a "
            "rollover, and when GRMAINT.CFG is missing");
}

TEST(ReportAccessModelTest, ANonFileInThePlaceOfAFileIsCodeTwo) {
  AccessFacts facts = factsFor(game, {game}, 0755, 0644);
  // The user owns this entry and 0755 gives the owner every bit, so only its type can be the
  // ground for refusal.
  facts.entries["SAILORS.GRD"] = entry(EntryType::directory, game, game, 0755);
  AccessModel model(facts);
  try {
    model.open("SAILORS.GRD", OpenMode::readWrite);
    // Without this line an open that returned would skip the handler, and the code would go
    // unchecked.
    ADD_FAILURE() << "opened a directory";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::notAFile);
  }
  ASSERT_EQ(model.denials().size(), 1U);
  EXPECT_EQ(model.denials().front().reason, "SAILORS.GRD is a directory, not a regular file");
}

}  // namespace
}  // namespace grmaint
