#include "report/report_model.h"

namespace grmaint {

const char* statusText(PlayerStatus status) {
  switch (status) {
    case PlayerStatus::active:
      return "active";
    case PlayerStatus::unknownDate:
      return "unknown date";
    case PlayerStatus::dueForRemoval:
      return "due for removal";
    case PlayerStatus::free:
      return "free";
  }
  return "?";
}

const char* outcomeText(TonightView::Outcome outcome) {
  switch (outcome) {
    case TonightView::Outcome::done:
      return "done";
    case TonightView::Outcome::wiped:
      return "wiped";
    case TonightView::Outcome::refused:
      return "refused";
    case TonightView::Outcome::failed:
      return "failed";
  }
  return "?";
}

const char* severityText(Severity severity) {
  return severity == Severity::failure ? "error" : "warning";
}

}  // namespace grmaint
