// The report's lists that a game of many records makes long: each shows its
// first items and counts the rest, in the text and in the JSON document,
// while the counts stay exact; a list of as many items as are kept shows
// them all and says nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "json_document.h"
#include "report/report_model.h"
#include "report_fixtures.h"

namespace grmaint::reportTest {
namespace {

// What the n players of a game are doing on 04-10-1991.
enum class Shape {
  active,   // on the grid, active: the players table and the map
  held,     // held since yesterday: held players, not let go tonight
  offGrid,  // at a location that is no cell
  removed,  // away 40 days: removed tonight
  letGo,    // held since 04-01: let go tonight
  teams,    // one player, and n teams with that player in their first slot
};

void writeGame(const GameDir& game, Shape shape, std::size_t n) {
  game.write("DATE.GRD", "04-09-1991\r\n");
  game.write("GRMAINT.CFG", crlfLines({"NO", "06-01-1991"}));
  const std::size_t players = shape == Shape::teams ? 1 : n;
  std::string sailors, states, teams;
  for (std::size_t p = 1; p <= players; ++p) {
    const std::string name = "P" + std::to_string(p);
    sailors += playerRec(name, shape == Shape::removed ? "03-01-1991" : "04-09-1991");
    switch (shape) {
      case Shape::active:
      case Shape::removed:
      case Shape::teams:
        states += stateRec("0305");
        break;
      case Shape::held:
        states += stateRec("0910", "0", "04-09-1991");
        break;
      case Shape::offGrid:
        states += stateRec("0000");
        break;
      case Shape::letGo:
        states += stateRec("0910", "0", "04-01-1991");
        break;
    }
  }
  if (shape == Shape::teams) {
    for (std::size_t t = 1; t <= n; ++t) teams += teamRec("T" + std::to_string(t), "x", "01000000");
  }
  game.write("SAILORS.GRD", sailors);
  game.write("GREEF.GRD", states);
  game.write("TEAM.GRD", teams);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The member at a path of names ("tonight", "players_removed").
const nlohmann::json& at(const nlohmann::json& document, const std::vector<std::string>& path) {
  const nlohmann::json* value = &document;
  for (const std::string& name : path) value = &(*value)[name];
  return *value;
}

struct ListCase {
  const char* what;
  Shape shape;
  // The text: the line of the last item shown begins (a table) or ends (a
  // wrapped list) with this, for item 100; the count line names these.
  const char* lastItem;
  bool table;
  const char* one;
  const char* many;
  std::vector<std::string> json;  // the list in the JSON document
  const char* heading;            // a heading that counts every record, or ""
};

const ListCase listCases[] = {
    {"the players table",
     Shape::active,
     "  100  P100 ",
     true,
     "player",
     "players",
     {"players"},
     "Players ("},
    {"the players on the map",
     Shape::active,
     "",
     true,
     "player",
     "players",
     {"map", "players"},
     ""},
    {"the teams", Shape::teams, "  100  T100 ", true, "team", "teams", {"teams"}, "Teams ("},
    {"the held players",
     Shape::held,
     "  100  P100 ",
     true,
     "held player",
     "held players",
     {"held"},
     ""},
    {"the players off the grid",
     Shape::offGrid,
     ", 100 P100",
     false,
     "player",
     "players",
     {"map", "off_grid"},
     ""},
    {"the players removed",
     Shape::removed,
     ", 100 P100",
     false,
     "player",
     "players",
     {"tonight", "players_removed"},
     ""},
    {"the players let go",
     Shape::letGo,
     ", 100 P100",
     false,
     "player",
     "players",
     {"tonight", "players_let_go"},
     ""},
};

TEST(ReportLongListsTest, AListShowsItsFirstItemsAndCountsTheRest) {
  ASSERT_EQ(listItemsKept, 100u);
  const struct {
    std::size_t items;
    const char* more;  // the count line's text, "" for none
  } sizes[] = {{100, ""}, {101, "... and 1 more "}, {2000, "... and 1,900 more "}};
  for (const ListCase& list : listCases) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(list.what) + ", " + std::to_string(size.items) + " items");
      GameDir game;
      writeGame(game, list.shape, size.items);
      ReportHarness harness(game);
      const ReportOutput text = harness.run({"--date", "04-10-1991"});
      ASSERT_EQ(text.status, 0) << text.err;
      EXPECT_EQ(firstLongLine(text.out), "");
      if (*list.heading != '\0') {
        EXPECT_EQ(countOf(text.out, std::string("\n") + list.heading + std::to_string(size.items) +
                                        " records)\n"),
                  1u);
      }
      if (*list.lastItem != '\0') {
        const std::string more =
            std::string(size.more) + (size.items - 100 == 1 ? list.one : list.many);
        const std::vector<std::string> lines = linesOf(text.out);
        std::optional<std::size_t> last;
        for (std::size_t i = 0; i < lines.size(); ++i) {
          const std::string& line = lines[i];
          const bool found = list.table
                                 ? line.rfind(list.lastItem, 0) == 0
                                 : line.size() >= std::string(list.lastItem).size() &&
                                       line.compare(line.size() - std::string(list.lastItem).size(),
                                                    std::string::npos, list.lastItem) == 0;
          if (found) last = i;
        }
        ASSERT_TRUE(last) << text.out;
        const std::string below = *last + 1 < lines.size() ? lines[*last + 1] : "";
        if (*size.more == '\0') {
          EXPECT_EQ(below.find("... and"), std::string::npos) << below;
        } else {
          EXPECT_EQ(below, (list.table ? "  " : std::string(21, ' ')) + more);
        }
        // Item 101 is shown nowhere.
        EXPECT_EQ(text.out.find(list.table ? "  101  " : " 101 P101"), std::string::npos);
      }

      const ReportOutput json = harness.run({"--json", "--date", "04-10-1991"});
      ASSERT_EQ(json.status, 0) << json.err;
      std::string error;
      const std::optional<nlohmann::json> document = parseJson(json.out, &error);
      ASSERT_TRUE(document) << error;
      const nlohmann::json& items = at(*document, list.json);
      std::vector<std::string> totalPath = list.json;
      totalPath.back() += "_total";
      ASSERT_TRUE(items.is_array());
      ASSERT_EQ(items.size(), 100u);
      const auto numberOf = [](const nlohmann::json& item) {
        return item.is_object() ? item["number"].get<long>() : item.get<long>();
      };
      EXPECT_EQ(numberOf(items.front()), 1);
      EXPECT_EQ(numberOf(items.back()), 100);
      EXPECT_EQ(at(*document, totalPath), size.items);
    }
  }
}

