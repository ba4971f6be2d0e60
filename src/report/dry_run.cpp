#include "report/dry_run.h"

#include <new>

#include "report/game_check.h"
#include "report/text_report.h"
#include "run/run_sequence.h"

namespace grmaint {

int dryRunPreview(const ReportSystem& system, Platform& source, const std::string& directory,
                  const std::function<bool(std::string_view)>& show) {
  std::string text;
  try {
    const DateTime now = source.now();
    const Report report = makeReport(system, source, directory, dateOf(now), now);
    text = tonightText(report);
    // What the check finds follows the preview, as grreport --check says it.
    if (!report.findings.empty()) text += "\nFindings\n" + findingsText(report.findings);
  } catch (const std::bad_alloc&) {
    source.printError("grmaint: cannot preview tonight's run: out of memory\n");
    return exitFailed;
  } catch (const std::exception& failure) {
    source.printError(std::string("grmaint: cannot preview tonight's run: ") + failure.what() +
                      "\n");
    return exitFailed;
  }
  return show(text) ? exitDone : exitFailed;
}

}  // namespace grmaint
