// The page in a real browser: headless Chromium renders the page of the demo
// game and of a game with hostile names, and its DOM after rendering holds
// the grid, the players at their cells, the holding cell, a point for each
// history line and the names as text; screenshots at a desktop's and a
// phone's width show the page's own colours. Without Chromium
// (scripts/ensure-tools browser installs it) the tests are skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#ifdef GRMAINT_HAVE_PNG
#include <png.h>
#endif

#include "report_fixtures.h"
#include "support/markup_check.h"
#include "support/program_run.h"
#include "undo/history_log.h"

namespace grmaint::reportTest {
namespace {

namespace fs = std::filesystem;

std::string chromiumProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      const fs::path program = fs::path(folder) / name;
      if (::access(program.c_str(), X_OK) == 0) return program.string();
    }
  }
  return "";
}

// Chromium headless, in a profile of its own that starts empty, reaching
// for nothing on the network; the sandbox is left off for root only, who
// may not have it.
std::vector<std::string> browserArguments(const std::string& profile) {
  std::vector<std::string> arguments = {"--headless",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + profile};
  if (::geteuid() == 0) arguments.emplace_back("--no-sandbox");
  return arguments;
}

// An element of the DOM as the browser serialises it: its tag, its
// attributes (references decoded) and the text right after its start tag.
struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::string attribute(const std::string& name) const {
    const auto found = attributes.find(name);
    return found == attributes.end() ? "" : found->second;
  }
  bool hasClass(const std::string& name) const {
    std::istringstream words(attribute("class"));
    std::string word;
    while (words >> word) {
      if (word == name) return true;
    }
    return false;
  }
};

std::string decoded(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '&') {
      out.push_back(text[k]);
      continue;
    }
    const std::size_t end = text.find(';', k);
    const std::string_view name = text.substr(k + 1, end - k - 1);
    if (name == "amp")
      out += '&';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "quot")
      out += '"';
    else if (name == "nbsp")
      out += ' ';
    else if (name.size() > 1 && name[0] == '#')
      out += static_cast<char>(std::atoi(std::string(name.substr(1)).c_str()));
    else
      out += "&" + std::string(name) + ";";
    k = end;
  }
  return out;
}

std::vector<Element> elementsOf(const std::string& dom) {
  std::vector<Element> elements;
  std::size_t k = 0;
  while ((k = dom.find('<', k)) != std::string::npos) {
    ++k;
    if (k >= dom.size() || dom[k] == '/' || dom[k] == '!') continue;
    Element element;
    while (k < dom.size() && dom[k] != ' ' && dom[k] != '>' && dom[k] != '/')
      element.tag += dom[k++];
    while (k < dom.size() && dom[k] != '>') {
      if (dom[k] == ' ' || dom[k] == '/') {
        ++k;
        continue;
      }
      std::string name;
      while (k < dom.size() && dom[k] != '=' && dom[k] != ' ' && dom[k] != '>') name += dom[k++];
      std::string value;
      if (k < dom.size() && dom[k] == '=' && k + 1 < dom.size() && dom[k + 1] == '"') {
        const std::size_t end = dom.find('"', k + 2);
        value = decoded(std::string_view(dom).substr(k + 2, end - k - 2));
        k = end + 1;
      }
      element.attributes[name] = value;
    }
    ++k;
    const std::size_t textEnd = dom.find('<', k);
    element.text = decoded(std::string_view(dom).substr(k, textEnd - k));
    elements.push_back(std::move(element));
  }
  return elements;
}

