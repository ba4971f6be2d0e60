// The game that the report's fuzz targets make of an input: every game file
// but the day marker now and then, with the input's bytes, the day marker
// always; and the report's system over it.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_directory.h"
#include "report/report_program.h"

namespace grmaint::fuzzing {

// Empties `dir`, writes the game the input gives there and returns the date
// MM-DD-YYYY it gives for the report.
std::string writeFuzzedGame(FuzzedDataProvider& input, const FuzzDirectory& dir);

// A report system over the test platform;
// `access` adds the real access facts and users.
ReportSystem fuzzReportSystem(bool access);

}  // namespace grmaint::fuzzing
