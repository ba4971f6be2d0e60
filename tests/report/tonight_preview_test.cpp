// The preview is what grmaint then really does: the report's "tonight" part,
// read from its JSON, against a real run on the same directory and date.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "json_document.h"
#include "report/dry_run.h"
#include "report_fixtures.h"
#include "run/command_line.h"
#include "undo/history_log.h"

namespace grmaint::reportTest {
namespace {

// One night to compare: a game directory to be filled by make and the date it is run on. make is
// called again on a new empty GameDir in all three tests, so it has to write the same files
// whenever it is called.
struct PreviewCase {
  std::string name;
  int month, day, year;
  std::function<void(const GameDir&)> make;
};

// The first two text items of a configuration file, read as the maintenance reads them.
std::vector<std::string> configItems(const std::string& text) {
  // Items end at a comma, CR or LF, and a blank inside an item stays. "30\r\n05-01-1991\r\n" gives
  // "30" and "05-01-1991"; two commas in a row give an empty item between them.
  std::vector<std::string> items;
  std::size_t i = 0;
  while (items.size() < 2) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
    // Trailing blanks and line ends add no item, so the result may hold one item or none; callers
    // check the size before they use the second.
    if (i == text.size()) break;
    std::string item;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != ',')
      item += text[i++];
    // Steps over one terminator. After a CR the LF is still there, and the skip at the top of the
    // loop takes it.
    if (i < text.size()) ++i;
    // For an empty item find_last_not_of returns npos, and npos + 1 is 0, so erase has nothing to
    // remove and does not throw.
    item.erase(item.find_last_not_of(' ') + 1);
    items.push_back(item);
  }
  return items;
}

// Bytes that records and dates are made of, with the odd stray byte.
std::string scrambled(std::mt19937& random, std::size_t length) {
  static const std::string pieces = "0123456789-  \0\xff\r\nUnknown,";
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) {
    // One byte in eight, on average, may have any of the 256 values; the others are drawn from
    // pieces.
    bytes.push_back(random() % 8 == 0 ? static_cast<char>(random() % 256)
                                      : pieces[random() % (pieces.size())]);
  }
  return bytes;
}

// Damages a small game in a way that depends on the seed alone. std::mt19937 gives the same
// numbers with any standard library, and plain remainders keep it so where the standard
// distributions would not; a case such as "garbled game 17" can therefore be built again exactly.
// The configuration starts with a date nine days before the night of these cases, 04-10-1991.
void garbledGame(const GameDir& game, unsigned seed) {
  std::mt19937 random(seed);
  smallGame(game, crlfLines({"30", "04-01-1991"}));
  // The number beside a name sets how long a replacement may be: for SAILORS.GRD the length is
  // random() % 204, so 0 to 203 bytes, from an empty file to just short of three records of 68
  // bytes.
  const std::pair<const char*, std::size_t> files[] = {
      {"SAILORS.GRD", 68}, {"GREEF.GRD", 84},   {"TEAM.GRD", 84}, {"WHO.GRD", 82},
      {"GAB.GRD", 233},    {"GRMAINT.CFG", 12}, {"DATE.GRD", 12}, {"SHIPS.GRD", 40}};
  for (const auto& [name, length] : files) {
    // A file the small game lacks counts as empty here and is still written below, so after this
    // loop all eight exist, some perhaps with no bytes.
    const std::string current = game.exists(name) ? game.read(name) : "";
    std::string bytes = current;
    // Keep some files whole, overwrite stretches of others, cut some short.
    switch (random() % 4) {
      case 0:
        break;
      case 1:
        bytes = scrambled(random, random() % (3 * length));
        break;
      case 2:
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          // Redraws about one byte in five in place. The length stays, so the records keep their
          // positions while their fields go bad.
          if (random() % 5 == 0) bytes[i] = scrambled(random, 1)[0];
        }
        break;
      case 3:
        // The + 1 lets the whole length be drawn as well, and keeps the divisor from being zero
        // when the file is empty.
        bytes = bytes.substr(0, random() % (bytes.size() + 1));
        break;
    }
    game.write(name, bytes);
  }
}

