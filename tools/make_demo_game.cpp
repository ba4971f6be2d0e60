// Makes a small demo game directory, dated relative to today (or to the day
// --date gives, so that a page showing the game stays the same): players of
// different ages (one gone for weeks and in a team, one gone and alone, one
// with no date), a team, a held player due for release, gab messages old and
// new, a configuration due for rollover and an announcement file.
//
// Usage: make-demo-game DIRECTORY [--ordinary] [--date YYYY-MM-DD]
//        make-demo-game --record-lengths
// With --ordinary the next rollover lies months ahead, so the run releases the
// held player and erases the old messages instead of starting a new season.
// --record-lengths prints each record file's name and record length, from the
// program's own layouts, for the scripts that show or compare record files.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <optional>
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

using grmaint::tools::dateText;
using grmaint::tools::record;

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// YYYY-MM-DD as a day of the calendar, or nothing.
std::optional<chr::sys_days> isoDay(std::string_view text) {
  int y = 0;
  unsigned m = 0;
  unsigned d = 0;
  char end = 0;
  if (text.size() != 10 ||
      std::sscanf(std::string(text).c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &end) != 3) {
    return std::nullopt;
  }
  const chr::year_month_day day{chr::year(y), chr::month(m), chr::day(d)};
  if (!day.ok()) return std::nullopt;
  return chr::sys_days{day};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace grmaint;
  const char* const usage =
      "usage: make-demo-game DIRECTORY [--ordinary] [--date YYYY-MM-DD]\n"
      "       make-demo-game --record-lengths\n"
      "Makes a small Gullwind Reef game in DIRECTORY, dated relative to today\n"
      "or to the --date day; with --ordinary its next rollover lies months\n"
      "ahead. --record-lengths prints each record file's name and record length.\n";
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::cout << usage;
    return 0;
  }
  if (argc == 2 && first == "--record-lengths") {
    for (const auto& [name, length] :
         {std::pair{playerRecord::fileName, playerRecord::recordLength},
          std::pair{stateRecord::fileName, stateRecord::recordLength},
          std::pair{teamRecord::fileName, teamRecord::recordLength},
          std::pair{whoRecord::fileName, whoRecord::recordLength},
          std::pair{gabRecord::fileName, gabRecord::recordLength}}) {
      std::cout << name << ' ' << length << '\n';
    }
    return 0;
  }
  bool ordinary = false;
  std::optional<chr::sys_days> fixedDay;
  bool usable = argc >= 2;
  for (int k = 2; k < argc && usable; ++k) {
    const std::string_view option = argv[k];
    if (option == "--ordinary" && !ordinary) {
      ordinary = true;
    } else if (option == "--date" && !fixedDay && k + 1 < argc) {
      fixedDay = isoDay(argv[++k]);
      usable = fixedDay.has_value();
    } else {
      usable = false;
    }
  }
  // A directory whose name starts with a dash is far more likely a mistyped option.
  if (!usable || first.empty() || first.front() == '-') {
    std::cerr << usage;
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);

  const chr::sys_days today = fixedDay.value_or(chr::floor<chr::days>(chr::system_clock::now()));
  const auto ago = [&](int days) { return dateText(today - chr::days(days)); };
  const chr::year_month_day ymd{today};
  const chr::year_month start = ymd.year() / ymd.month() + chr::months(ordinary ? 3 : 0);
  const std::string monthStart = dateText(chr::sys_days{start / 1});

  const auto& pw = playerRecord::widths;
  writeFile(dir / "SAILORS.GRD", record(pw, {"Anne Bonny", "Calico Jack's crew", ago(1)}) +
                                     record(pw, {"Mary Read", "Calico Jack's crew", ago(45)}) +
                                     record(pw, {"Ned Low", "Lone wolf", ago(60)}) +
                                     record(pw, {"Grace O'Malley", "Clew Bay", ""}) +
                                     record(pw, {"Henry Every", "The Fancy", ago(3)}));

  const auto& sw = stateRecord::widths;
  // location, 2..6, 7, teamFlag, heldSince, 10, teamNumber, 12..20
  writeFile(dir / "GREEF.GRD",
            record(sw, {"0314", "1", "250", "0012", "1200", "87", "Sloop", "1", "",  "2",
                        "1",    "1", "40",  "",     "12",   "1",  "0100",  "1", "0", "7"}) +
                record(sw, {"1113", "0", "100", "0003", "800", "60", "Brig", "1", "",  "0",
                            "1",    "0", "5",   "",     "10",  "0",  "0000", "0", "1", "3"}) +
                record(sw, {"0716", "2", "75", "0001", "50", "20", "Cutter", "0", "",  "1",
                            "",     "0", "",   "",     "18", "0",  "0000",   "0", "0", "1"}) +
                record(sw, {"0205", "0", "0", "0000", "",   "100", "Ketch", "0", ago(9), "0",
                            "",     "0", "",  "",     "18", "0",   "0000",  "0", "0",    "2"}) +
                record(sw, {"0910", "0", "10", "0000", "",   "55", "Galleon", "0", ago(3), "0",
                            "",     "0", "",   "",     "18", "0",  "0000",    "0", "0",    "9"}));

  const auto& tw = teamRecord::widths;
  writeFile(dir / "TEAM.GRD",
            record(tw, {"Brethren of the Coast", "Nassau", "01020000", "1500", "900", "", ""}));

  const auto& ww = whoRecord::widths;
  writeFile(dir / "WHO.GRD", record(ww, {"0314", "Anne Bonny", "Sloop", "1", "12", "87", "", "0012",
                                         ago(1), "2", "1200"}) +
                                 record(ww, {"1113", "Mary Read", "Brig", "0", "10", "60", "",
                                             "0003", ago(45), "0", "800"}) +
                                 record(ww, {"0716", "Ned Low", "Cutter", "2", "18", "20", "",
                                             "0001", ago(60), "1", "50"}) +
                                 record(ww, {"0205", "Grace O'Malley", "Ketch", "0", "18", "100",
                                             "", "0000", "", "0", ""}) +
                                 record(ww, {"0910", "Henry Every", "Galleon", "0", "18", "55", "",
                                             "0000", ago(3), "0", ""}));

  const auto& gw = gabRecord::widths;
  writeFile(dir / "GAB.GRD",
            record(gw, {"AB", "1", "03", "00", "Fair winds to all hands.", "", "", ago(2)}) +
                record(gw, {"MR", "2", "01", "00", "Who took my compass?", "", "", ago(20)}) +
                record(gw, {"NL", "1", "00", "00", "Anyone for a race round the reef?", "", "",
                            ago(16)}));

  writeFile(dir / "GRMAINT.CFG", "90\r\n" + monthStart + "\r\n");
  // The rollover as the last announcement gave it: the one in the schedule.
  static constexpr const char* monthNames[] = {"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
  const auto announced = [&](const char* code) {
    return std::string(code) + "Rollover on " +
           monthNames[static_cast<unsigned>(start.month()) - 1] + " 1, " +
           std::to_string(static_cast<int>(start.year())) + "\r\n";
  };
  writeFile(dir / "HELLO.TXT", std::string("Welcome to Gullwind Reef!\r\n"
                                           "\"Keep your powder dry.\"\r\n"
                                           "\r\n") +
                                   announced("0215") + announced("0220") + announced("0225"));
  writeFile(dir / "DATE.GRD", ago(1) + "\r\n");
  std::cout << "demo game written to " << dir.string() << "\n";
  return 0;
}
