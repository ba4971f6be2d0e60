// Makes the game directories that the benchmarks time, dated relative to
// today.
//
// Usage: make-bench-game DIRECTORY full          the largest game the tables
//                                                allow, on a rollover day
//        make-bench-game DIRECTORY gab N [K]     N messages, one in K (10) to erase
//        make-bench-game DIRECTORY players N     N players and state records
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "data/gab_file.h"
#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "data/who_file.h"
#include "game_files.h"

namespace {

namespace chr = std::chrono;
using namespace grmaint;

using tools::dateText;
using tools::record;

// Taken once at start-up, so every date in a game counts back from the same day even if the run
// passes midnight. The clock gives the UTC day, not the local one.
const chr::sys_days today = chr::floor<chr::days>(chr::system_clock::now());
std::string ago(long days) { return dateText(today - chr::days(days)); }

// Writes a file record by record, so that large files need no memory.
class RecordWriter {
 public:
  // Binary mode keeps the bytes as given, since a translated line end would shift every later
  // record. Opening empties an existing file, so a second run replaces the game and doesn't append
  // to it.
  explicit RecordWriter(const std::filesystem::path& path) : out_(path, std::ios::binary) {}
  void add(const std::string& bytes) {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::ofstream out_;
};

// Pads to two digits but doesn't cut: 100 would give three characters and shift whatever is joined
// after it. Callers stay within 1 to 48.
std::string two(long n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02ld", n);
  return text;
}

// The values must stand in the order of stateRecord::widths. The player number serves only to find
// the team, four players to each: players 1 to 4 give 1, player 5 gives 2, player 48 gives 12. An
// empty `held` leaves the date blank.
std::string state(long player, std::string_view location, bool team, std::string_view held) {
  return record(stateRecord::widths, {location,
                                      "1",
                                      "250",
                                      "0012",
                                      "1200",
                                      "87",
                                      "Sloop",
                                      team ? "1" : "0",
                                      held,
                                      "2",
                                      team ? std::to_string((player - 1) / 4 + 1) : "",
                                      "1",
                                      "40",
                                      "",
                                      "12",
                                      "1",
                                      "0100",
                                      "1",
                                      "0",
                                      "7"});
}

// Two numbers from 1 to 16, the first changing fastest: 1 gives "0201", 16 gives "0102", 48 gives
// "0104". The 256 combinations then repeat, so 257 gives "0201" again.
std::string location(long n) { return two(n % 16 + 1) + two((n / 16) % 16 + 1); }

void fullGame(const std::filesystem::path& dir) {
  RecordWriter players(dir / "SAILORS.GRD"), states(dir / "GREEF.GRD"), who(dir / "WHO.GRD");
  // Record p of all three files describes the same player, so they are written in step. No player
  // is both gone and held, because multiples of 8 are even and 5, 17, 29 and 41 are odd.
  for (long p = 1; p <= 48; ++p) {
    const bool gone = p % 8 == 0;   // six players to remove, in teams
    const bool held = p % 12 == 5;  // four held players due for release
    players.add(record(playerRecord::widths,
                       {"Sailor " + std::to_string(p), "crew", gone ? ago(45) : ago(p % 20)}));
    states.add(state(p, held ? "0910" : location(p), true, held ? ago(3) : ""));
    // Location and name repeat the expressions used for the other two files; change them together
    // or the records disagree.
    who.add(record(whoRecord::widths, {held ? "0910" : location(p), "Sailor " + std::to_string(p),
                                       "Sloop", "1", "12", "87", "", "0012", ago(1), "2", "5"}));
  }
  RecordWriter teams(dir / "TEAM.GRD");
  for (long t = 1; t <= 12; ++t) {
    // The last player before this team, matching the team number that state() works out: team 3
    // has m = 8 and the members "09101112", and player 9 gets (9 - 1) / 4 + 1 = 3.
    const long m = (t - 1) * 4;
    teams.add(record(teamRecord::widths,
                     {"Team " + std::to_string(t), "Harbour",
                      two(m + 1) + two(m + 2) + two(m + 3) + two(m + 4), "10", "20", "30", "40"}));
  }
  RecordWriter gab(dir / "GAB.GRD");
  for (long g = 1; g <= 1000; ++g) {
    gab.add(record(gabRecord::widths, {"AB", "1", "03", "00", "message " + std::to_string(g), "",
                                       "", g % 10 == 0 ? ago(20) : ago(2)}));
  }
  const chr::year_month_day ymd{today};
  // The first of the current month is never later than today, whatever day the tool runs.
  std::ofstream(dir / "GRMAINT.CFG", std::ios::binary)
      << "90\r\n"
      << dateText(chr::sys_days{ymd.year() / ymd.month() / 1}) << "\r\n";
  std::ofstream(dir / "HELLO.TXT", std::ios::binary)
      << "Welcome\r\n0215Rollover on March 1, 1991\r\n0220Rollover on March 1, 1991\r\n";
}

// `every` is a divisor and must not be 0, which main checks. Counting from 1 makes count / every
// messages old: 25 messages with 10 give two, numbers 10 and 20.
void gabGame(const std::filesystem::path& dir, long count, long every) {
  RecordWriter players(dir / "SAILORS.GRD");
  players.add(record(playerRecord::widths, {"Sailor", "crew", ago(1)}));
  RecordWriter gab(dir / "GAB.GRD");
  for (long g = 1; g <= count; ++g) {
    gab.add(record(gabRecord::widths, {"AB", "1", "03", "00", "message " + std::to_string(g), "",
                                       "", g % every == 0 ? ago(20) : ago(2)}));
  }
  std::ofstream(dir / "GRMAINT.CFG", std::ios::binary) << "NO\r\n";
}

void playersGame(const std::filesystem::path& dir, long count) {
  RecordWriter players(dir / "SAILORS.GRD"), states(dir / "GREEF.GRD");
  for (long p = 1; p <= count; ++p) {
    // Ages run from 0 to 24 days and then start over.
    players.add(record(playerRecord::widths, {"Sailor " + std::to_string(p), "crew", ago(p % 25)}));
    states.add(state(p, location(p), false, ""));
  }
  std::ofstream(dir / "GRMAINT.CFG", std::ios::binary) << "NO\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc >= 3 ? argv[2] : "";
  // Text that is not a number becomes 0, which the check below refuses along with negative counts.
  const long count = argc >= 4 ? std::atol(argv[3]) : 0;
  const long every = argc >= 5 ? std::atol(argv[4]) : 10;
  // Argument counts must match exactly, and this comes before the directory is made, so a mistyped
  // call leaves nothing behind.
  if (!((kind == "full" && argc == 3) || (kind == "players" && argc == 4 && count > 0) ||
        (kind == "gab" && (argc == 4 || argc == 5) && count > 0 && every > 0))) {
    std::cerr << "usage: make-bench-game DIRECTORY full | gab N [K] | players N\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  if (kind == "full") fullGame(dir);
  if (kind == "gab") gabGame(dir, count, every);
  if (kind == "players") playersGame(dir, count);
  return 0;
}
