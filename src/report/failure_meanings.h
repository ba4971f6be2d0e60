// What the numbers of an error record mean: the failure code's kind of
// failure, and the part of a run that a step label covers.
#pragma once

#include <string>

namespace grmaint {

// The kind of failure, as "permission denied, or a read-only file system";
// "unknown failure code" for a number no run gives.
std::string failureMeaning(int code);

// The step, as "opening WHO.GRD"; "unknown step" for a label no run carries.
std::string stepMeaning(int label);

// The game file that a step label works on, or "" when it names none.
std::string stepFile(int label);

}  // namespace grmaint
