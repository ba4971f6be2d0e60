/*
 * Passes the arguments after the program's name to runReport() and returns what finishReport()
 * makes of its result.
 */
#include "platform/real_platform.h"
#include "report/report_program.h"

int main(int argc, char** argv) {
  const bool outputClosed = grmaint::prepareProcess();
  grmaint::installInterruptCleanup();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return grmaint::finishReport(grmaint::runReport(arguments, grmaint::realReportSystem()),
                               outputClosed);
}
