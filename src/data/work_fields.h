// Copies between the record buffer's slots and WorkFields.
#pragma once

namespace grmaint {

struct RunState;

// Copies every field of the state record in the buffer into the work fields.
void unpackRecord(RunState& run);
// Sets every field of the record buffer from the work fields.
void packRecord(RunState& run);

}  // namespace grmaint
