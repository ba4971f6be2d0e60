// The players, the teams and the gab messages as they stand.
#include "data/team_file.h"
#include "players/day_count.h"
#include "players/message_expiry.h"
#include "players/player_pass.h"
#include "report/report_sections.h"
#include "report/text_layout.h"

namespace grmaint {
// Gives every record a line, free ones included, so that a line's place in the list matches its
// record number, counted from 1.
std::vector<PlayerLine> playerLines(RunState& run, const GameSnapshot& game) {
  std::vector<PlayerLine> lines;
  lines.reserve(game.players.size());
  RecordNumber number = 0;
  for (const PlayerSlot& slot : game.players) {
    PlayerLine line;
    line.number = ++number;
    line.name = trimmedField(slot.name);
    line.lastActive = trimmedField(slot.lastDate);
    line.damaged = slot.damaged;
    const DayCount count = daysSince(run, slot.lastDate);
    line.days = count.elapsedDays;
    // The order decides the status: a free record stays free whatever its date holds, and a date
    // without a month is unknown before its day count is looked at. A count equal to the limit
    // leaves the player active.
    if (slot.free) {
      line.status = PlayerStatus::free;
    } else if (count.dateMonth == 0) {
      line.status = PlayerStatus::unknownDate;
    } else if (count.elapsedDays > inactivityLimit) {
      line.status = PlayerStatus::dueForRemoval;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<TeamLine> teamLines(const GameSnapshot& game) {
  std::vector<TeamLine> lines;
  RecordNumber number = 0;
  for (const TeamSlot& slot : game.teams) {
    TeamLine line;
    line.number = ++number;
    line.name = trimmedField(slot.text1);
    line.secondText = trimmedField(slot.text2);
    line.damaged = slot.damaged;
    for (int k = 1; k <= static_cast<int>(teamRecord::memberSlots); ++k) {
      const Number player = memberSlotValue(slot.members, static_cast<std::size_t>(k));
      // An empty slot is left out, but k keeps the slot's own place: with slots 1 and 3 filled,
      // the members carry 1 and 3.
      if (player == 0) continue;
      TeamMember member{k, player, std::nullopt};
      // The range is tested before the cast, which is undefined for a value that does not fit.
      if (player >= 1 && player <= static_cast<Number>(game.players.size())) {
        const auto index = static_cast<std::size_t>(player);
        // A fraction names no record: 2.5 becomes index 2, which differs from it. Such a member,
        // like one whose record is free, is still listed, without a name.
        if (player == static_cast<Number>(index) && !game.players[index - 1].free) {
          member.name = trimmedField(game.players[index - 1].name);
        }
      }
      line.members.push_back(std::move(member));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

GabSummary gabSummary(RunState& run, const GameSnapshot& game) {
  GabSummary summary;
  summary.records = game.messages.size();
  for (const GabSlot& slot : game.messages) {
    if (!slot.inUse) continue;
    ++summary.inUse;
    // Counts only messages in use, so this never exceeds inUse.
    if (daysSince(run, slot.date).elapsedDays > messageLifetime) ++summary.dueForErasure;
  }
  return summary;
}

}  // namespace grmaint