// The nights shared by the three tests: hand-made ones first, then forty garbled games.
// TheCasesCoverEveryOutcome needs them to bring about all four outcomes and at least one removal,
// emptied team, release, erased message and rollover, so check that test when a case is taken out
// or changed.
std::vector<PreviewCase> cases() {
  std::vector<PreviewCase> all = {
      {"ordinary day", 4, 10, 1991, [](const GameDir& g) { smallGame(g); }},
      {"everyone away", 5, 20, 1991, [](const GameDir& g) { smallGame(g); }},
      {"rollover overdue", 4, 10, 1991,
       [](const GameDir& g) {
         smallGame(g, crlfLines({"90", "04-01-1991"}));
       }},
      {"rollover on its day", 5, 1, 1991,
       [](const GameDir& g) {
         smallGame(g, crlfLines({"30", "05-01-1991"}));
       }},
      {"rollover ahead", 4, 30, 1991,
       [](const GameDir& g) {
         smallGame(g, crlfLines({"60", "05-15-1991"}));
       }},
      {"first rollover", 4, 10, 1991,
       [](const GameDir& g) {
         // One item and no date: the configuration does not say when the next rollover is due.
         smallGame(g, crlfLines({"45"}));
         removeFile(g, "DATE.GRD");
       }},
      {"no configuration", 4, 10, 1991,
       [](const GameDir& g) {
         smallGame(g);
         removeFile(g, "GRMAINT.CFG");
       }},
      {"already ran", 4, 9, 1991, [](const GameDir& g) { smallGame(g); }},
      {"wiped", 4, 10, 1991,
       [](const GameDir& g) {
         g.write("GRMAINT.CFG", crlfLines({"NO"}));
         g.write("SAILORS.GRD", playerRec("Gone", "01-01-1991") + blanks(68));
         g.write("GREEF.GRD", stateRec("0910", "0", "04-01-1991"));
         g.write("GAB.GRD", gabRec("AB", "04-09-1991"));
       }},
      {"wiped after a rollover", 3, 2, 1991,
       [](const GameDir& g) {
         g.write("GRMAINT.CFG", crlfLines({"30", "03-01-1991"}));
         g.write("SAILORS.GRD", playerRec("Gone", "01-01-1991"));
         g.write("GREEF.GRD", stateRec("0910", "0", "02-01-1991"));
       }},
      {"fails loading thirteen teams", 4, 10, 1991,
       [](const GameDir& g) {
         smallGame(g, crlfLines({"30", "03-01-1991"}));
         std::string teams;
         for (int t = 0; t < 13; ++t) teams += teamRec("Crew", "X", "00000000");
         g.write("TEAM.GRD", teams);
         // Text from an earlier failure, so that the comparison has to tell the lines this run
         // adds from those already there.
         g.write("GRMAINT.ERR", "old\r\n");
       }},
      {"fails on a short rollover date", 4, 10, 1991,
       [](const GameDir& g) {
         smallGame(g, crlfLines({"30", "1-1"}));
       }},
      {"fails removing a player: WHO.GRD a directory", 4, 10, 1991,
       [](const GameDir& g) {
         smallGame(g);
         removeFile(g, "WHO.GRD");
         std::filesystem::create_directory(g.path() + "/WHO.GRD");
       }},
      {"held over a leap day", 3, 2, 1992,
       [](const GameDir& g) {
         // With the season off, no reset can move the two held players first. Counting February
         // 29, the night of 03-02-1992 is three days after 02-28 and two after 02-29; a date
         // calculation that missed the leap day would be one day short for the first.
         smallGame(g, crlfLines({"NO"}));
         g.write("SAILORS.GRD",
                 records({playerRec("Eve", "03-01-1992"), playerRec("Fay", "03-01-1992")}));
         g.write("GREEF.GRD", records({stateRec("0910", "0", "02-28-1992"),
                                       stateRec("0910", "0", "02-29-1992")}));
       }},
  };
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // The seed is captured by value because make runs long after this loop has ended.
    all.push_back({"garbled game " + std::to_string(seed), 4, 10, 1991,
                   [seed](const GameDir& g) { garbledGame(g, seed); }});
  }
  return all;
}

