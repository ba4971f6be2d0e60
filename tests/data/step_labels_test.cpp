// The table of step labels and failure codes is complete: every label has a
// text, and so has every failure code; and a label is never a bare number.
#include "data/step_labels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <type_traits>
#include <vector>

#include "data/step_scope.h"

namespace grmaint {
namespace {

namespace fs = std::filesystem;

std::string textOf(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The labels: name to number, as the header's enumeration defines them.
std::map<std::string, int> labelConstants() {
  const std::string header = textOf(fs::path(GRMAINT_SOURCE_DIR) / "data" / "step_labels.h");
  const std::size_t start = header.find("enum class Label");
  const std::string enumeration = header.substr(start, header.find("};", start) - start);
  const std::regex constant(R"((\w+) = ([0-9]+),)");
  std::map<std::string, int> constants;
  for (std::sregex_iterator it(enumeration.begin(), enumeration.end(), constant), end; it != end;
       ++it) {
    constants[(*it)[1]] = std::stoi((*it)[2]);
  }
  return constants;
}

// A label is one of the names: a bare number is no label.
static_assert(!std::is_convertible_v<int, Label>);
static_assert(!std::is_constructible_v<StepLabel, RunState&, int>);
static_assert(!std::is_invocable_v<decltype(&StepLabel::enter), RunState&, int>);
static_assert(!std::is_invocable_v<decltype(&StepLabel::set), StepLabel&, int>);
static_assert(!std::is_constructible_v<FileChannel, Platform&, int&>);

TEST(StepLabelsTest, EveryLabelHasANameAndAText) {
  const std::map<std::string, int> constants = labelConstants();
  ASSERT_EQ(constants.at("openPlayer"), labelNumber(stepLabel::openPlayer));
  ASSERT_EQ(constants.at("writeDefaultConfig"), 2100);
  std::set<int> numbers;
  for (const auto& [name, number] : constants) {
    EXPECT_FALSE(stepLabelText(labelFromNumber(number)).empty()) << name;
    EXPECT_NE(stepMeaning(labelFromNumber(number)), "unknown step") << name;
    EXPECT_TRUE(numbers.insert(number).second) << name << " repeats " << number;
  }
  EXPECT_EQ(stepLabelText(stepLabel::openWho), "who file");
  EXPECT_EQ(stepLabelText(labelFromNumber(1)), "");
  EXPECT_EQ(stepLabelText(labelFromNumber(-4)), "");
  EXPECT_EQ(stepMeaning(labelFromNumber(1)), "unknown step");
}

// grmaint(1)'s list of labels covers every label, by its number or a range
// ("1000 to 1420").
TEST(StepLabelsTest, TheManPageListsEveryLabel) {
  const std::string page = textOf(fs::path(GRMAINT_SOURCE_DIR) / ".." / "doc" / "grmaint.1");
  const std::size_t start = page.find("The label names the step in progress:");
  ASSERT_NE(start, std::string::npos);
  const std::string list = page.substr(start, page.find("\n.", start) - start);
  std::vector<std::pair<int, int>> ranges;
  const std::regex item(R"(([0-9]+)(?: to ([0-9]+))?)");
  for (std::sregex_iterator it(list.begin(), list.end(), item), end; it != end; ++it) {
    const int low = std::stoi((*it)[1]);
    ranges.emplace_back(low, (*it)[2].matched ? std::stoi((*it)[2]) : low);
  }
  for (const auto& [name, number] : labelConstants()) {
    bool listed = false;
    for (const auto& [low, high] : ranges) listed = listed || (number >= low && number <= high);
    EXPECT_TRUE(listed) << name << " " << number;
  }
}

TEST(StepLabelsTest, EveryFailureCodeHasAMeaningAndTheDiagnosticsLineItsParts) {
  for (int code = 1; code <= 8; ++code) EXPECT_FALSE(failureCodeText(code).empty()) << code;
  EXPECT_EQ(failureCodeText(0), "");
  EXPECT_EQ(failureCodeText(9), "");
  EXPECT_EQ(failureDiagnostics(
                RunFailure(FailureCode::permissionDenied, "open WHO.GRD: Permission denied", "open",
                           "WHO.GRD", "Permission denied"),
                stepLabel::openWho),
            "error 3 (permission denied) at step 1300 (who file): WHO.GRD: Permission denied");
  // Only what the failure carries, and no text for an unknown label.
  EXPECT_EQ(
      failureDiagnostics(RunFailure(FailureCode::ioError, "no file is open"), labelFromNumber(77)),
      "error 5 (read, write or system failure) at step 77");
  EXPECT_EQ(failureDiagnostics(RunFailure(FailureCode::outOfRange, "", "", "team number 13"),
                               stepLabel::playerPass),
            "error 6 (number or index out of range) at step 10 (player pass): team number 13");
}

}  // namespace
}  // namespace grmaint
