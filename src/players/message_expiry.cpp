#include "players/message_expiry.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "data/gab_file.h"
#include "data/run_state.h"
#include "data/step_scope.h"
#include "players/day_count.h"

namespace grmaint {
namespace {

// Whether a code field marks a free record: blanks only. Two characters,
// looked at without a call.
bool isFreeCode(std::string_view code) {
  return std::all_of(code.begin(), code.end(), [](char c) { return c == ' '; });
}

}  // namespace

void expireMessages(RunState& run) {
  StepLabel step(run, stepLabel::messages);
  openGabFile(run);
  RecordNumber freeCount = 0;
  // Every field set to "  " and blank-filled: the record all blanks.
  const std::string erased(gabRecord::recordLength, ' ');
  // Records that lie wholly in holes of a sparse file are passed over: NUL
  // bytes are neither free nor dated, as the same bytes written would be.
  for (RecordNumber r = run.channel.nextRecordWithData(1); r <= run.gabCount;
       r = run.channel.nextRecordWithData(r + 1)) {
    run.channel.readRecord(r);
    if (daysSince(run, run.channel.fieldView(gabRecord::dateField)).elapsedDays > messageLifetime) {
      const bool inUse = !isFreeCode(run.channel.fieldView(gabRecord::codeField));
      run.channel.setRecordBytes(erased);
      run.channel.writeRecord(r);
      if (inUse) ++run.summary.messagesErasedCount;
      if (run.summary.wanted && inUse) run.summary.messagesErased.add(r);
      ++freeCount;
    } else if (isFreeCode(run.channel.fieldView(gabRecord::codeField))) {
      ++freeCount;
    }
  }
  run.channel.closeFile();
  if (run.gabCount == freeCount) {
    run.platform.removeFile(std::string(gabRecord::fileName));
    noteFile(run.summary.filesDeleted, std::string(gabRecord::fileName));
  }
}

}  // namespace grmaint