// Whether the run opened GREEF.GRD before its first opening of SAILORS.GRD.
bool seasonReset(const TestPlatform& platform) {
  // Reads the order of the opens the platform has recorded, so it tells something only after the
  // run. A run that opened neither file, such as one that stopped early, gives false.
  for (const auto& op : platform.operations()) {
    if (op.operation != test::Operation::open) continue;
    if (op.fileName == "GREEF.GRD") return true;
    if (op.fileName == "SAILORS.GRD") return false;
  }
  return false;
}

// The records of SAILORS.GRD in use: field 1 neither all blanks nor all NUL.
std::size_t playersInUse(const DirectoryImage& image) {
  const auto file = image.find("SAILORS.GRD");
  if (file == image.end()) return 0;
  std::string bytes = file->second;
  // A last record of more than half its length is filled up with NUL and counts; a shorter rest is
  // left out by the loop below. With 103 bytes the rest is 35, and 70 > 68 makes it 136 bytes or
  // two records; with 102 the rest is 34, 68 > 68 is false, and one record remains.
  if (2 * (bytes.size() % 68) > 68) bytes.resize(bytes.size() + 68 - bytes.size() % 68, '\0');
  std::size_t inUse = 0;
  for (std::size_t at = 0; at + 68 <= bytes.size(); at += 68) {
    const std::string name = bytes.substr(at, 29);
    // A field that mixes blanks and NULs equals neither pattern and so counts as in use.
    if (name != std::string(29, ' ') && name != std::string(29, '\0')) ++inUse;
  }
  return inUse;
}

// Month and day are padded to two digits, as in "04-09-1991"; the ten characters and the closing
// NUL fit the buffer.
std::string dateText(int month, int day, int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
  return text;
}

