/*
 * Builds the preview of tonight's run with the check's findings as one text, hands it to the
 * caller's show function and returns a status for the outcome. A report that cannot be made prints
 * an error and shows nothing.
 */
#include "report/dry_run.h"

#include <new>

#include "report/game_check.h"
#include "report/night_warnings.h"
#include "report/text_report.h"

namespace grmaint {

DryRunStatus dryRunStatus(const Report& report) {
  // A refused or failed run settles the status at once; warnings are weighed only for a run that
  // gets through.
  switch (report.tonight.outcome) {
    case TonightView::Outcome::refused:
      return dryRunRefused;
    case TonightView::Outcome::failed:
      return dryRunFails;
    case TonightView::Outcome::done:
    case TonightView::Outcome::wiped:
      break;
  }
  std::vector<Finding> warnings;
  addNightWarnings(warnings, report);
  return warnings.empty() ? dryRunDone : dryRunWarned;
}

int dryRunPreview(const ReportSystem& system, Platform& source, const std::string& directory,
                  const std::function<bool(std::string_view)>& show) {
  std::string text;
  DryRunStatus status = dryRunNotMade;
  try {
    // The clock is read once, so the date and the time agree even at midnight.
    const DateTime now = source.now();
    const Report report = makeReport(system, source, directory, dateOf(now), now);
    text = tonightText(report);
    // What the check finds follows the preview, as grreport --check says it.
    if (!report.findings.empty()) text += "\nFindings\n" + findingsText(report.findings);
    status = dryRunStatus(report);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, and printed from a fixed text that needs no
    // joining of strings.
    source.printError("grmaint: cannot preview tonight's run: out of memory\n");
    return dryRunNotMade;
  } catch (const std::exception& failure) {
    source.printError(std::string("grmaint: cannot preview tonight's run: ") + failure.what() +
                      "\n");
    return dryRunNotMade;
  }
  // A show that returns false overrides even a good status.
  return show(text) ? status : dryRunNotMade;
}

}  // namespace grmaint
