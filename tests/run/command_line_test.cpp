// The command line through the program's entry, on the test platform: what
// each argument does, that the informing ones touch nothing, and which
// directories are refused as no game.
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/run_sequence.h"
#include "support/expected.h"
#include "support/game_dir.h"

namespace grmaint {
namespace {

using test::GameDir;

struct Program {
  explicit Program(GameDir& gameIn) : game(gameIn) {
    system.directoryName = [this] { return game.path(); };
    system.dryRun = [this](Platform&, const std::function<bool(std::string_view)>& show) {
      ++dryRuns;
      return show("preview\n") ? 0 : 1;
    };
  }
  int run(const std::vector<std::string>& arguments) {
    return maintenanceProgram(arguments, game.platform(), system);
  }
  GameDir& game;
  MaintenanceSystem system;
  int dryRuns = 0;
};

void smallGame(GameDir& game) {
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("SAILORS.GRD", "");
}

TEST(CommandLineTest, ArgumentsAndWhatTheyAskFor) {
  using Action = CommandLine::Action;
  const struct {
    std::vector<std::string> arguments;
    bool slashHelp;
    Action action;
    std::string error;
  } cases[] = {
      {{}, false, Action::run, ""},
      {{"--help"}, false, Action::help, ""},
      {{"-h"}, false, Action::help, ""},
      {{"/?"}, true, Action::help, ""},
      {{"--version"}, false, Action::version, ""},
      {{"-V"}, false, Action::version, ""},
      {{"--dry-run"}, false, Action::dryRun, ""},
      {{"-n"}, false, Action::dryRun, ""},
      {{"/?"},
       false,
       Action::usageError,
       "no directory is taken ('/?'): start grmaint in the game directory"},
      {{"/x"}, true, Action::usageError, "unknown option '/x'"},
      {{"--bogus"}, false, Action::usageError, "unknown option '--bogus'"},
      {{"-v"}, false, Action::usageError, "unknown option '-v'"},
      {{"--Help"}, false, Action::usageError, "unknown option '--Help'"},
      {{"--help=yes"}, false, Action::usageError, "unknown option '--help=yes'"},
      {{"--"}, false, Action::usageError, "unknown option '--'"},
      {{"-"}, false, Action::usageError, "unknown option '-'"},
      {{""}, false, Action::usageError, "empty argument"},
      {{"somedir"},
       false,
       Action::usageError,
       "no directory is taken ('somedir'): start grmaint in the game directory"},
      {{std::string("-\x01\xff", 3)},
       false,
       Action::usageError,
       "unknown option '-?"
       "?'"},
      {{"--" + std::string(100000, 'x')},
       false,
       Action::usageError,
       "unknown option '--" + std::string(38, 'x') + "...'"},
      {{"--help", "--version"},
       false,
       Action::usageError,
       "too many arguments (2); give at most one option"},
      {{"--dry-run", "--dry-run"},
       false,
       Action::usageError,
       "too many arguments (2); give at most one option"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front().substr(0, 12));
    const CommandLine command = parseCommandLine(c.arguments, c.slashHelp);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.error, c.error);
  }
}

TEST(CommandLineTest, HelpVersionAndUsageErrorsTouchNothing) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--help"}, exitDone, maintenanceUsage(false), ""},
      {{"-h"}, exitDone, maintenanceUsage(false), ""},
      {{"--version"}, exitDone, maintenanceVersionText() + "\n", ""},
      {{"-V"}, exitDone, maintenanceVersionText() + "\n", ""},
      {{"--bogus"}, exitUsage, "", "grmaint: unknown option '--bogus'; try 'grmaint --help'\n"},
      {{""}, exitUsage, "", "grmaint: empty argument; try 'grmaint --help'\n"},
      {{"--"}, exitUsage, "", "grmaint: unknown option '--'; try 'grmaint --help'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    GameDir game;
    smallGame(game);
    Program program(game);
    EXPECT_EQ(program.run(c.arguments), c.status);
    EXPECT_EQ(game.platform().console(), c.out);
    EXPECT_EQ(game.platform().errors(), c.err);
    EXPECT_TRUE(game.platform().operations().empty());
    EXPECT_EQ(game.platform().locks(), 0);
    EXPECT_EQ(game.platform().clears(), 0);
    EXPECT_EQ(program.dryRuns, 0);
    EXPECT_EQ(game.names(), (std::vector<std::string>{"GRMAINT.CFG", "SAILORS.GRD"}));
  }
  EXPECT_NE(maintenanceUsage(true).find("/?"), std::string::npos);
  EXPECT_EQ(maintenanceUsage(false).find("/?"), std::string::npos);
  EXPECT_EQ(maintenanceUsage(false).rfind(
                "Usage: grmaint [--help | --version | --dry-run | --undo [--dry-run]]\n", 0),
            0u);
}

