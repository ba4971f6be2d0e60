// The JSON writer: how it escapes bytes, how it lays out objects and arrays,
// and how it nests whole documents in an array.
#include "report/json_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace grmaint {
namespace {

// Each text goes through the free function and through a writer whose whole document is that one
// string, so the two ways of escaping can't drift apart.
TEST(JsonWriterTest, EscapesEveryByteThatIsNotPlainText) {
  struct Case {
    std::string text;
    std::string literal;
  };
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"plain text, 1/2", R"("plain text, 1/2")"},
      {"say \"aye\"", R"("say \"aye\"")"},
      {"back\\slash", R"("back\\slash")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\t\n\r", R"("\u0009\u000A\u000D")"},
      {"\x1f ~", R"("\u001F ~")"},
      {"\x7f", R"("\u007F")"},
      {"\x80\xc3\xa9\xff", R"("\u0080\u00C3\u00A9\u00FF")"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.literal);
    EXPECT_EQ(jsonString(each.text), each.literal);
    JsonWriter json;
    json.string(each.text);
    // finish() adds the line end after the outermost value; jsonString gives the literal alone.
    EXPECT_EQ(json.finish(), each.literal + "\n");
  }
}

TEST(JsonWriterTest, LaysOutValuesObjectsAndArrays) {
  struct Case {
    const char* name;
    // Writes exactly one outermost value and closes what it opens, before finish() is called.
    std::function<void(JsonWriter&)> write;
    std::string document;
  };
  // Each level indents by two blanks and the comma ends the line, but an empty object or array
  // stays on one line.
  const std::vector<Case> cases = {
      {"null", [](JsonWriter& json) { json.null(); }, "null\n"},
      {"integers",
       [](JsonWriter& json) {
         json.beginArray();
         json.integer(0);
         json.integer(-5);
         // This value is beyond what a double holds exactly, so a detour through double would show
         // in the digits.
         json.integer(std::numeric_limits<long long>::max());
         json.endArray();
       },
       "[\n  0,\n  -5,\n  9223372036854775807\n]\n"},
      {"numbers",
       [](JsonWriter& json) {
         json.beginArray();
         json.number(7);
         json.number(2.5);
         // JSON has no literal for infinity or NaN; null keeps the document valid.
         json.number(std::numeric_limits<double>::infinity());
         json.number(std::numeric_limits<double>::quiet_NaN());
         json.endArray();
       },
       "[\n  7,\n  2.5,\n  null,\n  null\n]\n"},
      {"empty object",
       [](JsonWriter& json) {
         json.beginObject();
         json.endObject();
       },
       "{}\n"},
      {"empty array",
       [](JsonWriter& json) {
         json.beginArray();
         json.endArray();
       },
       "[]\n"},
      {"members",
       [](JsonWriter& json) {
         json.beginObject();
         json.member("name", "Anne");
         json.memberInteger("number", 3);
         json.memberNumber("days", 1.5);
         json.memberBoolean("held", false);
         // key() writes only the name; the next value call supplies its value, which may be a
         // whole array as in the nested case.
         json.key("nothing");
         json.null();
         json.endObject();
       },
       "{\n  \"name\": \"Anne\",\n  \"number\": 3,\n  \"days\": 1.5,\n  \"held\": false,\n"
       "  \"nothing\": null\n}\n"},
      {"nested",
       [](JsonWriter& json) {
         json.beginObject();
         json.key("list");
         json.beginArray();
         json.beginObject();
         json.memberBoolean("a", true);
         json.endObject();
         // An empty array between two objects checks that commas and depth survive a container
         // closed on its own line.
         json.beginArray();
         json.endArray();
         json.beginObject();
         json.endObject();
         json.endArray();
         // Names are escaped as strings are.
         json.key("q\"");
         json.string("");
         json.endObject();
       },
       "{\n  \"list\": [\n    {\n      \"a\": true\n    },\n    [],\n    {}\n  ],\n"
       "  \"q\\\"\": \"\"\n}\n"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    JsonWriter json;
    each.write(json);
    EXPECT_EQ(json.finish(), each.document);
    // A finished writer starts its next document afresh.
    json.integer(1);
    // A depth or comma left over from the case before would show here.
    EXPECT_EQ(json.finish(), "1\n");
  }
}

TEST(JsonWriterTest, NestsWholeDocumentsInAnArray) {
  struct Case {
    std::vector<std::string> documents;
    std::string array;
  };
  const std::vector<Case> cases = {
      {{}, "[]\n"},
      {{"1\n"}, "[\n  1\n]\n"},
      {{"{\n  \"a\": \"x\\u000Ay\"\n}\n", "[]\n"},
       "[\n  {\n    \"a\": \"x\\u000Ay\"\n  },\n  []\n]\n"},
      // A document without its line end is taken whole.
      {{"null", "true"}, "[\n  null,\n  true\n]\n"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.array);
    EXPECT_EQ(jsonArrayOf(each.documents), each.array);
  }
}

}  // namespace
}  // namespace grmaint
