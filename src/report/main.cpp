#include <cstdio>

#include "report/report_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const grmaint::ReportOutput output = grmaint::runReport(arguments, grmaint::realReportSystem());
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  return output.status;
}