TEST(CommandLineTest, ADirectoryWithoutAnyGameFileIsRefusedBeforeAnythingIsWritten) {
  namespace fs = std::filesystem;
  const std::vector<std::vector<std::string>> runs = {{}, {"--dry-run"}};
  const std::function<void(GameDir&)> notGames[] = {
      [](GameDir&) {},
      [](GameDir& game) { game.write("NOTES.TXT", "mine"); },
      [](GameDir& game) { game.write(".profile", "x"); },
      [](GameDir& game) { game.write("DATE.GRD.TMP", "x"); },
      [](GameDir& game) { game.write("sailors.grd", "x"); },  // a different name where case counts
      [](GameDir& game) { fs::create_directory(game.path() + "/SAVES"); },
  };
  for (const auto& arguments : runs) {
    for (std::size_t i = 0; i < std::size(notGames); ++i) {
      SCOPED_TRACE(std::to_string(i) + (arguments.empty() ? " run" : " dry run"));
      GameDir game;
      notGames[i](game);
      const std::vector<std::string> before = game.names();
      Program program(game);
      EXPECT_EQ(program.run(arguments), exitNotAGame);
      EXPECT_EQ(game.names(), before);
      EXPECT_EQ(game.platform().console(), "");
      EXPECT_EQ(game.platform().errors(),
                "grmaint: '" + game.path() +
                    "' is not a game directory (it holds none of DATE.GRD, SHIPS.GRD, "
                    "SAILORS.GRD, GREEF.GRD, TEAM.GRD, WHO.GRD, GAB.GRD, GRMAINT.CFG, HELLO.TXT, "
                    "GRMAINT.ERR); nothing was done\n"
                    "grmaint: to start a new game there, create an empty SAILORS.GRD first, as "
                    "the game's user\n");
      EXPECT_EQ(game.platform().locks(), 0);
      EXPECT_EQ(program.dryRuns, 0);
    }
  }
}

TEST(CommandLineTest, AnyOneGameFileMakesAGameDirectory) {
  for (const std::string_view fileName : gameFileNames) {
    const std::string name(fileName);
    SCOPED_TRACE(name);
    GameDir game;
    game.write(name, "");
    Program program(game);
    const int status = program.run({});
    EXPECT_TRUE(status == exitDone || status == exitRefused) << status;
    EXPECT_EQ(game.platform().console().substr(0, test::banner.size()), test::banner);
    EXPECT_EQ(game.platform().errors(), "");
  }
  // Where the file system ignores case, so does the test; a link counts as its file.
  GameDir lower;
  lower.write("hello.txt", "Welcome\r\n");
  lower.platform().setNamesIgnoreCase(true);
  EXPECT_EQ(Program(lower).run({}), exitDone);
  GameDir linked;
  std::filesystem::create_symlink("/nowhere", linked.path() + "/GRMAINT.ERR");
  EXPECT_TRUE(holdsGameFiles(linked.platform()));
  // A directory in the place of the player file: a game, and its run fails as one.
  GameDir broken;
  std::filesystem::create_directory(broken.path() + "/SAILORS.GRD");
  EXPECT_EQ(Program(broken).run({}), exitFailed);
  EXPECT_NE(broken.platform().errors().find("at step 1380 (player file): SAILORS.GRD: "),
            std::string::npos);
}

