// Copies between the record buffer's slots and WorkFields.
#pragma once

namespace grmaint {

struct RunState;

// WorkFields(k) := fieldText(k) for k = 1 to fieldCount.
void unpackRecord(RunState& run);
// setField(k, WorkFields(k)) for k = 1 to fieldCount.
void packRecord(RunState& run);

}  // namespace grmaint
