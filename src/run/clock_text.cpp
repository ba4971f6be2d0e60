/*
 * Renders the platform's clock as zero-padded text, so that month, day and year can be picked out
 * by position.
 */
#include "run/clock_text.h"

#include <cstdio>

#include "run/run_state.h"

namespace grmaint {
namespace {

std::string padded(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

}  // namespace

std::string dateText(const DateTime& when) {
  return padded(when.month, 2) + "-" + padded(when.day, 2) + "-" + padded(when.year, 4);
}

std::string todayText(RunState& run) { return dateText(run.platform.now()); }

std::string timeText(RunState& run) {
  // One reading serves all three parts, so they belong to the same moment.
  const DateTime when = run.platform.now();
  return padded(when.hour, 2) + ":" + padded(when.minute, 2) + ":" + padded(when.second, 2);
}

}  // namespace grmaint