// The page of a game as the real grreport writes it, and its DOM after a
// browser rendered it.
struct RenderedPage {
  std::string html;
  std::vector<Element> dom;
  std::string pagePath;
};

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium = chromiumProgram();
    if (chromium.empty())
      GTEST_SKIP() << "no chromium here: scripts/ensure-tools browser installs it";
  }

  RenderedPage render(const std::string& gamePath, const std::vector<std::string>& options) {
    RenderedPage page;
    page.pagePath = scratch.path() + "/page-" + std::to_string(++pageCount) + ".html";
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.begin(), "--html");
    arguments.insert(arguments.end(), {"-o", page.pagePath, gamePath});
    const test::ProgramRun made = test::runProgram(GRREPORT_PROGRAM, arguments);
    EXPECT_EQ(made.status, 0) << made.err;
    page.html = fileBytes(page.pagePath);
    std::vector<std::string> browser = browserArguments(profile());
    browser.insert(browser.end(), {"--dump-dom", "file://" + page.pagePath});
    const test::ProgramRun dumped = test::runProgram(chromium, browser);
    EXPECT_EQ(dumped.status, 0) << dumped.err;
    page.dom = elementsOf(dumped.out);
    return page;
  }

  std::string screenshot(const std::string& pagePath, int width, int height) {
    const std::string picture = scratch.path() + "/shot-" + std::to_string(width) + ".png";
    std::vector<std::string> browser = browserArguments(profile());
    browser.insert(browser.end(),
                   {"--hide-scrollbars",
                    "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                    "--screenshot=" + picture, "file://" + pagePath});
    const test::ProgramRun shot = test::runProgram(chromium, browser);
    EXPECT_EQ(shot.status, 0) << shot.err;
    return picture;
  }

  // A new empty profile for each start.
  std::string profile() {
    const std::string path = scratch.path() + "/profile-" + std::to_string(++profileCount);
    fs::create_directory(path);
    return path;
  }

  GameDir scratch;
  std::string chromium;
  int pageCount = 0;
  int profileCount = 0;
};

std::vector<const Element*> withClass(const RenderedPage& page, const std::string& tag,
                                      const std::string& name) {
  std::vector<const Element*> found;
  for (const Element& element : page.dom) {
    if (element.tag == tag && element.hasClass(name)) found.push_back(&element);
  }
  return found;
}

// What every page's DOM holds: the page's markup well-formed, its policy,
// one cell for each of the 256 locations, the holding cell, no script.
void expectPageBasics(const RenderedPage& page) {
  const test::MarkupCheck check = test::checkMarkup(page.html);
  EXPECT_TRUE(check.wellFormed()) << check.problem;
  EXPECT_NE(page.html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                           "'none'; style-src 'unsafe-inline'\"/>"),
            std::string::npos);
  std::set<std::string> cells;
  for (const Element* cell : withClass(page, "rect", "cell"))
    cells.insert(cell->attribute("data-cell"));
  EXPECT_EQ(withClass(page, "rect", "cell").size(), 256u);
  EXPECT_EQ(cells.size(), 256u);
  for (int first = 1; first <= 16; ++first) {
    for (int second = 1; second <= 16; ++second) {
      EXPECT_EQ(cells.count(std::to_string(first) + "," + std::to_string(second)), 1u);
    }
  }
  const std::vector<const Element*> holding = withClass(page, "rect", "holding");
  ASSERT_EQ(holding.size(), 1u);
  EXPECT_EQ(holding.front()->attribute("data-cell"), "9,10");
  for (const Element& element : page.dom) {
    EXPECT_NE(element.tag, "script");
    EXPECT_NE(element.tag, "b");
  }
}

// The players' marks: number to cell.
std::map<std::string, std::string> marks(const RenderedPage& page) {
  std::map<std::string, std::string> found;
  for (const Element* mark : withClass(page, "circle", "player")) {
    EXPECT_EQ(found.count(mark->attribute("data-player")), 0u);
    found[mark->attribute("data-player")] = mark->attribute("data-cell");
  }
  return found;
}

TEST_F(BrowserTest, TheDemoGamesPageRendersTheReef) {
  const test::ProgramRun made = test::runProgram(
      MAKE_DEMO_GAME_PROGRAM, {scratch.path() + "/demo", "--ordinary", "--date", "2026-12-15"});
  ASSERT_EQ(made.status, 0) << made.err;
  const RenderedPage page = render(scratch.path() + "/demo", {"--date", "2026-12-15"});
  expectPageBasics(page);
  // The demo's five players where make-demo-game puts them.
  const std::map<std::string, std::string> expected = {
      {"1", "3,14"}, {"2", "11,13"}, {"3", "7,16"}, {"4", "2,5"}, {"5", "9,10"}};
  EXPECT_EQ(marks(page), expected);
  bool noHistory = false;
  for (const Element& element : page.dom) noHistory = noHistory || element.text == "no history yet";
  EXPECT_TRUE(noHistory);
  EXPECT_TRUE(withClass(page, "circle", "point").empty());
}

struct Hostile {
  std::string stored;
  std::string shown;
};

