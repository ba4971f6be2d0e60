// The report as text for a terminal: aligned tables, every line at most 80
// characters, bytes that are not printable shown as '?'.
#pragma once

#include <string>
#include <vector>

#include "report/report_model.h"

namespace grmaint {

std::string textReport(const Report& report);

// The section on tonight's run alone, as grmaint --dry-run shows it.
std::string tonightText(const Report& report);

// The parts of the text report, each appending its lines.
void appendGameSections(std::vector<std::string>& lines, const Report& report);
void appendGrid(std::vector<std::string>& lines, const Report& report);
void appendTonight(std::vector<std::string>& lines, const Report& report);
void appendPastErrors(std::vector<std::string>& lines, const Report& report);

// Width of the labels of label-and-value lines.
inline constexpr std::size_t labelWidth = 21;

// "number name" for a player of the report, the name printable.
std::string playerItem(const Report& report, RecordNumber number);

}  // namespace grmaint
