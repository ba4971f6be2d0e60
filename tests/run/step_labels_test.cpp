// The table of step labels and failure codes is complete: every label that
// the program's source sets has a text, and so has every failure code.
#include "data/step_labels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace grmaint {
namespace {

namespace fs = std::filesystem;

// The labels that the source sets: StepLabel guards, their set() calls and
// direct assignments of currentStep, as numbers or as stepLabel constants.
std::set<std::string> labelsInSource(std::set<int>& numbers) {
  const std::regex numbered(R"((?:StepLabel \w+\(run, |\.set\(|currentStep = )([0-9]+))");
  const std::regex named(R"((?:StepLabel \w+\(run, |\.set\(|currentStep = )stepLabel::(\w+))");
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(GRMAINT_SOURCE_DIR)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (std::sregex_iterator it(source.begin(), source.end(), numbered), end; it != end; ++it) {
      numbers.insert(std::stoi((*it)[1]));
    }
    for (std::sregex_iterator it(source.begin(), source.end(), named), end; it != end; ++it) {
      names.insert((*it)[1]);
    }
  }
  return names;
}

TEST(StepLabelsTest, EveryLabelTheProgramSetsHasAText) {
  std::set<int> numbers;
  labelsInSource(numbers);
  // The search itself works: the opening of the player file, the announcement line.
  ASSERT_TRUE(numbers.count(1380) == 1 && numbers.count(2098) == 1) << numbers.size();
  for (const int label : numbers) {
    EXPECT_FALSE(stepLabelText(label).empty()) << label;
  }
  EXPECT_EQ(stepLabelText(1300), "who file");
  EXPECT_EQ(stepLabelText(1), "");
  EXPECT_EQ(stepLabelText(-4), "");
}

TEST(StepLabelsTest, EveryFailureCodeHasAMeaningAndTheDiagnosticsLineItsParts) {
  for (int code = 1; code <= 7; ++code) EXPECT_FALSE(failureCodeText(code).empty()) << code;
  EXPECT_EQ(failureCodeText(0), "");
  EXPECT_EQ(failureCodeText(8), "");
  EXPECT_EQ(failureDiagnostics(RunFailure(FailureCode::permissionDenied, "open WHO.GRD",
                                          "WHO.GRD", "Permission denied"),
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