TEST_F(BrowserTest, HostileNamesAndTheNightsRenderAsText) {
  const Hostile names[] = {
      {"<script>alert(1)</script>", "<script>alert(1)</script>"},
      {"\"q\" & 'a' <b>bold", "\"q\" & 'a' <b>bold"},
      {"\x01\x1b[31mred\x7f", "??[31mred?"},
      {"&amp; ]]> <!--", "&amp; ]]> <!--"},
  };
  GameDir game;
  smallGame(game);
  std::string players;
  std::string states;
  const char* const locations[] = {"0102", "1616", "0910", "0102"};
  for (std::size_t k = 0; k < std::size(names); ++k) {
    players += playerRec(names[k].stored, "04-09-1991");
    states += stateRec(locations[k]);
  }
  game.write("SAILORS.GRD", players);
  game.write("GREEF.GRD", states);
  // Every outcome a history line may tell, an undone night among them.
  std::string log;
  std::size_t lines = 0;
  for (const HistoryEntry::Outcome outcome :
       {HistoryEntry::Outcome::done, HistoryEntry::Outcome::failed, HistoryEntry::Outcome::undone,
        HistoryEntry::Outcome::done}) {
    HistoryEntry entry;
    entry.date = "04-0" + std::to_string(6 + lines) + "-1991";
    entry.time = "03:00:00";
    entry.outcome = outcome;
    entry.counts.playersBefore = 5;
    entry.counts.playersAfter = 4;
    entry.counts.removed = 1;
    entry.counts.reset = lines == 0;
    if (outcome == HistoryEntry::Outcome::failed) {
      entry.failureCode = 71;
      entry.failureLabel = 3000;
    }
    log += historyLine(entry);
    ++lines;
  }
  game.write("GRMAINT.LOG", log);
  const RenderedPage page = render(game.path(), {"--date", "04-10-1991"});
  expectPageBasics(page);
  const std::map<std::string, std::string> expected = {
      {"1", "1,2"}, {"2", "16,16"}, {"3", "9,10"}, {"4", "1,2"}};
  EXPECT_EQ(marks(page), expected);
  // The names are the texts of the marks' titles and of the list beside the grid.
  std::set<std::string> titles;
  std::set<std::string> items;
  for (const Element& element : page.dom) {
    if (element.tag == "title") titles.insert(element.text);
    if (element.tag == "li" && !element.attribute("data-player").empty())
      items.insert(element.text);
  }
  const std::string cells[] = {"(1,2)", "(16,16)", "(9,10)", "(1,2)"};
  for (std::size_t k = 0; k < std::size(names); ++k) {
    const std::string shown = std::to_string(k + 1) + " " + names[k].shown + " at " + cells[k];
    EXPECT_EQ(titles.count(shown), 1u) << shown;
    EXPECT_EQ(items.count(shown), 1u) << shown;
  }
  // One point for each history line, the undone one among them.
  const std::vector<const Element*> points = withClass(page, "circle", "point");
  ASSERT_EQ(points.size(), lines);
  EXPECT_EQ(points[1]->attribute("data-outcome"), "failed:71@3000");
  EXPECT_EQ(points[2]->attribute("data-outcome"), "undone");
  EXPECT_EQ(withClass(page, "g", "rollover").size(), 1u);
  EXPECT_EQ(withClass(page, "text", "date").size(), lines);
}

TEST_F(BrowserTest, TheLargestGamesPageStaysSmallInTheBrowser) {
  const std::string game = scratch.path() + "/large";
  const test::ProgramRun made =
      test::runProgram(MAKE_BENCH_GAME_PROGRAM, {game, "players", "150000"});
  ASSERT_EQ(made.status, 0) << made.err;
  const RenderedPage page = render(game, {});
  expectPageBasics(page);
  EXPECT_LT(page.html.size(), 256u * 1024) << page.html.size();
  EXPECT_LT(page.dom.size(), 3000u) << page.dom.size();
  EXPECT_EQ(withClass(page, "circle", "player").size(), listItemsKept);
  bool counted = false;
  for (const Element& element : page.dom) {
    counted = counted ||
              (element.hasClass("more") && element.text.find(" more players") != std::string::npos);
  }
  EXPECT_TRUE(counted);
}

#ifdef GRMAINT_HAVE_PNG
// How many of the picture's pixels have each colour.
std::map<std::uint32_t, std::size_t> colours(const std::string& path, int& width) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::map<std::uint32_t, std::size_t> counts;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return counts;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return counts;
  width = static_cast<int>(image.width);
  for (std::size_t k = 0; k + 2 < pixels.size(); k += 3) {
    ++counts[(std::uint32_t{pixels[k]} << 16) | (std::uint32_t{pixels[k + 1]} << 8) |
             pixels[k + 2]];
  }
  return counts;
}

TEST_F(BrowserTest, ScreenshotsAtADesktopsAndAPhonesWidthShowThePagesColours) {
  GameDir game;
  smallGame(game);
  const RenderedPage page = render(game.path(), {});
  for (const auto& [width, height] : {std::pair{1280, 1400}, std::pair{390, 1600}}) {
    int shown = 0;
    const std::map<std::uint32_t, std::size_t> counts =
        colours(screenshot(page.pagePath, width, height), shown);
    EXPECT_EQ(shown, width);
    // The page's background, the sea of the grid, the holding cell.
    for (const std::uint32_t colour : {0xf6f4eeu, 0x2b7a9eu, 0xb03a2eu}) {
      const auto found = counts.find(colour);
      EXPECT_TRUE(found != counts.end() && found->second > 100)
          << std::hex << colour << " at " << width;
    }
    // At a phone's width the grid still takes most of the width: its cells
    // are not drawn smaller than a desktop's tenth.
    const auto sea = counts.find(0x2b7a9eu);
    if (sea != counts.end()) {
      EXPECT_GT(sea->second, static_cast<std::size_t>(width) * 100) << width;
    }
  }
}
#else
TEST_F(BrowserTest, ScreenshotsAtADesktopsAndAPhonesWidthShowThePagesColours) {
  GTEST_SKIP() << "no libpng to read the screenshots: scripts/ensure-tools browser installs it";
}
#endif

}  // namespace
}  // namespace grmaint::reportTest