TEST(CommandLineTest, ADirectoryThatCannotBeListedIsAskedNameByName) {
  using test::Operation;
  const struct {
    const char* name;
    const char* file;     // the one file in the directory, if any
    bool fileUnreadable;  // opening it is refused too
    int status;
  } cases[] = {
      {"no game file", nullptr, false, exitNotAGame},
      {"another file only", "NOTES.TXT", false, exitNotAGame},
      {"a player file", "SAILORS.GRD", false, exitDone},
      {"a player file that may not be read either", "SAILORS.GRD", true, exitFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir game;
    if (c.file) game.write(c.file, "");
    game.platform().addFault({Operation::list, {}, {}, false, FailureCode::permissionDenied});
    if (c.fileUnreadable) {
      game.platform().addFault(
          {Operation::open, std::string(c.file), {}, false, FailureCode::permissionDenied});
    }
    Program program(game);
    EXPECT_EQ(program.run({}), c.status);
    if (c.status == exitNotAGame) {
      EXPECT_EQ(game.platform().locks(), 0);
      EXPECT_EQ(game.names(),
                c.file ? std::vector<std::string>{c.file} : std::vector<std::string>{});
    } else {
      EXPECT_EQ(game.platform().locks(), 1);
    }
  }
}

TEST(CommandLineTest, ADirectoryThatCannotBeReadIsAFailureNotADirectoryWithoutAGame) {
  using test::Operation;
  // An I/O error says nothing of what the directory holds: neither a refusal
  // as no game nor a run, and nothing written, GRMAINT.ERR included.
  const std::vector<std::vector<std::string>> runs = {{}, {"--dry-run"}};
  for (const auto& arguments : runs) {
    for (const char* file : {static_cast<const char*>(nullptr), "SAILORS.GRD"}) {
      SCOPED_TRACE(std::string(arguments.empty() ? "run" : "dry run") + (file ? " game" : ""));
      GameDir game;
      if (file) game.write(file, "");
      const std::vector<std::string> before = game.names();
      game.platform().addFault({Operation::list, {}, {}, false, FailureCode::ioError});
      Program program(game);
      EXPECT_EQ(program.run(arguments), exitFailed);
      EXPECT_EQ(game.platform().errors(), "grmaint: cannot read the directory '" + game.path() +
                                              "': injected list failure; nothing was done\n");
      EXPECT_EQ(game.platform().console(), "");
      EXPECT_EQ(game.platform().locks(), 0);
      EXPECT_EQ(program.dryRuns, 0);
      EXPECT_EQ(game.names(), before);
    }
  }
}

TEST(CommandLineTest, AGameThatLostEveryRecordFileKeepsItsBehaviour) {
  // What the wipe of an empty game leaves: the configuration and the announcements.
  GameDir game;
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("HELLO.TXT", "Welcome\r\n");
  Program program(game);
  EXPECT_EQ(program.run({}), exitDone);
  EXPECT_EQ(game.gameNames(), (std::vector<std::string>{"DATE.GRD", "GRMAINT.CFG", "GRMAINT.LOG",
                                                        "HELLO.TXT", "SAILORS.GRD", "SHIPS.GRD"}));
  EXPECT_EQ(game.platform().errors(), "");
}

TEST(CommandLineTest, TheDryRunIsHandedTheGameDirectoryAndGivesItsStatus) {
  GameDir game;
  smallGame(game);
  Program program(game);
  program.system.dryRun = [&](Platform& platform,
                              const std::function<bool(std::string_view)>& show) {
    EXPECT_EQ(&platform, &game.platform());
    show("preview\n");
    return 1;
  };
  EXPECT_EQ(program.run({"-n"}), 1);
  EXPECT_EQ(game.platform().console(), "preview\n");
  EXPECT_EQ(game.names(), (std::vector<std::string>{"GRMAINT.CFG", "SAILORS.GRD"}));
}

TEST(CommandLineTest, WhatAnOptionShowsButCannotWriteIsAFailure) {
  for (const char* option : {"--help", "--version", "--dry-run"}) {
    SCOPED_TRACE(option);
    GameDir game;
    smallGame(game);
    Program program(game);
    std::string written;
    program.system.writeOutput = [&](std::string_view text) {
      written += text;
      return std::string("No space left on device");
    };
    EXPECT_EQ(program.run({option}), exitFailed);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(game.platform().console(), "");
    EXPECT_EQ(game.platform().errors(),
              "grmaint: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(game.names(), (std::vector<std::string>{"GRMAINT.CFG", "SAILORS.GRD"}));

    // Written, the same text goes through the checked write and nowhere else.
    Program shown(game);
    std::string out;
    shown.system.writeOutput = [&](std::string_view text) {
      out += text;
      return std::string();
    };
    EXPECT_EQ(shown.run({option}), exitDone);
    EXPECT_EQ(out, written);
    EXPECT_EQ(game.platform().console(), "");
  }
}

}  // namespace
}  // namespace grmaint
