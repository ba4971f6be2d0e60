// The undo data of a real night for the undo fuzz target: a small rollover
// game run once with its undo data kept (GAB.GRD kept as GRMAINT.UND.1), and
// forged journals made of its journal, as seeds.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace grmaint::fuzzing {

// Every file of the directory that the night left, the journal among them.
const std::map<std::string, std::string>& keptNight();

// Journals made of the night's journal: the night's own, and forgeries that
// reach past what a night writes (names no night changes, names twice, a
// range at the end of 2^64, a record longer than any, an end record that
// claims a million names, too many files, the version before, a name with
// a terminal's control bytes).
std::vector<std::string> forgedJournals();

}  // namespace grmaint::fuzzing
