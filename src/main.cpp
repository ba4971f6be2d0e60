#include "run/real_platform.h"
#include "run/run_sequence.h"

int main() {
  const auto platform = grmaint::makeRealPlatform(".");
  return grmaint::runMaintenance(*platform);
}