// The order matters: image of the directory, report, real run on the same directory, second image.
// The expected values come from the difference between the two images and from the operations the
// platform recorded, not from the code that makes the preview.
TEST(ReportPreviewTest, ThePreviewIsWhatTheRealRunThenDoes) {
  for (const PreviewCase& each : cases()) {
    SCOPED_TRACE(each.name);
    GameDir game;
    each.make(game);
    // Taken ahead of the report, so that a file changed by the report itself would show up among
    // the changes too.
    const DirectoryImage before = imageOf(game.path());

    ReportHarness harness(game);
    const ReportOutput output =
        harness.run({"--json", "--date", dateText(each.month, each.day, each.year)});
    // The report succeeds even when the night it foresees is refused or fails; that is told in the
    // document, not by its status.
    ASSERT_EQ(output.status, 0) << output.err;
    std::string error;
    std::optional<nlohmann::json> document = parseJson(output.out, &error);
    ASSERT_TRUE(document) << error;
    // On a document that is not const, operator[] adds a null for a key that is absent, so a
    // renamed key shows up below as a null that does not match, or as an exception from get.
    nlohmann::json& tonight = (*document)["tonight"];

    // The report was given its date by --date; the run takes it from the platform.
    game.platform().setDate(each.month, each.day, each.year);
    const int status = game.run();
    const DirectoryImage after = imageOf(game.path());
    const RunChanges changes = changesOf(before, after);

    EXPECT_EQ(tonight["exit_status"], status);
    // The status is asked before the wipe: a run that wipes the game and then fails is "failed",
    // not "wiped".
    EXPECT_EQ(tonight["outcome"], status == 2     ? "refused"
                                  : status == 1   ? "failed"
                                  : changes.wiped ? "wiped"
                                                  : "done");
    EXPECT_EQ(tonight["players_removed"].get<std::vector<long>>(), changes.playersRemoved);
    // A wipe deletes TEAM.GRD: the files tell no team emptied.
    if (!changes.wiped) {
      EXPECT_EQ(tonight["teams_emptied"].get<std::vector<long>>(), changes.teamsEmptied);
    }
    // A held player that the season reset moves is told as moved, not let go.
    const bool rollover = seasonReset(game.platform());
    EXPECT_EQ(tonight["rollover"], rollover);
    EXPECT_EQ(tonight["players_let_go"].get<std::vector<long>>(),
              rollover ? std::vector<long>{} : changes.playersLetGo);
    // Those it moved and the pass then removed among them.
    std::vector<long> heldMoved;
    if (rollover) {
      // A last record of more than half its bytes counts.
      const std::size_t stateBytes = before.at("GREEF.GRD").size();
      // The same half-record rule as for SAILORS.GRD, with 84 bytes: 211 bytes are two records and
      // a rest of 43, and 86 > 84 makes three; a rest of 42 would not count. at() throws without a
      // GREEF.GRD, so a case whose season is reset has to bring one.
      const std::size_t states = stateBytes / 84 + (2 * (stateBytes % 84) > 84 ? 1 : 0);
      for (std::size_t n = 1; n <= states; ++n) {
        // Record numbers start at 1, hence n - 1 for the offset. A counted last record has at
        // least 43 bytes, so its four-byte code is there in full.
        const bool wasHeld = before.at("GREEF.GRD").substr(84 * (n - 1), 4) == "0910";
        const auto in = [n](const std::vector<long>& list) {
          return std::find(list.begin(), list.end(), static_cast<long>(n)) != list.end();
        };
        // A player the pass removed after the reset no longer shows as let go in the files, so the
        // code held before the run has to tell that the reset moved that player.
        if (in(changes.playersLetGo) || (wasHeld && in(changes.playersRemoved)))
          heldMoved.push_back(static_cast<long>(n));
      }
    }
    EXPECT_EQ(tonight["held_moved_by_reset"].get<std::vector<long>>(), heldMoved);
    // The messages of a GAB.GRD that the rollover or the wipe deletes are
    // told as deleted with it, not as erased.
    const bool gabGone = before.count("GAB.GRD") == 1 && after.count("GAB.GRD") == 0;
    // If GAB.GRD disappears on a night with neither rollover nor wipe, its messages still count as
    // erased one by one.
    const bool gabDeletedWhole = gabGone && (rollover || changes.wiped);
    EXPECT_EQ(recordNumbersOf(tonight["messages_erased"]),
              gabDeletedWhole ? std::vector<long>{} : changes.messagesErased);
    EXPECT_EQ(tonight["messages_deleted_with_gab"],
              gabDeletedWhole ? changes.messagesErased.size() : 0u);
    // players=B->A: the records in use of SAILORS.GRD before and after.
    // players=B->A: the records in use of SAILORS.GRD before and after; a
    // refused night counts none.
    if (status == 2) {
      EXPECT_TRUE(tonight["players_before"].is_null() && tonight["players_after"].is_null());
    } else {
      EXPECT_EQ(tonight["players_before"], playersInUse(before));
      EXPECT_EQ(tonight["players_after"], playersInUse(after));
    }

    // The history's line of the night tells the same counts.
    if (status != 2) {
      const std::string log = after.at("GRMAINT.LOG");
      // The whole log without its closing CR LF is parsed as one line. That works while the log
      // holds just the line of this run, so a case should not bring an older GRMAINT.LOG.
      const std::optional<HistoryEntry> line = parseHistoryLine(log.substr(0, log.size() - 2));
      ASSERT_TRUE(line) << log;
      const HistoryCounts& counts = line->counts;
      EXPECT_EQ(counts.playersBefore, tonight["players_before"].get<std::uint64_t>());
      EXPECT_EQ(counts.playersAfter, tonight["players_after"].get<std::uint64_t>());
      EXPECT_EQ(counts.removed, tonight["players_removed"].size());
      EXPECT_EQ(counts.teamsEmptied, tonight["teams_emptied"].size());
      EXPECT_EQ(counts.released, tonight["players_let_go"].size());
      EXPECT_EQ(counts.erased, tonight["messages_erased"]["count"].get<std::uint64_t>());
      EXPECT_EQ(counts.reset, rollover);
      // The history counts a wipe even if the run failed afterwards, while the report's "wiped" is
      // true for a run that ended with status 0. The second half covers that difference.
      EXPECT_EQ(counts.wiped, tonight["wiped"].get<bool>() || (status == 1 && changes.wiped));
    }
    EXPECT_EQ(tonight["wiped"], status == 0 && changes.wiped);

    const auto config = after.find("GRMAINT.CFG");
    // Read from the configuration the run left behind, not the one it began with: after a rollover
    // the second item is the new date.
    const std::vector<std::string> items =
        config == after.end() ? std::vector<std::string>{} : configItems(config->second);
    const bool off = !items.empty() && (items[0] == "NO" || items[0] == "no");
    EXPECT_EQ(tonight["season_off"], config != after.end() && off);
    // A next rollover is told when the season is on and a second item exists; a missing file, "NO"
    // or a lone first item must give null.
    if (config != after.end() && !off && items.size() == 2) {
      EXPECT_EQ(bytesOf(tonight["next_rollover"]), items[1]);
    } else {
      EXPECT_TRUE(tonight["next_rollover"].is_null());
    }

    // Every file the run changed or made is among the files it writes, the
    // history's line included; a refused run writes none of them.
    const std::vector<std::string> written =
        tonight["files_written"].get<std::vector<std::string>>();
    for (const auto& [name, bytes] : after) {
      const auto was = before.find(name);
      // Checks one direction: a changed or new file has to be listed, but a listed file may turn
      // out with the same bytes as before. Deleted files are not in this image and are not looked
      // at here.
      if (was == before.end() || was->second != bytes) {
        EXPECT_NE(std::find(written.begin(), written.end(), name), written.end()) << name;
      }
    }
    EXPECT_EQ(std::find(written.begin(), written.end(), "GRMAINT.LOG") != written.end(),
              status != 2);
    EXPECT_EQ(after.count("GRMAINT.LOG") == 1, status != 2);

    std::vector<std::string> logged;
    if (status == 1) {
      const std::string log = after.at("GRMAINT.ERR");
      const auto was = before.find("GRMAINT.ERR");
      // Drops what the file held before the run, such as the five bytes of "old\r\n" in the case
      // with thirteen teams.
      const std::string added = log.substr(was == before.end() ? 0 : was->second.size());
      // 55 is the 53 bytes in front plus the CR LF: an entry of 80 bytes leaves the 25 that start
      // at offset 53. An entry shorter than 53 bytes would make substr throw.
      logged.push_back(added.substr(53, added.size() - 55));  // after the asterisks, before CR LF
    }
    std::vector<std::string> previewed;
    for (const nlohmann::json& line : tonight["error_log"]) previewed.push_back(bytesOf(line));
    // For a run that did not fail logged is empty, so the preview must then foresee no error line.
    EXPECT_EQ(previewed, logged);
  }
}

