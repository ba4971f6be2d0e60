// grmaint's wiring: the system that the shipped program's main hands to the
// maintenance program.
#pragma once

#include "run/command_line.h"

namespace grmaint {

// The system of the shipped grmaint: the current directory, checked writes
// on standard output (`outputClosed` from prepareProcess), the real
// preview, and "/?" on Windows.
MaintenanceSystem realMaintenanceSystem(bool outputClosed);

}  // namespace grmaint
