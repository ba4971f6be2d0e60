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

// Ties one temporary game directory to one entry call. The lambdas capture this, so a copied or
// moved Program would still call into the first object; build it in place and let the GameDir
// outlive it. What system holds beyond the two replaced members stays at its default, and a test
// may replace more before calling run().
struct Program {
  explicit Program(GameDir& gameIn) : game(gameIn) {
    system.directoryName = [this] { return game.path(); };
    // Stands in for the report: it counts the call, sends one fixed line through show and turns
    // the answer into a status, 0 when the line was written and 1 when it was not. A failed write
    // can therefore be followed from show to the exit status without a real preview.
    system.dryRun = [this](Platform&, const std::function<bool(std::string_view)>& show) {
      ++dryRuns;
      return show("preview\n") ? 0 : 1;
    };
  }
  // The arguments come without the program's own name, so an empty vector is the plain run.
  int run(const std::vector<std::string>& arguments) {
    return maintenanceProgram(arguments, game.platform(), system);
  }
  GameDir& game;
  MaintenanceSystem system;
  // Counted by the stub of the constructor alone: a test that puts its own function in
  // system.dryRun leaves this at 0.
  int dryRuns = 0;
};

// Just enough to pass as a game. Tests that expect nothing to happen compare the directory with
// exactly these two names afterwards, so a file added here has to be added to their lists too.
void smallGame(GameDir& game) {
  game.write("GRMAINT.CFG", "NO\r\n06-01-1991\r\n");
  game.write("SAILORS.GRD", "");
}

TEST(CommandLineTest, ArgumentsAndWhatTheyAskFor) {
  using Action = CommandLine::Action;
  const struct {
    std::vector<std::string> arguments;
    // Whether /? is read as an option. The same argument appears with both values: true gives
    // help, false makes it a stray directory. With true, /x is an unknown option, so the flag
    // covers the slash in general and not just the one spelling.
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
       "a directory is taken only after -C ('/?'): start grmaint in the game directory, or "
       "give it with -C DIR"},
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
       "a directory is taken only after -C ('somedir'): start grmaint in the game directory, "
       "or give it with -C DIR"},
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
      {{"-C", "game", "--undo", "-n"}, false, Action::undoDryRun, ""},
      {{"--undo", "-C", "game"}, false, Action::undo, ""},
      {{"-C", "-n"}, false, Action::run, ""},
      {{"-C"}, false, Action::usageError, "-C needs a directory: -C DIR"},
      {{"-n", "-C"}, false, Action::usageError, "-C needs a directory: -C DIR"},
      {{"-C", ""}, false, Action::usageError, "-C needs a directory, not an empty argument"},
      {{"-C", "a", "-C", "b"},
       false,
       Action::usageError,
       "-C is given twice; give one game directory"},
      {{"-C", "a", "b"},
       false,
       Action::usageError,
       "a directory is taken only after -C ('b'): start grmaint in the game directory, or give "
       "it with -C DIR"},
  };
  for (const auto& c : cases) {
    // front() on an empty vector is undefined, hence the test for the row without arguments. The
    // cut to 12 characters keeps the very long argument out of the failure output.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front().substr(0, 12));
    const CommandLine command = parseCommandLine(c.arguments, c.slashHelp);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.error, c.error);
  }
  // -C takes the next argument whatever it is, and only the usage error
  // keeps none.
  EXPECT_EQ(parseCommandLine({"-C", "game", "--undo", "-n"}, false).directory, "game");
  // The -n is used up as the directory's name, which is why the row above with the same arguments
  // expects a run and not a dry run.
  EXPECT_EQ(parseCommandLine({"-C", "-n"}, false).directory, "-n");
  // Without -C the directory is absent, which a caller can tell from one that was given.
  EXPECT_EQ(parseCommandLine({"--undo"}, false).directory, std::nullopt);
  // The first two arguments alone would have been accepted; the stray b turns the whole line into
  // an error, and the directory already read must not survive it.
  EXPECT_EQ(parseCommandLine({"-C", "a", "b"}, false).directory, std::nullopt);
}