TEST(ReportPreviewTest, TheCasesCoverEveryOutcome) {
  // A guard for the table above: a change that made every case refused or
  // failed would pass the comparison without showing anything.
  std::set<std::string> outcomes;
  // Gathered over the whole table: one case that shows an effect is enough, whichever it is.
  bool removed = false, emptied = false, letGo = false, erased = false, rollover = false;
  for (const PreviewCase& each : cases()) {
    GameDir game;
    each.make(game);
    ReportHarness harness(game);
    const ReportOutput output =
        harness.run({"--json", "--date", dateText(each.month, each.day, each.year)});
    std::optional<nlohmann::json> document = parseJson(output.out);
    ASSERT_TRUE(document) << each.name;
    nlohmann::json& tonight = (*document)["tonight"];
    outcomes.insert(bytesOf(tonight["outcome"]));
    removed = removed || !tonight["players_removed"].empty();
    emptied = emptied || !tonight["teams_emptied"].empty();
    letGo = letGo || !tonight["players_let_go"].empty();
    erased = erased || tonight["messages_erased"]["count"] != 0;
    rollover = rollover || tonight["rollover"].get<bool>();
  }
  // The sets must be equal, so an outcome with a new name fails here as well as a missing one.
  EXPECT_EQ(outcomes, (std::set<std::string>{"done", "wiped", "refused", "failed"}));
  EXPECT_TRUE(removed && emptied && letGo && erased && rollover);
}

