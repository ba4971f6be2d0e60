// Texts and helpers that several suites compare against.
#pragma once

#include <optional>
#include <string>

#include "data/record_ranges.h"
#include "platform/failure.h"

namespace grmaint::test {

// The banner as the console shows it, each line ended, then the empty line.
inline const std::string banner =
    "                                      ::::::::\n"
    "             (                     ::::::::::::::\n"
    "           ( ( (                 ::::::::::::::::::\n"
    "         \\ (_(_(_\\_           ::::::::::::::::::::::\n"
    "           \\_____/          ::::::::::::::::::::::::::\n"
    "                           ::::::::::::::::::::::::::::\n"
    "                          ::::::::::        ::::::::::::\n"
    "                         :::::::::            :::::::::::\n"
    "                         ::::::    Gullwind    ::::::::::\n"
    "                         :::::                :::::::::::\n"
    "                         ::::       Reef     :::::::::::\n"
    "                         ::::               :::::::::::\n"
    "                         ::: Maintenance  :::::::::::\n"
    "                         :::            :::::::::::\n"
    "                         ::     2.00  :::::::::::\n"
    "                         ::         ::::::::::              |\n"
    "                                  :::::::::               | | |\n"
    "                                ::::::::                \\ |_|_|_|_\n"
    "                              ::::::                      \\_____/\n"
    "                            ::::\n"
    "\n";

// The two lines that follow a failure on standard error, for the game
// directory `dir` (a path of plain characters, as the tests' are): what to
// do, with the undo first where the night kept its undo data, and the check
// that tells the cause, for `checkAs` when the run worked as another user.
inline std::string nextStepLines(const std::string& dir, bool undoKept,
                                 const std::string& checkAs = "") {
  const std::string step =
      undoKept ? "take this night back with grmaint --undo, fix the cause, start grmaint "
                 "again; if the undo refuses (the game changed since), fix the cause, remove "
                 "DATE.GRD and start grmaint again"
               : "fix it, then remove DATE.GRD and start grmaint again";
  return "grmaint: in " + dir + ": " + step +
         "\ngrmaint: the cause and its fix: grreport --check " +
         (checkAs.empty() ? "" : "--as " + checkAs + " ") + dir + "\n";
}

// The failure an operation throws, if any.
template <typename Operation>
std::optional<RunFailure> failureOf(Operation&& operation) {
  try {
    operation();
  } catch (const RunFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

// The runs of a set of record numbers, "1-2 5", ending with " ..." when
// the set keeps only its first runs.
inline std::string runsOf(const RecordRanges& set) {
  std::string text;
  for (const RecordRange& range : set.ranges()) {
    if (!text.empty()) text += ' ';
    text += std::to_string(range.first);
    if (range.last != range.first) text += "-" + std::to_string(range.last);
  }
  if (!set.complete()) text += " ...";
  return text;
}

}  // namespace grmaint::test
