// The report as one JSON document (its schema is in grreport(1)).
#pragma once

#include <string>

#include "report/report_model.h"

namespace grmaint {

std::string jsonReport(const Report& report);

// The check's document: the report's date and directory, tonight's outcome
// and the findings.
std::string jsonFindings(const Report& report);

}  // namespace grmaint