// The lines of a text's "  Files deleted" entry, joined: the names it lists.
std::set<std::string> deletedFiles(const std::string& text) {
  std::set<std::string> names;
  const std::size_t at = text.find("  Files deleted");
  if (at == std::string::npos) return names;
  std::string list;
  std::istringstream lines(text.substr(at));
  std::string line;
  while (std::getline(lines, line)) {
    // The entry goes on while lines are indented by 20 blanks or more; an empty line or the next
    // label ends it. The label's own line starts further left, and the test for an empty list lets
    // it through.
    if (!list.empty() && (line.empty() || line.find_first_not_of(' ') < 20)) break;
    // The values start at column 21. The min keeps substr from throwing on a shorter line.
    list += (list.empty() ? "" : " ") + line.substr(std::min(line.size(), std::size_t{21}));
  }
  std::istringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    item.erase(0, item.find_first_not_of(' '));
    // "none" is the entry's word for an empty list, not a file name.
    if (!item.empty() && item != "none") names.insert(item);
  }
  return names;
}

// Report, dry run, check and real run follow one another on one directory. The first three must
// leave it as it was, or the real run would start from something other than what was foreseen.
TEST(ReportPreviewTest, TheDryRunShowsTonightsSectionAndTheRunThatFollowsAgrees) {
  for (const PreviewCase& each : cases()) {
    SCOPED_TRACE(each.name);
    GameDir game;
    each.make(game);
    const DirectoryImage before = imageOf(game.path());
    ReportHarness harness(game);
    harness.today = {each.year, each.month, each.day, 12, 0, 0};
    const std::string report = harness.run({}).out;

    MaintenanceSystem system;
    system.directoryName = [&] { return game.path(); };
    // Captures the harness and the game by reference, so system must not outlive them.
    system.dryRun = [&](Platform& source, const std::function<bool(std::string_view)>& show,
                        bool refuse) {
      return dryRunPreview(harness.system(), source, game.path(), show, refuse);
    };
    game.platform().setDate(each.month, each.day, each.year);
    const int foreseen = maintenanceProgram({"--dry-run"}, game.platform(), system);
    // Taken before the real run, which uses the same platform and could add its own output.
    const std::string dryRun = game.platform().console();
    EXPECT_EQ(game.platform().errors(), "");
    EXPECT_EQ(imageOf(game.path()), before);
    // The same section as the report, from the same code, then the same
    // findings as the check, if there are any.
    ASSERT_NE(report.find("\nTonight's run on "), std::string::npos);
    // Cuts from the heading to the end of the report, so the comparison holds only while tonight's
    // section is the report's last. The + 1 drops the line feed in front.
    const std::string section = report.substr(report.find("\nTonight's run on ") + 1);
    const std::string findings = harness.run({"--check"}).out;
    EXPECT_EQ(dryRun, section + (findings.empty() ? "" : "\nFindings\n" + findings));

    const int status = maintenanceProgram({}, game.platform(), system);
    const DirectoryImage after = imageOf(game.path());
    // Six characters from column 21, where the value starts, are enough to tell the four outcomes
    // apart; the expected strings below are cut to that length.
    const std::string outcome = dryRun.substr(dryRun.find("  Outcome") + 21, 6);
    EXPECT_EQ(outcome, status == 2                      ? "refuse"
                       : status == 1                    ? "fails "
                       : changesOf(before, after).wiped ? "no pla"
                                                        : "done: ");
    // The dry run's status foresees the run's: refused 2, failed 4, a wipe
    // (always warned of) 5, a normal night 0 or, with a warning, 5.
    if (status == 2) {
      EXPECT_EQ(foreseen, 2);
    } else if (status == 1) {
      EXPECT_EQ(foreseen, 4);
    } else if (changesOf(before, after).wiped) {
      EXPECT_EQ(foreseen, 5);
    } else {
      EXPECT_TRUE(foreseen == 0 || foreseen == 5) << foreseen;
    }
    // The names the run really deleted. On a night that deletes nothing the set is empty, and the
    // entry has to list nothing.
    std::set<std::string> gone;
    for (const auto& [name, bytes] : before) {
      if (after.count(name) == 0) gone.insert(name);
    }
    EXPECT_EQ(deletedFiles(dryRun), gone);
  }
}

}  // namespace
}  // namespace grmaint::reportTest
