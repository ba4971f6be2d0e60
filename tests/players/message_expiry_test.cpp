#include "players/message_expiry.h"

#include <gtest/gtest.h>

#include <string>

#include "data/run_state.h"
#include "pass_fixtures.h"
#include "support/expected.h"

namespace grmaint::playersTest {
namespace {

using test::runsOf;

const std::string erased = blanks(gabRecord::recordLength);
// A message that every case keeps, so that the file itself stays.
const std::string keeper = gabRec("ZZ", "04-10-1991");

TEST(MessageExpiryTest, MessagesOlderThanFourteenDaysAreErased) {
  const struct {
    const char* date;
    bool erased;
  } cases[] = {
      {"03-26-1991", true}, {"03-27-1991", false}, {"02-01-1991", true}, {"04-11-1991", false},
      {"", false},          {"Unknown", false},    {"04-09-1990", true}, {"04-10-1991", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    GameDir game;
    const std::string message = gabRec("AB", c.date);
    game.write("GAB.GRD", message + keeper);
    expireMessages(game.state());
    EXPECT_EQ(game.read("GAB.GRD"), (c.erased ? erased : message) + keeper);
    EXPECT_EQ(writes(game.platform()).size(), c.erased ? 1u : 0u);
    EXPECT_EQ(game.platform().openFiles(), 0);
  }
}

TEST(MessageExpiryTest, FileIsDeletedWhenEveryRecordIsFree) {
  const struct {
    const char* name;
    std::string before;
    bool deleted;
  } cases[] = {
      {"two erased and one already free",
       gabRec("AB", "03-01-1991") + erased + gabRec("CD", "03-20-1991"), true},
      {"free code with text lines", gabRec("", "04-10-1991") + gabRec("AB", "03-01-1991"), true},
      {"one message kept", gabRec("AB", "03-01-1991") + keeper + gabRec("CD", "03-20-1991"), false},
      {"code of NUL bytes is not free", nul(gabRecord::recordLength), false},
      {"empty file", "", true},
      {"short last record with a free code", erased + "  " + repeat("x", 150), true},
      {"short last record with a message", erased + "AB" + repeat("x", 150), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    game.write("GAB.GRD", c.before);
    expireMessages(game.state());
    EXPECT_EQ(game.exists("GAB.GRD"), !c.deleted);
  }
}

TEST(MessageExpiryTest, KeptFileHoldsTheErasedRecordsAsBlanks) {
  GameDir game;
  game.write("GAB.GRD", gabRec("AB", "03-01-1991") + keeper + gabRec("CD", "03-20-1991"));
  expireMessages(game.state());
  EXPECT_EQ(game.read("GAB.GRD"), erased + keeper + erased);
}

// The erased messages in use are listed, as runs, for a caller that reads
// the run's summary, and for no one else. A free record with an old date is
// blanked again but was no message.
TEST(MessageExpiryTest, ErasedMessagesAreListedOnlyWhenTheSummaryIsWanted) {
  for (const bool wanted : {false, true}) {
    SCOPED_TRACE(wanted);
    GameDir game;
    game.write("GAB.GRD", gabRec("AB", "03-01-1991") + gabRec("EF", "03-01-1991") + keeper +
                              gabRec("", "03-01-1991") + gabRec("CD", "03-02-1991"));
    game.state().summary.wanted = wanted;
    expireMessages(game.state());
    const RecordRanges& listed = game.state().summary.messagesErased;
    EXPECT_EQ(listed.count(), wanted ? 3u : 0u);
    EXPECT_EQ(runsOf(listed), wanted ? "1-2 5" : "");
    EXPECT_EQ(game.read("GAB.GRD"), erased + erased + keeper + erased + erased);
  }
}

TEST(MessageExpiryTest, MissingFileStaysMissing) {
  GameDir game;
  expireMessages(game.state());
  EXPECT_FALSE(game.exists("GAB.GRD"));
  EXPECT_EQ(game.names(), std::vector<std::string>{});
  EXPECT_EQ(game.platform().openFiles(), 0);
}

}  // namespace
}  // namespace grmaint::playersTest
