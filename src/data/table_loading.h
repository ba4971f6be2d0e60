// Fills the in-memory team and who tables from TEAM.GRD and WHO.GRD.
#pragma once

#include "data/record_copy.h"
#include "data/tables.h"

namespace grmaint {

struct RunState;

// Precondition: TEAM.GRD is open and team record t has just been read.
void loadTeamEntry(RunState& run, RecordNumber t);

// Loads state record `currentRecord` into WorkFields, every team record into
// TeamTable and who records 1 to stateCount into WhoTable; leaves the channel closed.
void loadTables(RunState& run);

// The steps of loadTables one file at a time, for a caller that comes back to
// the files on every pass: each takes its records from `copy` where it holds
// them as the file does, and runs under the caller's label. Only the entries
// of renewed records are loaded (all of them from a fresh copy): the caller
// keeps every other entry equal to what loading its record would give.
// Precondition: the file has just been opened (openTeamFile, openWhoFile),
// and for the who file stateCount is the state file's count.
void loadTeamTable(RunState& run, RecordCopy& copy);
void loadWhoTable(RunState& run, RecordCopy& copy);

}  // namespace grmaint
