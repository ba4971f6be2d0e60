// The table of step labels and failure codes is complete: every label that
// the program's source sets has a text, and so has every failure code.
#include "data/step_labels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace grmaint {
namespace {

namespace fs = std::filesystem;

std::string textOf(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The label constants: name to number, as the header defines them.
std::map<std::string, int> labelConstants() {
  const std::string header = textOf(fs::path(GRMAINT_SOURCE_DIR) / "data" / "step_labels.h");
  const std::regex constant(R"(inline constexpr int (\w+) = ([0-9]+);)");
  std::map<std::string, int> constants;
  for (std::sregex_iterator it(header.begin(), header.end(), constant), end; it != end; ++it) {
    constants[(*it)[1]] = std::stoi((*it)[2]);
  }
  return constants;
}

// Where the source sets a label (a StepLabel, its set(), enter()), with what.
std::vector<std::string> labelsSetInSource() {
  const std::regex setting(
      R"((?:StepLabel \w+\(run, |\.set\(|enter\(run, |\.currentStep = )([\w:]+))");
  std::vector<std::string> labels;
  for (const auto& entry : fs::recursive_directory_iterator(GRMAINT_SOURCE_DIR)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    if (entry.path().filename() == "step_label.h") continue;  // the guard itself
    const std::string source = textOf(entry.path());
    for (std::sregex_iterator it(source.begin(), source.end(), setting), end; it != end; ++it) {
      labels.push_back((*it)[1]);
    }
  }
  return labels;
}

TEST(StepLabelsTest, EveryLabelHasANameAndAText) {
  const std::map<std::string, int> constants = labelConstants();
  ASSERT_EQ(constants.at("openPlayer"), 1380);
  std::set<int> numbers;
  for (const auto& [name, number] : constants) {
    EXPECT_FALSE(stepLabelText(number).empty()) << name;
    EXPECT_TRUE(numbers.insert(number).second) << name << " repeats " << number;
  }
  // The source sets labels only through their names.
  const std::vector<std::string> set = labelsSetInSource();
  EXPECT_GT(set.size(), 50u);
  for (const std::string& label : set) {
    ASSERT_EQ(label.rfind("stepLabel::", 0), 0u) << label;
    EXPECT_EQ(constants.count(label.substr(11)), 1u) << label;
  }
  EXPECT_EQ(stepLabelText(1300), "who file");
  EXPECT_EQ(stepLabelText(1), "");
  EXPECT_EQ(stepLabelText(-4), "");
}

// The README's list of labels covers every label, by its number or a range.
TEST(StepLabelsTest, TheReadmeListsEveryLabel) {
  const std::string readme = textOf(fs::path(GRMAINT_SOURCE_DIR) / ".." / "README.md");
  const std::size_t start = readme.find("LABEL is the step in progress:");
  ASSERT_NE(start, std::string::npos);
  const std::string list = readme.substr(start, readme.find("\n\n", start) - start);
  std::vector<std::pair<int, int>> ranges;
  const std::regex item(R"(([0-9]+)(?:(?:–|-)([0-9]+))?)");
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
  for (int code = 1; code <= 7; ++code) EXPECT_FALSE(failureCodeText(code).empty()) << code;
  EXPECT_EQ(failureCodeText(0), "");
  EXPECT_EQ(failureCodeText(8), "");
  EXPECT_EQ(failureDiagnostics(RunFailure(FailureCode::permissionDenied, "open WHO.GRD", "WHO.GRD",
                                          "Permission denied"),
                               1300),
            "error 3 (permission denied) at step 1300 (who file): WHO.GRD: Permission denied");
  // Only what the failure carries, and no text for an unknown label.
  EXPECT_EQ(failureDiagnostics(RunFailure(FailureCode::ioError, "no file is open"), 77),
            "error 5 (read, write or system failure) at step 77");
  EXPECT_EQ(failureDiagnostics(RunFailure(FailureCode::outOfRange, "", "", "team number 13"), 10),
            "error 6 (number or index out of range) at step 10 (player pass): team number 13");
}

TEST(StepLabelsTest, ThePlatformsFailureTextNamesItsFile) {
  EXPECT_EQ(operationFile("open WHO.GRD"), "WHO.GRD");
  EXPECT_EQ(operationFile("rename DATE.GRD.TMP to DATE.GRD"), "DATE.GRD");
  EXPECT_EQ(operationFile("lock /srv/game one"), "/srv/game one");
  EXPECT_EQ(operationFile("list"), "");
  EXPECT_EQ(operationFile(""), "");
}

}  // namespace
}  // namespace grmaint
