// The report as one JSON document (its schema is in the README and grreport(1)).
#pragma once

#include <string>

#include "report/report_model.h"

namespace grmaint {

std::string jsonReport(const Report& report);

}  // namespace grmaint
