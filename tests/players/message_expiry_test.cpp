#include "players/message_expiry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

// Records that lie in the holes of a sparse GAB.GRD are NUL bytes: in use
// (so the file stays) and dated by no day (so never erased). The expiry
// passes over them without reading them, and leaves the file as it leaves
// the same bytes written whole, byte for byte, the holes still holes.
TEST(MessageExpiryTest, ASparseFileIsExpiredAsTheSameBytesWrittenWhole) {
  struct Message {
    RecordNumber number;
    std::string code;
    const char* date;
    bool due;  // erased and, when its code is not free, listed
  };
  struct Case {
    const char* name;
    std::uint64_t length;
    std::vector<Message> messages;
  };
  constexpr std::uint64_t records = 36000;  // 8.4 MB
  constexpr std::uint64_t length = records * gabRecord::recordLength;
  const Case cases[] = {
      {"messages among long holes",
       length,
       {{1, "AB", "03-01-1991", true},
        {2, "CD", "04-09-1991", false},
        {3000, "EF", "03-02-1991", true},
        {3001, "", "03-02-1991", true},
        {20000, "GH", "01-05-1991", true},
        {records, "IJ", "04-10-1991", false}}},
      {"every message due: the holes keep the file",
       length,
       {{1, "AB", "03-01-1991", true}, {30000, "CD", "03-01-1991", true}}},
      {"a short last record in a hole", length + 200, {{100, "AB", "03-01-1991", true}}},
      {"nothing but holes", length, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    std::string expected(each.length, '\0');
    GameDir::Pieces pieces;
    std::string listed;
    for (const Message& message : each.messages) {
      const auto offset = static_cast<std::size_t>(message.number - 1) * gabRecord::recordLength;
      const std::string bytes = gabRec(message.code, message.date);
      pieces.emplace_back(offset, bytes);
      expected.replace(offset, bytes.size(), message.due ? erased : bytes);
      if (message.due && !message.code.empty()) {
        listed += (listed.empty() ? "" : " ") + std::to_string(message.number);
      }
    }
    for (const bool sparse : {false, true}) {
      SCOPED_TRACE(sparse ? "sparse" : "written whole");
      GameDir game;
      if (!game.writeNulBetween("GAB.GRD", each.length, pieces, sparse))
        GTEST_SKIP() << "the file system keeps no holes";
      game.state().summary.wanted = true;
      expireMessages(game.state());
      ASSERT_TRUE(game.exists("GAB.GRD"));
      EXPECT_TRUE(game.read("GAB.GRD") == expected);
      EXPECT_EQ(runsOf(game.state().summary.messagesErased), listed);
      if (!sparse) continue;
      // A read for each stretch of data, not one for each block of the file.
      long reads = 0;
      for (const auto& op : game.platform().operations()) {
        reads += op.operation == Operation::read && op.fileName == "GAB.GRD" ? 1 : 0;
      }
      EXPECT_LE(reads, static_cast<long>(each.messages.size()));
      EXPECT_LT(game.allocatedBytes("GAB.GRD"), each.length / 2);
    }
  }
}

// A long file: the write-back of the erased records is started as the
// scan goes on, and a write-back that fails, whatever the failure, leaves
// the file and the expiry as they are without it.
TEST(MessageExpiryTest, AWriteBackThatFailsChangesNothing) {
  std::string before;
  std::string after;
  for (int n = 0; n < 12000; ++n) {  // 2.8 MB
    const std::string message = gabRec("AB", n % 10 == 0 ? "03-01-1991" : "04-10-1991");
    before += message;
    after += n % 10 == 0 ? erased : message;
  }
  const auto writeBacks = [](const test::TestPlatform& platform) {
    long count = 0;
    for (const auto& op : platform.operations()) count += op.operation == Operation::writeBack;
    return count;
  };
  GameDir clean;
  clean.write("GAB.GRD", before);
  expireMessages(clean.state());
  ASSERT_EQ(clean.read("GAB.GRD"), after);
  EXPECT_GE(writeBacks(clean.platform()), 2);
  for (const FailureCode code : {FailureCode::ioError, FailureCode::diskFull,
                                 FailureCode::permissionDenied, FailureCode::notFound}) {
    SCOPED_TRACE(static_cast<int>(code));
    GameDir game;
    game.write("GAB.GRD", before);
    game.platform().addFault(
        test::FaultRule{Operation::writeBack, std::nullopt, std::nullopt, false, code});
    expireMessages(game.state());
    EXPECT_EQ(game.read("GAB.GRD"), after);
    EXPECT_EQ(writeBacks(game.platform()), writeBacks(clean.platform()));
    EXPECT_EQ(game.state().summary.messagesErasedCount, 1200u);
    EXPECT_EQ(game.platform().openFiles(), 0);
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
