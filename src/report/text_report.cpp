#include "report/text_report.h"

#include "report/report_options.h"
#include "report/text_layout.h"

namespace grmaint {
namespace {

void labelled(std::vector<std::string>& lines, std::string_view label, std::string_view text) {
  for (std::string& line : wrapWords(label, text, labelWidth)) lines.push_back(std::move(line));
}

// A long directory keeps its end, where the game's own name is.
std::string shownDirectory(const std::string& directory) {
  const std::string shown = printable(directory);
  const std::size_t room = reportWidth - labelWidth;
  if (shown.size() <= room) return shown;
  return "..." + shown.substr(shown.size() - (room - 3));
}

// The lines as the terminal gets them: cut at the report's width, without
// trailing blanks, each ended.
std::string joined(std::vector<std::string>& lines) {
  std::string text;
  for (std::string& line : lines) {
    if (line.size() > reportWidth) line.resize(reportWidth);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace

std::string playerItem(const Report& report, RecordNumber number) {
  std::string item = std::to_string(number);
  const auto index = static_cast<std::size_t>(number);
  if (number >= 1 && index <= report.players.size()) {
    const std::string& name = report.players[index - 1].name;
    if (!name.empty()) item += " " + printable(name);
  }
  return item;
}

std::string textReport(const Report& report) {
  std::vector<std::string> lines;
  lines.push_back("Gullwind Reef report for " + report.date + " (" + reportVersionText() + ")");
  lines.push_back(padRight("  Directory", labelWidth) + shownDirectory(report.directory));
  std::string lastRun = report.lastRun ? printable(*report.lastRun) : "none (no DATE.GRD)";
  if (report.errorLog.lastRunNormal) {
    lastRun += *report.errorLog.lastRunNormal ? ", ended normally"
                                              : ", failed (see Past errors)";
  }
  labelled(lines, "  Last run", lastRun);
  if (!report.leftOut.empty()) {
    std::vector<std::string> items;
    for (const LeftOutEntry& entry : report.leftOut) {
      items.push_back(printable(entry.name) + " (" + entry.reason + ")");
    }
    for (std::string& line : wrapList("  Not copied", items, labelWidth))
      lines.push_back(std::move(line));
    labelled(lines, "", "The preview ran without these; a real run may differ.");
  }
  appendGameSections(lines, report);
  appendGrid(lines, report);
  appendPastErrors(lines, report);
  appendTonight(lines, report);
  return joined(lines);
}

std::string tonightText(const Report& report) {
  std::vector<std::string> lines;
  appendTonight(lines, report);
  // The section's separating empty line is not needed on its own.
  if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  return joined(lines);
}

}  // namespace grmaint
