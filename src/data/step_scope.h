// Keeps `currentStep`, the label of the innermost step in progress. A labelled
// operation holds a StepLabel for its duration; on a normal return the
// caller's label is given back. While a failure unwinds, the label is left as
// it was at the failure so that the error trap reports where it happened.
#pragma once

#include <exception>

#include "data/run_state.h"
#include "data/step_labels.h"

namespace grmaint {

//
// No StepLabel is made while a failure unwinds (no destructor or handler of
// the run makes one), so a failure in flight is any uncaught one.
class StepLabel {
 public:
  StepLabel(RunState& run, Label label) : run_(run), saved_(run.currentStep) {
    run_.currentStep = label;
  }
  StepLabel(const StepLabel&) = delete;
  StepLabel& operator=(const StepLabel&) = delete;
  ~StepLabel() {
    if (!finished_ && std::uncaught_exceptions() == 0) run_.currentStep = saved_;
  }

  // Begins a step of the run sequence itself, which has no caller to give a
  // label back to: the label stands until the next step begins.
  static void enter(RunState& run, Label label) { run.currentStep = label; }

  // Moves on to the next labelled stretch of the same operation.
  void set(Label label) { run_.currentStep = label; }

  // Gives the caller's label back at a normal return, for the steps that run
  // once a record, where the scope's end would have to ask whether a failure
  // is unwinding.
  void finish() {
    run_.currentStep = saved_;
    finished_ = true;
  }

 private:
  RunState& run_;
  Label saved_;
  bool finished_ = false;
};

}  // namespace grmaint
