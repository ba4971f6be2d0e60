#include "rollover/announcements.h"

#include <vector>

#include "data/text_file.h"
#include "run/run_state.h"
#include "run/step_label.h"
#include "text/text_helpers.h"

namespace grmaint {

bool isAnnouncementLine(std::string_view line) {
  return midText(line, 5, 8) == "Rollover" || midText(line, 6, 8) == "Rollover";
}

std::string announcementLine(RunState& run, std::string_view dayCode) {
  StepLabel step(run, 2098);
  const std::string& date = run.rolloverDate;
  const Number month = numericValue(midText(date, 1, 2));
  if (month < 1 || month > 12 || month != static_cast<Number>(static_cast<int>(month))) {
    failOutOfRange("rollover month of " + date);
  }
  return std::string(dayCode) + "Rollover on " +
         run.tables.monthNames[static_cast<std::size_t>(month)] + " " +
         numberText(numericValue(midText(date, 4, 2))) + ", " + std::string(lastChars(date, 4));
}

void updateAnnouncements(RunState& run) {
  StepLabel step(run, 2080);
  std::vector<std::string> helloLines;
  bool opened = false;
  try {
    File& file = run.channel.openText(announcementFileName, OpenMode::readOnly);
    opened = true;
    step.set(2081);
    TextReader reader(file);
    while (helloLines.size() < keptAnnouncementLines) {
      step.set(2083);
      std::optional<std::string> line = reader.readLine();
      if (!line) break;
      step.set(2084);
      if (!isAnnouncementLine(*line)) helloLines.push_back(std::move(*line));
    }
    step.set(2085);
    run.channel.closeFile();
  } catch (const RunFailure& failure) {
    run.channel.abandon();
    // Only a missing file is written anew; one that exists but cannot be
    // read whole keeps its text.
    if (opened || failure.code() != FailureCode::notFound) return;
    helloLines.clear();
  }

  try {
    step.set(2086);
    const Number month = numericValue(midText(run.rolloverDate, 1, 2)) - 1;
    const std::string base = twoDigitText(month < 1 ? 12 : month);
    for (const char* day : {"15", "20", "25"}) helloLines.push_back(announcementLine(run, base + day));
    step.set(2090);
    writeTextFileWhole(run, announcementFileName, helloLines);
    step.set(2095);
  } catch (const RunFailure&) {
    // A failed update leaves the old file as it was; the run goes on.
    run.channel.abandon();
  }
}

}  // namespace grmaint
