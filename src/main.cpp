/*
 * Prepares the process before anything else, since the wiring needs its answer on standard output,
 * then runs maintenance on the current directory.
 */
#include "maintenance_system.h"
#include "platform/real_platform.h"

int main(int argc, char** argv) {
  const bool outputClosed = grmaint::prepareProcess();
  const auto platform = grmaint::makeRealPlatform(".");
  return grmaint::maintenanceProgram({argv + 1, argv + argc}, *platform,
                                     grmaint::realMaintenanceSystem(outputClosed));
}
