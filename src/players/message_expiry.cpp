#include "players/message_expiry.h"

#include <string>

#include "data/gab_file.h"
#include "data/run_state.h"
#include "data/step_scope.h"
#include "players/day_count.h"

namespace grmaint {

void expireMessages(RunState& run) {
  StepLabel step(run, stepLabel::messages);
  openGabFile(run);
  RecordNumber freeCount = 0;
  const std::string freeCode(gabRecord::codeWidth, ' ');
  // Records that lie wholly in holes of a sparse file are passed over: NUL
  // bytes are neither free nor dated, as the same bytes written would be.
  for (RecordNumber r = run.channel.nextRecordWithData(1); r <= run.gabCount;
       r = run.channel.nextRecordWithData(r + 1)) {
    run.channel.readRecord(r);
    if (daysSince(run, run.channel.fieldView(gabRecord::dateField)).elapsedDays > messageLifetime) {
      const bool inUse = run.channel.fieldView(gabRecord::codeField) != freeCode;
      for (std::size_t k = 1; k <= gabRecord::fieldsInRecord; ++k) run.channel.setField(k, "  ");
      run.channel.writeRecord(r);
      if (inUse) ++run.summary.messagesErasedCount;
      if (run.summary.wanted && inUse) run.summary.messagesErased.add(r);
    }
    if (run.channel.fieldView(gabRecord::codeField) == freeCode) ++freeCount;
  }
  run.channel.closeFile();
  if (run.gabCount == freeCount) {
    run.platform.removeFile(std::string(gabRecord::fileName));
    noteFile(run.summary.filesDeleted, std::string(gabRecord::fileName));
  }
}

}  // namespace grmaint