// The directory is a valid game on purpose: if one of these arguments slipped through to a run,
// the lock, the file operations or a new file would show it. In an empty directory the refusal
// could hide that.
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
    // A new directory and platform for each row, so the counts of locks, clears and operations
    // start at zero.
    GameDir game;
    smallGame(game);
    Program program(game);
    EXPECT_EQ(program.run(c.arguments), c.status);
    EXPECT_EQ(game.platform().console(), c.out);
    EXPECT_EQ(game.platform().errors(), c.err);
    // Stronger than comparing the names at the end: reading or listing the game without changing
    // it would fail here too.
    EXPECT_TRUE(game.platform().operations().empty());
    EXPECT_EQ(game.platform().locks(), 0);
    EXPECT_EQ(game.platform().clears(), 0);
    EXPECT_EQ(program.dryRuns, 0);
    EXPECT_EQ(game.names(), (std::vector<std::string>{"GRMAINT.CFG", "SAILORS.GRD"}));
  }
  // The help names /? only where it is accepted, in step with the slashHelp flag of the parser.
  EXPECT_NE(maintenanceUsage(true).find("/?"), std::string::npos);
  EXPECT_EQ(maintenanceUsage(false).find("/?"), std::string::npos);
  // rfind with position 0 can match at the very start only, so it returns 0 when the text begins
  // with this line and npos otherwise.
  EXPECT_EQ(
      maintenanceUsage(false).rfind(
          "Usage: grmaint [-C DIR] [--help | --version | --dry-run | --undo [--dry-run]]\n", 0),
      0u);
}

// What a directory holds decides whether it is a game: any one game file
// makes one, anything else is refused before anything is written, by a run
// and a dry run alike. A directory that may not be listed is asked name by
// name.
TEST(CommandLineTest, TheGameFilesADirectoryHoldsMakeItAGame) {
  namespace fs = std::filesystem;
  using test::Operation;
  // The last two are both accepted as games and take the lock; failed means that the run then
  // stopped on an error. A refusal has a status of its own and never reaches the lock.
  enum class Outcome { notAGame, game, failed };
  struct Case {
    std::string name;
    std::function<void(GameDir&)> prepare;
    // Makes listing fail with permission denied, so the answer has to come from asking for each
    // game file by name.
    bool listRefused;
    Outcome outcome;
    std::string errorsHold;  // for a failed run
  };
  // A vector and not an array, since one row for each game file name is appended below.
  std::vector<Case> cases = {
      {"nothing", [](GameDir&) {}, false, Outcome::notAGame, ""},
      {"another file", [](GameDir& game) { game.write("NOTES.TXT", "mine"); }, false,
       Outcome::notAGame, ""},
      {"a hidden file", [](GameDir& game) { game.write(".profile", "x"); }, false,
       Outcome::notAGame, ""},
      {"a game file's temporary", [](GameDir& game) { game.write("DATE.GRD.TMP", "x"); }, false,
       Outcome::notAGame, ""},
      {"a game name in the wrong case", [](GameDir& game) { game.write("sailors.grd", "x"); },
       false, Outcome::notAGame, ""},
      {"a directory", [](GameDir& game) { fs::create_directory(game.path() + "/SAVES"); }, false,
       Outcome::notAGame, ""},
      // Where the file system ignores case, so does the test.
      {"a game name in another case where case is ignored",
       [](GameDir& game) {
         // The counterpart of the sailors.grd row above: the lower-case name is no game file until
         // the platform is told to ignore case.
         game.write("hello.txt", "Welcome\r\n");
         game.platform().setNamesIgnoreCase(true);
       },
       false, Outcome::game, ""},
      // A link counts as its file.
      {"a link under a game name",
       [](GameDir& game) { fs::create_symlink("/nowhere", game.path() + "/GRMAINT.ERR"); }, false,
       Outcome::game, ""},
      // A directory in the place of the player file: a game, and its run fails as one.
      {"a directory under the player file's name",
       [](GameDir& game) { fs::create_directory(game.path() + "/SAILORS.GRD"); }, false,
       Outcome::failed, "at step 1380 (player file): SAILORS.GRD: "},
      {"no game file, unlisted", [](GameDir&) {}, true, Outcome::notAGame, ""},
      {"another file only, unlisted", [](GameDir& game) { game.write("NOTES.TXT", ""); }, true,
       Outcome::notAGame, ""},
      {"a player file, unlisted", [](GameDir& game) { game.write("SAILORS.GRD", ""); }, true,
       Outcome::game, ""},
      {"a player file that may not be read either, unlisted",
       [](GameDir& game) {
         // The file is there but cannot be opened. Its presence alone makes the directory a game,
         // so the run goes ahead, takes the lock and fails, where a check that opened the file
         // would have refused the directory.
         game.write("SAILORS.GRD", "");
         game.platform().addFault({Operation::open,
                                   std::string("SAILORS.GRD"),
                                   {},
                                   false,
                                   FailureCode::permissionDenied});
       },
       true, Outcome::failed, ""},
  };
  for (const std::string_view fileName : gameFileNames) {
    const std::string name(fileName);
    // An empty file under any one of the names is enough, and the run must then succeed. The
    // lambda holds its own copy of the name because it is called after this loop has ended.
    cases.push_back(
        {name, [name](GameDir& game) { game.write(name, ""); }, false, Outcome::game, ""});
  }
  const std::vector<std::vector<std::string>> runs = {{}, {"--dry-run"}};
  for (const Case& c : cases) {
    for (const auto& arguments : runs) {
      // A dry run of a game is the report's; its own tests cover it.
      if (c.outcome != Outcome::notAGame && !arguments.empty()) continue;
      SCOPED_TRACE(c.name + (arguments.empty() ? ", run" : ", dry run"));
      GameDir game;
      c.prepare(game);
      if (c.listRefused) {
        game.platform().addFault({Operation::list, {}, {}, false, FailureCode::permissionDenied});
      }
      // Taken after prepare, so that whatever the row put there belongs to the expected state.
      const std::vector<std::string> before = game.names();
      Program program(game);
      const int status = program.run(arguments);
      switch (c.outcome) {
        case Outcome::notAGame:
          EXPECT_EQ(status, exitNotAGame);
          EXPECT_EQ(game.names(), before);
          EXPECT_EQ(game.platform().console(), "");
          EXPECT_EQ(game.platform().errors(),
                    "grmaint: '" + game.path() +
                        "' is not a game directory (it holds none of DATE.GRD, SHIPS.GRD, "
                        "SAILORS.GRD, GREEF.GRD, TEAM.GRD, WHO.GRD, GAB.GRD, GRMAINT.CFG, "
                        "HELLO.TXT, GRMAINT.ERR); nothing was done\n"
                        "grmaint: to start a new game there, create an empty SAILORS.GRD first, "
                        "as the game's user\n");
          // The refusal comes before the lock, and for a dry run before the report is called.
          EXPECT_EQ(game.platform().locks(), 0);
          EXPECT_EQ(program.dryRuns, 0);
          break;
        case Outcome::game:
          EXPECT_EQ(status, exitDone);
          // The cut starts at 0, so a console shorter than the banner, even an empty one, makes
          // the comparison fail instead of throwing.
          EXPECT_EQ(game.platform().console().substr(0, test::banner.size()), test::banner);
          EXPECT_EQ(game.platform().errors(), "");
          EXPECT_EQ(game.platform().locks(), 1);
          break;
        case Outcome::failed:
          EXPECT_EQ(status, exitFailed);
          EXPECT_NE(game.platform().errors().find(c.errorsHold), std::string::npos)
              << game.platform().errors();
          // One lock shows that the directory was taken as a game before the run failed; the
          // status alone would not tell at which point it stopped.
          EXPECT_EQ(game.platform().locks(), 1);
          break;
      }
    }
  }
}

