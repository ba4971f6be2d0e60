// The parts of the HTML page that draw: the reef as a grid and the history
// as a plot, each an SVG drawing with the lists that tell it in words.
#pragma once

#include <optional>

#include "report/html_markup.h"
#include "report/report_model.h"

namespace grmaint {

struct PageOptions {
  // Leaves out what the game's players must not see: locations, ship
  // amounts and the names of removed players.
  bool publicPage = false;
  std::optional<DateTime> madeAt;  // when the page was made (nothing: not known)
};

void reefSection(Markup& page, const Report& report, const PageOptions& options);
void historySection(Markup& page, const Report& report);

// "... and 99,900 more players" under a list cut short; nothing when whole.
std::string moreItems(std::size_t more, std::string_view one, std::string_view many);

}  // namespace grmaint