// The grid's counts take every player, shown or not.
TEST(ReportLongListsTest, TheGridCountsEveryPlayer) {
  GameDir game;
  writeGame(game, Shape::active, 101);
  // 99 players at (3,5), one at (1,2) and player 101 at (16,16).
  std::string states = stateRec("0102");
  for (int p = 2; p <= 100; ++p) states += stateRec("0305");
  states += stateRec("1616");
  game.write("GREEF.GRD", states);
  ReportHarness harness(game);
  const ReportOutput json = harness.run({"--json", "--date", "04-10-1991"});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::optional<nlohmann::json> document = parseJson(json.out);
  ASSERT_TRUE(document);
  EXPECT_EQ((*document)["map"]["players_total"], 101);
  EXPECT_EQ((*document)["map"]["players"].size(), 100u);
  const ReportOutput text = harness.run({"--date", "04-10-1991"});
  const std::vector<std::string> lines = linesOf(text.out);
  const auto grid =
      std::find(lines.begin(), lines.end(), "Grid (first coordinate across, second down)");
  ASSERT_GE(lines.end() - grid, 18) << text.out;
  const auto row = grid + 17;  // the heading, the first coordinates, rows 1 to 16
  ASSERT_EQ(row->rfind("   16 ", 0), 0u) << *row;
  EXPECT_EQ(row->substr(row->size() - 2), " 1");  // player 101 in cell (16,16)
}

// Findings made for each record: the first ones, then one that counts the rest.
TEST(ReportLongListsTest, FindingsForEachRecordAreTheFirstOnesAndACount) {
  const struct {
    std::size_t records;
    const char* last;  // the last finding on team numbers
  } cases[] = {
      {100,
       "warning GREEF.GRD: player 100 (P100): state record 100 of GREEF.GRD, field 11 (team "
       "number), holds '99'; a team number runs from 1 to 12: the run that removes this "
       "player fails"},
      {101,
       "warning GREEF.GRD: 1 more state record of a player in a team holds a team number "
       "outside 1 to 12: the run that removes such a player fails"},
      {2000,
       "warning GREEF.GRD: 1900 more state records of players in a team hold a team number "
       "outside 1 to 12: the run that removes such a player fails"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.records);
    GameDir game;
    writeGame(game, Shape::active, each.records);
    std::string states;
    for (std::size_t p = 1; p <= each.records; ++p) states += stateRec("0305", "1", "", "99");
    game.write("GREEF.GRD", states);
    ReportHarness harness(game);
    const ReportOutput check = harness.run({"--check", "--date", "04-10-1991"});
    EXPECT_EQ(check.status, 2) << check.err;
    EXPECT_EQ(countOf(check.out, "field 11 (team number), holds '99'"), 100u);
    std::vector<std::string> teamFindings;
    for (const std::string& line : linesOf(check.out)) {
      if (line.find("team number") != std::string::npos) teamFindings.push_back(line);
    }
    ASSERT_FALSE(teamFindings.empty()) << check.out;
    EXPECT_EQ(teamFindings.back(), each.last);
    EXPECT_EQ(teamFindings.size(), each.records == 100 ? 100u : 101u);
  }
}

}  // namespace
}  // namespace grmaint::reportTest
