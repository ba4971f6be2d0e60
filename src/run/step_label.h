// Keeps `currentStep`, the label of the innermost step in progress. A labelled
// operation holds a StepLabel for its duration; on a normal return the
// caller's label is given back. While a failure unwinds, the label is left as
// it was at the failure so that the error trap reports where it happened.
#pragma once

#include <exception>

#include "run/run_state.h"

namespace grmaint {

class StepLabel {
 public:
  StepLabel(RunState& run, int label)
      : run_(run), saved_(run.currentStep), exceptions_(std::uncaught_exceptions()) {
    run_.currentStep = label;
  }
  StepLabel(const StepLabel&) = delete;
  StepLabel& operator=(const StepLabel&) = delete;
  ~StepLabel() {
    if (std::uncaught_exceptions() == exceptions_) run_.currentStep = saved_;
  }

  // Moves on to the next labelled stretch of the same operation.
  void set(int label) { run_.currentStep = label; }

 private:
  RunState& run_;
  int saved_;
  int exceptions_;
};

}  // namespace grmaint
