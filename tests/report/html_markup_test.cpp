// The page's markup: every byte a game may hold comes out as printable text
// that opens no tag, ends no attribute and starts no reference of its own;
// and the tests' own check of well-formed markup refuses what a parser would.
#include "report/html_markup.h"

#include <gtest/gtest.h>

#include "support/markup_check.h"

namespace grmaint {
namespace {

TEST(HtmlMarkupTest, EveryByteComesOutAsPrintableEscapedText) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text 123", "plain text 123"},
      {"<script>", "&lt;script&gt;"},
      {"a & b", "a &amp; b"},
      {"\"quoted\"", "&quot;quoted&quot;"},
      {"it's", "it's"},
      {"&lt;", "&amp;lt;"},
      {std::string("\0\x01\t\n\r\x1b\x7f", 7), "???????"},
      {"\xc3\xa9\xff\x80", "????"},
  };
  for (const Case& each : cases) EXPECT_EQ(htmlText(each.text), each.shown) << each.shown;
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
  const std::string shown = htmlText(everyByte);
  for (const char c : shown) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7f && c != '<' && c != '>' && c != '"') << static_cast<int>(c);
  }
  // As a text and as an attribute, the page stays well-formed.
  Markup page;
  page.raw("<!DOCTYPE html>\n");
  page.open("html");
  page.element("p", everyByte, {{"title", everyByte}, {"data-name", everyByte}});
  page.empty("rect", {{"class", "<\"&>"}});
  const std::string html = page.take();
  const test::MarkupCheck check = test::checkMarkup(html);
  EXPECT_TRUE(check.wellFormed()) << check.problem;
  EXPECT_EQ(check.elements, 3u);
}

TEST(HtmlMarkupTest, TakeClosesWhatIsStillOpen) {
  Markup page;
  page.raw("<!DOCTYPE html>\n");
  page.open("html", {{"lang", "en"}});
  page.open("body");
  page.open("ul");
  page.element("li", "one");
  EXPECT_EQ(page.elements(), 4u);
  EXPECT_EQ(page.take(),
            "<!DOCTYPE html>\n<html lang=\"en\"><body><ul><li>one</li></ul></body></html>");
}

TEST(MarkupCheckTest, RefusesWhatAnXmlParserRefuses) {
  const std::string head = "<!DOCTYPE html>\n";
  struct Case {
    std::string page;
    bool wellFormed;
  };
  const Case cases[] = {
      {head + "<html><p a=\"1\" b=\"x &amp; &#39; &lt;\">t &gt; &quot;</p><br/></html>\n", true},
      {head + "<html><svg><rect/><title>x</title></svg></html>", true},
      {"<html></html>", false},                                // no doctype
      {head + "<html><p></html>", false},                      // never closed
      {head + "<html><p><b></p></b></html>", false},           // crossed
      {head + "<html></p></html>", false},                     // closes nothing
      {head + "<html>a & b</html>", false},                    // stray '&'
      {head + "<html>&nbsp;</html>", false},                   // no such reference in XML
      {head + "<html>a < b</html>", false},                    // '<' in a text
      {head + "<html><p a=1></p></html>", false},              // unquoted
      {head + "<html><p a='1'></p></html>", false},            // single quotes
      {head + "<html><p a=\"<\"></p></html>", false},          // '<' in a value
      {head + "<html><p a=\"1\" a=\"2\"></p></html>", false},  // twice
      {head + "<html><p a=\"1\"b=\"2\"></p></html>", false},   // not apart
      {head + "<html></html><html></html>", false},            // two roots
      {head + "text<html></html>", false},                     // text outside
      {head + "<html>\x01</html>", false},                     // control byte
      {head + "<html><p", false},                              // cut short
  };
  for (const Case& each : cases) {
    const test::MarkupCheck check = test::checkMarkup(each.page);
    EXPECT_EQ(check.wellFormed(), each.wellFormed) << each.page << ": " << check.problem;
  }
}

}  // namespace
}  // namespace grmaint
