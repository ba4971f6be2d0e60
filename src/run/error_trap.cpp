#include "run/error_trap.h"

#include <string>

#include "data/clock_text.h"
#include "data/error_record.h"
#include "data/game_files.h"
#include "data/run_state.h"
#include "data/step_labels.h"

namespace grmaint {
namespace {

// A number in the trap's output: one blank where the sign would be, one after.
std::string spacedNumber(int number) { return " " + std::to_string(number) + " "; }

}  // namespace

void errorTrap(RunState& run, const RunFailure& failure, Label label) {
  run.summary.failure =
      RunFailureRecord{failure.number(), label, failure.file(), failure.reason(), failure.fix()};
  const int failureCode = failure.number();
  Platform& platform = run.platform;
  // A data file may still be open; the log takes the channel after it.
  run.channel.abandon();
  try {
    platform.clearScreen();
    // One write: the whole message is on the console before the log is touched.
    const std::string lines[] = {
        "",
        "Program Error!...",
        ".................Program Aborted!",
        "",
        "Error" + spacedNumber(failureCode) + "in line number" + spacedNumber(labelNumber(label)),
        "",
        "Please make note of error in GRMAINT.ERR and report it!",
        "",
    };
    std::string text;
    for (const std::string& line : lines) text.append(line).push_back('\n');
    platform.print(text);
  } catch (const std::exception&) {
    // A console that cannot be written must not keep the record from the log.
  }
  try {
    const std::string record =
        errorRecordText({todayText(run), timeText(run), failureCode, labelNumber(label)});
    File& log = run.channel.openText(std::string(errorLogName), OpenMode::append);
    log.writeAt(log.size(), record);
    run.channel.closeFile();
  } catch (const std::exception&) {
    run.channel.abandon();
  }
  try {
    platform.printError("grmaint: " + failureDiagnostics(failure, label) + "\n");
  } catch (const std::exception&) {
    // Out of memory for the line: the console and the log have it.
  }
}

}  // namespace grmaint
