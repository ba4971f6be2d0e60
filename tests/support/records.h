// The tests' record kit: records of every layout of the game, built from the
// layouts' own named widths, and the pieces that a file image is made of.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "data/gab_file.h"
#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "records/record_builder.h"

namespace grmaint::test {

// A record of its fields padded to their widths (records/record_builder.h).
using records::record;

// A player record.
inline std::string playerRec(std::string_view name, std::string_view lastDate,
                             std::string_view second = "Second text") {
  return record(playerRecord::widths, {name, second, lastDate});
}

// A state record whose every game value is set, so that a test can tell
// which fields a step changed.
inline std::string stateRec(std::string_view location, std::string_view teamFlag = "0",
                            std::string_view heldSince = "", std::string_view teamNumber = "",
                            std::string_view last = "9") {
  return record(stateRecord::widths,
                {location, "2",       "123456789", "ABCD",     "1000", "150", "06-01-1991",
                 teamFlag, heldSince, "7",         teamNumber, "1",    "99",  "03-01-1991",
                 "12",     "3",       "WXYZ",      "4",        "5",    last});
}

// A who record; fields 4 to 6 are the ones a season start sets.
inline std::string whoRec(std::string_view location, std::string_view name = "Sailor",
                          std::string_view field4 = "1", std::string_view field5 = "22",
                          std::string_view field6 = "333") {
  return record(whoRecord::widths, {location, name, "Sloop", field4, field5, field6, "Harbour",
                                    "ABCD", "04-01-1991", "10", "12345"});
}

// A team record: its two texts, the member list and the four values.
inline std::string teamRec(std::string_view text1, std::string_view text2, std::string_view members,
                           std::string_view v1 = "", std::string_view v2 = "",
                           std::string_view v3 = "", std::string_view v4 = "") {
  return record(teamRecord::widths, {text1, text2, members, v1, v2, v3, v4});
}

// A gab message with three lines of text.
inline std::string gabRec(std::string_view code, std::string_view date) {
  return record(gabRecord::widths,
                {code, "C", "DE", "FG", "First line", "Second line", "Third line", date});
}

// The records of a sloop's crew in the whole-run games: a state record with
// the team flag, the holding date and the team number that a night turns on,
// and its who record.
inline std::string sloopStateRec(std::string_view location, std::string_view teamFlag,
                                 std::string_view heldSince, std::string_view teamNumber) {
  return record(stateRecord::widths,
                {location,   "1", "250", "0012", "1200", "87", "Sloop", teamFlag, heldSince, "2",
                 teamNumber, "1", "40",  "",     "12",   "1",  "0100",  "1",      "0",       "7"});
}

inline std::string sloopWhoRec(std::string_view location, std::string_view name) {
  return record(whoRecord::widths,
                {location, name, "Sloop", "1", "12", "87", "", "0012", "", "2", "5"});
}

// The five sloop players of the whole-run games, for a night on 03-01-1991:
// Ann active in team 1, Bob gone in team 1, Cid gone without a team, Dee
// held at the holding cell since three days, Eve without a date, away from
// the cell with a stale holding date; their player, state, who and team
// files.
struct SloopCrew {
  std::string players;
  std::string states;
  std::string whos;
  std::string teams;
};
SloopCrew sloopCrew();

inline std::string nul(std::size_t count) { return std::string(count, '\0'); }
inline std::string blanks(std::size_t count) { return std::string(count, ' '); }

// Joins records into one file image.
inline std::string records(std::initializer_list<std::string> parts) {
  std::string result;
  for (const std::string& part : parts) result += part;
  return result;
}

}  // namespace grmaint::test
