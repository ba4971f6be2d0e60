/*
 * Moves one state record between the channel's buffer and the run's work fields. Both sides number
 * the fields from 1 to fieldCount, so index 0 is never touched.
 */
#include "data/work_fields.h"

#include "data/run_state.h"
#include "data/step_scope.h"

namespace grmaint {

void unpackRecord(RunState& run) {
  StepLabel step(run, stepLabel::unpackRecord);
  for (std::size_t k = 1; k <= fieldCount; ++k) run.workFields[k].assign(run.channel.fieldView(k));
  step.finish();
}

void packRecord(RunState& run) {
  StepLabel step(run, stepLabel::packRecord);
  for (std::size_t k = 1; k <= fieldCount; ++k) run.channel.setField(k, run.workFields[k]);
}

}  // namespace grmaint
