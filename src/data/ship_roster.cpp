/*
 * Draws the roster's rows, each a pair of random numbers that no other row has and a fixed amount,
 * and writes them as comma-separated lines, built in full before the file is written.
 */
#include "data/ship_roster.h"

#include <cmath>
#include <string>
#include <vector>

#include "data/game_files.h"
#include "data/run_state.h"
#include "data/step_scope.h"
#include "data/text_file.h"

namespace grmaint {
namespace {

// Draws until the rounded value of fraction × span + low lies in [low, high].
// Rounding, not cutting off, makes `low` half as likely as the other values.
int drawRounded(RunState& run, int span, int low, int high) {
  for (;;) {
    // With span 16 and low 1, a fraction of 0.97 gives floor(17.02) = 17, which is above `high`
    // and drawn again.
    const double value = std::floor(run.platform.randomFraction() * span + low + 0.5);
    if (value >= low && value <= high) return static_cast<int>(value);
  }
}

}  // namespace

ShipRows drawShipRows(RunState& run) {
  StepLabel step(run, stepLabel::roster);
  ShipRows rows{};
  for (std::size_t i = 1; i <= shipRowCount; ++i) {
    // Both numbers are drawn again when the pair is taken. Only 16 × 4 = 64 pairs exist, so with
    // more rows than that the loop would never end.
    for (;;) {
      step.set(stepLabel::rosterFirst);
      const int first = drawRounded(run, 16, 1, 16);
      step.set(stepLabel::rosterRow);
      const int second = drawRounded(run, 4, 13, 16);
      bool taken = false;
      for (std::size_t j = 1; j < i; ++j) {
        if (rows[j].first == first && rows[j].second == second) taken = true;
      }
      if (!taken) {
        rows[i].first = first;
        rows[i].second = second;
        break;
      }
    }
  }
  rows[1].amount = 1000;
  // Rows 2 to 13 get 2000 to 24000 in steps of 2000; row 14 then goes up by only 1000.
  int amount = 2000;
  for (std::size_t i = 2; i <= 13; ++i) {
    rows[i].amount = amount;
    amount += 2000;
  }
  rows[14].amount = 25000;
  return rows;
}

void makeShipRoster(RunState& run) {
  StepLabel step(run, stepLabel::roster);
  const ShipRows rows = drawShipRows(run);
  step.set(stepLabel::rosterWrite);
  std::vector<std::string> lines;
  for (std::size_t i = 1; i <= shipRowCount; ++i) {
    lines.push_back(std::to_string(rows[i].first) + "," + std::to_string(rows[i].second) + "," +
                    std::to_string(rows[i].amount));
  }
  writeTextFileWhole(run, std::string(rosterFileName), lines);
}

}  // namespace grmaint
