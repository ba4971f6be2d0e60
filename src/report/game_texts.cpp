// The text files of a game copy: the day of the last run, the season
// schedule, and the ship roster.
#include <optional>

#include "data/text_file.h"
#include "report/game_snapshot.h"
#include "run/config.h"
#include "data/run_state.h"

namespace grmaint {
namespace {


// Plain decimal digits, at most nine of them.
bool isWholeNumberText(std::string_view text) {
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<ShipLine> shipLine(std::string_view line) {
  std::string_view parts[3];
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t comma = line.find(',');
    if ((comma == std::string_view::npos) != (k == 2)) return std::nullopt;
    parts[k] = line.substr(0, comma);
    line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    if (!isWholeNumberText(parts[k])) return std::nullopt;
  }
  return ShipLine{numericValue(parts[0]), numericValue(parts[1]), numericValue(parts[2])};
}

// Runs `read` on the text file `name` when the copy holds it; a file that
// cannot be read counts as not there.
template <typename Read>
bool readText(RunState& run, const GameSnapshot& snapshot, const std::string& name, Read read) {
  if (!snapshot.holds(name)) return false;
  try {
    TextReader reader(run.channel.openText(name, OpenMode::readOnly));
    read(reader);
    run.channel.closeFile();
    return true;
  } catch (const RunFailure&) {
    run.channel.abandon();
    return false;
  }
}

}  // namespace

void readTextFiles(RunState& run, GameSnapshot& snapshot) {
  readText(run, snapshot, std::string(dayMarkerName),
           [&](TextReader& reader) { snapshot.lastRunDate = reader.readItem(); });

  ScheduleText& schedule = snapshot.schedule;
  schedule.present = readText(run, snapshot, std::string(configFileName), [&](TextReader& reader) {
    schedule.seasonLengthText = reader.readItem().value_or("");
    const std::optional<std::string> date = reader.readItem();
    schedule.rolloverGiven = date.has_value();
    schedule.rolloverDate = date.value_or(snapshot.lastRunDate.value_or(""));
  });

  ShipRoster& roster = snapshot.roster;
  roster.present = readText(run, snapshot, std::string(rosterFileName), [&](TextReader& reader) {
    while (std::optional<std::string> line = reader.readLine()) {
      const std::optional<ShipLine> ship = shipLine(*line);
      if (!ship) {
        ++roster.damagedLines;
      } else if (roster.ships.size() < shipLinesKept) {
        roster.ships.push_back(*ship);
      } else {
        ++roster.moreLines;
      }
    }
  });
}

}  // namespace grmaint
