#include "report/dry_run.h"

#include <algorithm>
#include <new>

#include "report/game_check.h"
#include "report/night_warnings.h"
#include "report/text_report.h"

namespace grmaint {

DryRunStatus dryRunStatus(const Report& report, bool refuseDangerous) {
  if (report.tonight.outcome == TonightView::Outcome::refused) return dryRunRefused;
  if (refuseDangerous && !dangerousReasons(report).empty()) return dryRunRefusedDangerous;
  if (report.tonight.outcome == TonightView::Outcome::failed) return dryRunFails;
  std::vector<Finding> warnings;
  addNightWarnings(warnings, report);
  const bool fails = std::any_of(warnings.begin(), warnings.end(), [](const Finding& finding) {
    return finding.severity == Severity::failure;
  });
  return fails ? dryRunFails : warnings.empty() ? dryRunDone : dryRunWarned;
}

NightForesight foreseeNight(const ReportSystem& system, Platform& source,
                            const std::string& directory) {
  const DateTime now = source.now();
  const Report report = makeReport(system, source, directory, dateOf(now), now);
  NightForesight foresight;
  foresight.playersInUse = report.playersInUse;
  if (report.tonight.outcome == TonightView::Outcome::refused) return foresight;
  std::vector<Finding> warnings;
  addNightWarnings(warnings, report);
  for (const Finding& warning : warnings)
    foresight.warnings.push_back({std::string(warning.kind), warning.message});
  for (const Finding& reason : dangerousReasons(report))
    foresight.reasons.push_back({std::string(reason.kind), reason.message});
  return foresight;
}

int dryRunPreview(const ReportSystem& system, Platform& source, const std::string& directory,
                  const std::function<bool(std::string_view)>& show, bool refuseDangerous) {
  std::string text;
  DryRunStatus status = dryRunNotMade;
  try {
    const DateTime now = source.now();
    const Report report = makeReport(system, source, directory, dateOf(now), now);
    text = tonightText(report);
    // What the check finds follows the preview, as grreport --check says it.
    if (!report.findings.empty()) text += "\nFindings\n" + findingsText(report.findings);
    status = dryRunStatus(report, refuseDangerous);
  } catch (const std::bad_alloc&) {
    source.printError("grmaint: cannot preview tonight's run: out of memory\n");
    return dryRunNotMade;
  } catch (const std::exception& failure) {
    source.printError(std::string("grmaint: cannot preview tonight's run: ") + failure.what() +
                      "\n");
    return dryRunNotMade;
  }
  return show(text) ? status : dryRunNotMade;
}

}  // namespace grmaint