TEST(CommandLineTest, ADirectoryThatCannotBeReadIsAFailureNotADirectoryWithoutAGame) {
  using test::Operation;
  // An I/O error says nothing of what the directory holds: neither a refusal
  // as no game nor a run, and nothing written, GRMAINT.ERR included.
  const std::vector<std::vector<std::string>> runs = {{}, {"--dry-run"}};
  for (const auto& arguments : runs) {
    // The cast gives both elements the type const char*, without which the list has no common type
    // to deduce. The null row leaves the directory empty; the other holds a player file that
    // asking by name would have found.
    for (const char* file : {static_cast<const char*>(nullptr), "SAILORS.GRD"}) {
      SCOPED_TRACE(std::string(arguments.empty() ? "run" : "dry run") + (file ? " game" : ""));
      GameDir game;
      if (file) game.write(file, "");
      const std::vector<std::string> before = game.names();
      // Unlike permission denied, which leads to asking name by name, this failure ends the
      // program at once, with the status of a failure and not that of a refusal.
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
    // The addresses are compared, so a copy of the platform would not pass.
    EXPECT_EQ(&platform, &game.platform());
    // The result of show is dropped and 1 returned although the line was written: the exit status
    // has to be the function's own and not be worked out from the write.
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
    // The returned text is the error, and an empty one means success. What was offered is kept
    // even though the write fails, for the comparison with the successful run below.
    program.system.writeOutput = [&](std::string_view text) {
      written += text;
      return std::string("No space left on device");
    };
    EXPECT_EQ(program.run({option}), exitFailed);
    EXPECT_FALSE(written.empty());
    // After a failed write the text must not be sent to the platform's console instead.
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
    // Equal texts show that the failing run had offered all of its output, not just a first piece.
    EXPECT_EQ(out, written);
    EXPECT_EQ(game.platform().console(), "");
  }
}

}  // namespace
}  // namespace grmaint
