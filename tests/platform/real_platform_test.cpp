// The real POSIX platform against a hostile game directory: links planted
// under game names, privilege bits on files it replaces, signals and limits
// that would end the process. Its lock is tested in lock_file_test.cpp.
#include "platform/real_platform.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "data/file_channel.h"
#include "data/run_state.h"
#include "data/state_file.h"
#include "data/text_file.h"
#include "platform/platform_wrapper.h"
#include "support/expected.h"
#include "support/game_dir.h"
#include "support/program_run.h"

namespace grmaint {
namespace {

namespace fs = std::filesystem;
using test::GameDir;

// Uses lstat, so a link under the name shows as a link and not as its target. The file type stays
// in the result, which is why callers compare with S_IFREG added or mask the bits they want.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

using test::inChild;

// What is kept is the old mode masked with 0666: 04755 loses setuid and the execute bits and
// becomes 0644, and 01666 loses only the sticky bit.
TEST(ReplacementTest, KeepsOnlyTheReadAndWriteBitsOfTheOldFile) {
  const struct {
    mode_t old;
    mode_t kept;
  } cases[] = {
      {04755, 0644}, {02775, 0664}, {06777, 0666}, {01666, 0666}, {0600, 0600}, {0640, 0640},
  };
  for (const auto& c : cases) {
    // The trace shows the mode in decimal: 04755 appears as 2541.
    SCOPED_TRACE(std::to_string(c.old));
    GameDir game;
    game.write("HELLO.TXT", "#!/bin/sh\n");
    // Set by chmod because the umask does not narrow it, so the old file has exactly the bits of
    // the case.
    ASSERT_EQ(::chmod((game.path() + "/HELLO.TXT").c_str(), c.old), 0);
    writeTextFileWhole(game.state(), "HELLO.TXT", {"hello"});
    // The text file writer ends each line with CR LF, which the line given to it does not contain.
    EXPECT_EQ(game.read("HELLO.TXT"), "hello\r\n");
    EXPECT_EQ(modeOf(game.path() + "/HELLO.TXT"), S_IFREG | c.kept);
  }
}

TEST(ReplacementTest, LinkUnderTheTargetNameIsReplacedNeverConsulted) {
  GameDir game;
  GameDir outside;
  outside.write("passwd", "root:x:0:0\n");
  const std::string target = outside.path() + "/passwd";
  // Gives the target setuid and execute bits, which would show in the new file if its mode were
  // copied through the link.
  ASSERT_EQ(::chmod(target.c_str(), 04755), 0);
  fs::create_symlink(target, game.path() + "/DATE.GRD");
  writeTextFileWhole(game.state(), "DATE.GRD", {"04-10-1991"});
  const mode_t mode = modeOf(game.path() + "/DATE.GRD");
  EXPECT_TRUE(S_ISREG(mode));
  EXPECT_EQ(mode & 07111, 0u);  // no setuid, setgid, sticky or execute bit
  EXPECT_EQ(game.read("DATE.GRD"), "04-10-1991\r\n");
  // Writing through the link would have changed this text; replacing the name in the game
  // directory leaves the target's bytes and mode alone.
  EXPECT_EQ(outside.read("passwd"), "root:x:0:0\n");
  EXPECT_EQ(modeOf(target), S_IFREG | 04755);
}

TEST(ReplacementTest, RootKeepsTheOwnerOfReplacedFilesAndGivesNewOnesTheDirectorysOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr uid_t gameUser = 65534;
  GameDir game;
  // New files are to take their owner from the directory, so it is given away before any of them
  // is made.
  ASSERT_EQ(::chown(game.path().c_str(), gameUser, gameUser), 0);
  game.write("HELLO.TXT", "hello\r\n");
  // The test runs as root, so the file just written would otherwise belong to root and could not
  // show that a replaced file keeps its owner.
  ASSERT_EQ(::chown((game.path() + "/HELLO.TXT").c_str(), gameUser, gameUser), 0);
  writeTextFileWhole(game.state(), "HELLO.TXT", {"new"});
  writeTextFileWhole(game.state(), "SHIPS.GRD", {"1,1,1"});
  // The third way a file comes about: SHIPS.GRD is new through a replacement, while GREEF.GRD is
  // created in place by opening it for records.
  game.state().channel.openRecordFile(
      {stateRecord::fileName, stateRecord::recordLength, stateRecord::widths});
  game.state().channel.closeFile();
  for (const char* name : {"HELLO.TXT", "SHIPS.GRD", "GREEF.GRD"}) {
    struct stat info {};
    ASSERT_EQ(::stat((game.path() + "/" + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, gameUser) << name;
    EXPECT_EQ(info.st_gid, gameUser) << name;
  }
}

TEST(OpenFileTest, NeverOpensCreatesOrWritesThroughALink) {
  for (const OpenMode mode : {OpenMode::readOnly, OpenMode::readWrite, OpenMode::append}) {
    // A dangling link matters for the modes that create files: following it would make the target
    // come into being outside the game directory.
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + (dangling ? " dangling" : " existing"));
      GameDir game;
      GameDir outside;
      const std::string target = outside.path() + "/target";
      if (!dangling) outside.write("target", "outside");
      fs::create_symlink(target, game.path() + "/SAILORS.GRD");
      const auto platform = makeRealPlatform(game.path());
      try {
        platform->openFile("SAILORS.GRD", mode);
        ADD_FAILURE() << "opened through a link";
      } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::notAFile);
      }
      // The target must exist exactly if it did before: not created when dangling, not removed
      // when present.
      EXPECT_EQ(fs::exists(target), !dangling);
      if (!dangling) {
        EXPECT_EQ(outside.read("target"), "outside");
      }
      // The refusal also leaves the link itself in place.
      EXPECT_TRUE(fs::is_symlink(game.path() + "/SAILORS.GRD"));
    }
  }
}

// A failure carries its parts apart from its message: the operation, the
// file it worked on (for a rename, the name it was to take) and the system's
// reason; the message puts them together.
TEST(OpenFileTest, FailuresNameTheirOperationAndFileApart) {
  // Taken from the system so that the expected messages hold whatever its wording for the error
  // is.
  const std::string missing = std::strerror(ENOENT);
  const struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*act)(Platform& platform);
    FailureCode code;
    const char* operation;
    const char* file;
    std::string what;
  } cases[] = {
      {"opening a missing file", [](Platform& p) { p.openFile("SAILORS.GRD", OpenMode::readOnly); },
       FailureCode::notFound, "open", "SAILORS.GRD", "open SAILORS.GRD: " + missing},
      {"renaming a missing file", [](Platform& p) { p.renameFile("DATE.GRD.TMP", "DATE.GRD"); },
       FailureCode::notFound, "rename", "DATE.GRD", "rename DATE.GRD.TMP to DATE.GRD: " + missing},
      {"deleting a missing file", [](Platform& p) { p.removeFile("GAB.GRD"); },
       FailureCode::notFound, "delete", "GAB.GRD", "delete GAB.GRD: " + missing},
      {"opening a directory", [](Platform& p) { p.openFile("WHO.GRD", OpenMode::readOnly); },
       FailureCode::notAFile, "open", "WHO.GRD", "WHO.GRD is not a file"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    GameDir game;
    // Only the last case needs this directory; it is a game name that stands for something other
    // than a file. That failure has no system reason, so its message ends without one.
    fs::create_directory(game.path() + "/WHO.GRD");
    const auto platform = makeRealPlatform(game.path());
    const std::optional<RunFailure> failure = test::failureOf([&] { each.act(*platform); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), each.code);
    EXPECT_EQ(failure->operation(), each.operation);
    EXPECT_EQ(failure->file(), each.file);
    // The expected text is a std::string, so the contents are compared and not the pointers.
    EXPECT_EQ(failure->what(), each.what);
  }
  // A game directory that is not there, named with a blank: the whole path.
  GameDir game;
  const std::string gone = game.path() + "/game one";
  // Making the platform and listing the directory both stand inside the lambda, so a failure of
  // either is caught here.
  const std::optional<RunFailure> failure =
      test::failureOf([&] { makeRealPlatform(gone)->listDirectory(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->operation(), "open");
  EXPECT_EQ(failure->file(), gone);
  EXPECT_EQ(failure->reason(), missing);
  EXPECT_EQ(failure->what(), "open " + gone + ": " + missing);
}

// A directory removed while a run works in it: a file it would create fails
// as not found, with its name, and never keeps the run trying. The child's
// alarm turns a run that keeps trying into a failure of the test.
TEST(OpenFileTest, CreatingAFileInADirectoryThatIsGoneFailsAsNotFound) {
  // Only the two modes that create a missing file are tried; reading would fail on any missing
  // file without showing anything about creation.
  for (const OpenMode mode : {OpenMode::readWrite, OpenMode::append}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GameDir game;
    const std::string gone = game.path() + "/gone";
    fs::create_directory(gone);
    // The child's result tells where it went wrong: 2 if the directory could not be removed, 3 for
    // a failure of the wrong kind or name, 4 if the file opened after all.
    EXPECT_EQ(inChild([&] {
                ::alarm(30);
                const auto platform = makeRealPlatform(gone);
                platform->listDirectory();  // the directory is open from here on
                // POSIX lets an empty directory be removed while a process has it open. The
                // descriptor stays valid, but creating a name in it then fails with ENOENT.
                if (::rmdir(gone.c_str()) != 0) return 2;
                try {
                  platform->openFile("GREEF.GRD", mode);
                } catch (const RunFailure& failure) {
                  const bool named =
                      failure.file() == "GREEF.GRD" && failure.reason() == std::strerror(ENOENT);
                  return failure.code() == FailureCode::notFound && named ? 0 : 3;
                }
                return 4;
              }),
              0);
  }
}

TEST(OpenFileTest, RootNeverWorksThroughAHardLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  GameDir game;
  GameDir outside;
  outside.write("shadow", "root:$6$secret");
  // The name is an ordinary regular file whose link count is 2, so a check for symbolic links
  // alone would not notice it. Both directories must lie on one file system, or this call throws.
  fs::create_hard_link(outside.path() + "/shadow", game.path() + "/SAILORS.GRD");
  const auto platform = makeRealPlatform(game.path());
  for (const OpenMode mode : {OpenMode::readOnly, OpenMode::readWrite, OpenMode::append}) {
    try {
      platform->openFile("SAILORS.GRD", mode);
      ADD_FAILURE() << "opened a file with another link";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.code(), FailureCode::notAFile);
    }
  }
  EXPECT_EQ(outside.read("shadow"), "root:$6$secret");
}

// Root reading for another user takes a hard-linked file as that user's run
// does, but only one whose bits let that user read it, and through a wrapper
// too.
TEST(OpenFileTest, HardLinksAreJudgedForTheUserTheWorkIsFor) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr std::uint32_t gameUser = 65534;
  constexpr std::uint32_t gameGroup = 65533;
  GameDir game;
  // Each file tests one class of permission bits. GAB.GRD shows their order: the user owns it and
  // the owner's bits are empty, so it is refused although its group, also the user's, may read it.
  const struct File {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
  } files[] = {{"SAILORS.GRD", gameUser, gameUser, 0600},
               {"GREEF.GRD", 0, 0, 0600},
               {"TEAM.GRD", 0, gameGroup, 0640},
               {"WHO.GRD", 0, 0, 0604},
               {"GAB.GRD", gameUser, gameUser, 0060}};
  for (const File& file : files) {
    const std::string path = game.path() + "/" + file.name;
    game.write(file.name, "linked");
    ASSERT_EQ(::chown(path.c_str(), file.owner, file.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), file.mode), 0);
    // The second name raises the link count to 2, which makes the rule for hard links apply to
    // every file of the table.
    fs::create_hard_link(path, path + ".BAK");
  }
  const struct {
    const char* name;
    std::optional<std::uint32_t> worker;  // none: the process's own rule
    // The groups the user is in. TEAM.GRD has mode 0640 and belongs to group 65533, so it is taken
    // only in the case that lists that group.
    std::vector<std::uint32_t> groups;
    std::vector<std::string> taken;
  } cases[] = {
      {"own rule", std::nullopt, {}, {}},
      {"for root", 0, {0}, {}},
      {"for the user", gameUser, {gameUser}, {"SAILORS.GRD", "WHO.GRD"}},
      {"for the user in the group",
       gameUser,
       {gameUser, gameGroup},
       {"SAILORS.GRD", "TEAM.GRD", "WHO.GRD"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    PlatformWrapper platform(makeRealPlatform(game.path()));
    // Without this call the platform judges by the process's own user, here root, and takes none
    // of the files. Work for root, user 0, ends the same way though root could read them all.
    if (each.worker) platform.judgeLinksAs(*each.worker, each.groups);
    std::vector<std::string> taken;
    for (const File& file : files) {
      try {
        platform.openFile(file.name, OpenMode::readOnly);
        taken.push_back(file.name);
      } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::notAFile) << file.name;
      }
    }
    // The names come in the order of the files table, so the expected lists must keep that order
    // too.
    EXPECT_EQ(taken, each.taken);
  }
  // For their own runs, users other than root are not held to the rule; the refusal of hard links
  // is root's.
  EXPECT_FALSE(refusesOtherLinks(gameUser));
  EXPECT_TRUE(refusesOtherLinks(0));
}
TEST(ProcessLimitTest, FileSizeLimitIsAFailureAndATornRecordIsCutBack) {
  GameDir game;
  // Two whole records are there beforehand; the write of the third is to fail and must leave just
  // these.
  game.write("GREEF.GRD", std::string(2 * stateRecord::recordLength, 'a'));
  // Runs in a child because the size limit holds for the whole process and would hit the tests
  // after it.
  const int status = inChild([&] {
    auto platform = makeRealPlatform(game.path());
    Label step = stepLabel::startUp;
    FileChannel channel(*platform, step);
    channel.openRecordFile({stateRecord::fileName, stateRecord::recordLength, stateRecord::widths});
    // The soft and the hard limit, in bytes. A write past the limit raises SIGXFSZ, which by
    // default ends the process, so reaching the status 10 also shows that the signal did not kill
    // the child.
    const rlimit limit{200, 200};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      channel.writeRecord(3);
      // Closing stands inside the try as well, so a failure that only comes out at the close is
      // judged in the same way.
      channel.closeFile();
    } catch (const RunFailure& failure) {
      return failure.code() == FailureCode::diskFull ? 10 : 11;
    }
    return 12;
  });
  EXPECT_EQ(status, 10);
  // No part of the third record may stay behind, or the file's length would no longer be a whole
  // number of records.
  EXPECT_EQ(game.read("GREEF.GRD"), std::string(2 * stateRecord::recordLength, 'a'));
}

TEST(ProcessLimitTest, ClosedPipeOnTheConsoleIsNoDeath) {
  // With the read end closed, writing to the pipe raises SIGPIPE, whose default action is to end
  // the process. The status 10 shows that the child got past its output.
  EXPECT_EQ(inChild([] {
              auto platform = makeRealPlatform(".");
              int ends[2];
              if (::pipe(ends) != 0) return 2;
              ::close(ends[0]);
              ::dup2(ends[1], STDOUT_FILENO);
              // A long text, so that the output is not simply held in a small buffer while the
              // child goes on.
              platform->print(std::string(100000, 'x'));
              platform->endLine();
              return 10;
            }),
            10);
}

TEST(ProcessLimitTest, ClosedStandardOutputIsHeldOpenSoNoFileTakesItsPlace) {
  GameDir game;
  EXPECT_EQ(inChild([&] {
              ::close(STDOUT_FILENO);
              // Must come before any file is opened. A new descriptor takes the lowest free
              // number, so with standard output closed GREEF.GRD could become descriptor 1 and
              // receive the console text.
              if (!prepareProcess()) return 1;
              auto platform = makeRealPlatform(game.path());
              const auto file = platform->openFile("GREEF.GRD", OpenMode::readWrite);
              platform->print("console text");
              return file->size() == 0 ? 10 : 11;
            }),
            10);
  // Looked at again after the child has ended, so text written out only at its exit would be found
  // too.
  EXPECT_EQ(game.read("GREEF.GRD"), "");
}

}  // namespace
}  // namespace grmaint

namespace grmaint {
namespace {

// The bytes alone cannot tell a hole from written NUL bytes, as both read as zeros; the number of
// blocks can.
struct FileFacts {
  std::string bytes;
  long long blocks = 0;  // of 512 bytes, as the file system holds them
};

// Reads the whole file with one pread and expects all of it, so a short read counts as a failure.
FileFacts factsOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  const int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  return {bytes, static_cast<long long>(info.st_blocks)};
}

TEST(CopyWithinTheSystemTest, CopiesTheRangeAskedForAndKeepsTheHoles) {
  constexpr std::uint64_t mib = 1024 * 1024;
  GameDir game;
  const std::string source = game.path() + "/SPARSE.GRD";
  {
    // Data, a hole of two MiB, data, and a hole to the end.
    const int fd = ::open(source.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // The head ends at 5000 and the tail runs from 2 MiB for 7000 bytes; the cases below are
    // chosen around these borders.
    const std::string head(5000, 'h'), tail(7000, 't');
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), 2 * mib), static_cast<ssize_t>(tail.size()));
    // Growing the file by ftruncate writes nothing, so the stretch after the tail stays a hole.
    ASSERT_EQ(::ftruncate(fd, 3 * mib), 0);
    ::close(fd);
  }
  const FileFacts original = factsOf(source);
  struct Case {
    const char* name;
    std::uint64_t offset;
    std::uint64_t count;
  };
  // The third case starts in the hole, past the head's end at 5000, and stops at 2 MiB + 6100,
  // inside the tail. The fourth starts 1000 bytes after the tail has ended and meets no data at
  // all.
  const Case cases[] = {
      {"the whole file", 0, 3 * mib},
      {"from within the first data", 100, 3 * mib - 100},
      {"the hole and the second data only", 6000, 2 * mib + 100},
      {"within the last hole", 2 * mib + 8000, 1000},
  };
  const std::unique_ptr<Platform> platform = makeRealPlatform(game.path());
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // The index in the table gives each case a new file, COPY0.GRD and so on, so no bytes of an
    // earlier case can be mistaken for copied ones.
    const std::string copyName = "COPY" + std::to_string(&each - cases) + ".GRD";
    const std::unique_ptr<File> in = platform->openFile("SPARSE.GRD", OpenMode::readOnly);
    const std::unique_ptr<File> out = platform->openFile(copyName, OpenMode::readWrite);
    const std::uint64_t done = out->copyFrom(*in, each.offset, each.count);
    // Brings every copy to the source's size. A range that ends early or in a hole may leave the
    // file shorter, and the comparison below expects 3 MiB.
    out->truncate(3 * mib);
    out->close();
    in->close();
    const FileFacts copy = factsOf(game.path() + "/" + copyName);
    // A count of 0 means the system did not copy anything, which some file systems do not offer;
    // the caller would then have to copy by itself.
    if (done == 0) GTEST_SKIP() << "no copy within the system here";
    EXPECT_EQ(done, each.count);
    std::string expected(3 * mib, '\0');
    // The range lands at the same offset in the copy as in the source, and everything outside it
    // reads as NUL.
    expected.replace(each.offset, each.count, original.bytes.substr(each.offset, each.count));
    // Compared as a plain truth value, so a mismatch does not print two strings of 3 MiB.
    EXPECT_TRUE(copy.bytes == expected);
    // Writing the holes out as zeros would give the same bytes but take more blocks than the
    // source.
    EXPECT_LE(copy.blocks, original.blocks);
  }
}

TEST(CopyWithinTheSystemTest, AFileThatLendsNoDescriptorIsLeftToTheCaller) {
  GameDir game;
  game.write("A.GRD", std::string(10000, 'a'));
  const std::unique_ptr<Platform> platform = makeRealPlatform(game.path());
  const std::unique_ptr<File> in = platform->openFile("A.GRD", OpenMode::readOnly);
  FileWrapper wrapped(platform->openFile("A.GRD", OpenMode::readOnly));
  const std::unique_ptr<File> out = platform->openFile("B.GRD", OpenMode::readWrite);
  // The wrapper is tried as the source and then as the target. Either way the answer is 0 and not
  // a failure, which leaves the copying to the caller.
  EXPECT_EQ(out->copyFrom(wrapped, 0, 10000), 0u);
  EXPECT_EQ(wrapped.copyFrom(*in, 0, 10000), 0u);
  EXPECT_EQ(out->size(), 0u);
}

// The stretches of data of a sparse file, as the system keeps them: holes
// are passed over, data is never taken for a hole, and a file without holes
// is one stretch. A search from within a stretch starts where it was asked.
TEST(DataRegionTest, TheStretchesOfDataOfASparseFileAreFound) {
  constexpr std::uint64_t mib = 1024 * 1024;
  GameDir game;
  game.writeSparse("SPARSE.GRD", 8 * mib,
                   {{0, std::string(5000, 'h')}, {3 * mib, std::string(7000, 'm')}});
  game.write("WHOLE.GRD", std::string(100000, '\0'));  // written NUL bytes are data
  const std::unique_ptr<Platform> platform = makeRealPlatform(game.path());
  const std::unique_ptr<File> sparse = platform->openFile("SPARSE.GRD", OpenMode::readOnly);
  // Offset 1 MiB lies in the hole between the two stretches. If data is said to begin right there,
  // the file system does not tell holes from data and the checks below would mean nothing.
  if (sparse->dataFrom(mib).start == mib) GTEST_SKIP() << "the file system keeps no holes";

  const DataRegion first = sparse->dataFrom(0);
  EXPECT_EQ(first.start, 0u);
  // Only bounds can be checked, because file systems keep data in whole blocks: with blocks of
  // 4096 bytes the 5000 bytes would end at 8192.
  EXPECT_GE(first.end, 5000u);
  EXPECT_LE(first.end, 3 * mib);
  // The end of one stretch is where the search for the next begins, which is how a caller walks
  // through the file.
  const DataRegion second = sparse->dataFrom(first.end);
  EXPECT_LE(second.start, 3 * mib);
  EXPECT_GE(second.start, first.end);
  EXPECT_GE(second.end, 3 * mib + 7000);
  EXPECT_LT(second.end, 8 * mib);
  const DataRegion within = sparse->dataFrom(3 * mib + 100);
  EXPECT_EQ(within.start, 3 * mib + 100);
  EXPECT_EQ(within.end, second.end);
  const DataRegion end = sparse->dataFrom(second.end);
  EXPECT_EQ(end.start, 8 * mib);  // holes to the end
  EXPECT_EQ(end.end, 8 * mib);
  // Asked from past the end of the file, the search gives back the offset it was asked for and not
  // the file's size.
  EXPECT_EQ(sparse->dataFrom(9 * mib).start, 9 * mib);

  const std::unique_ptr<File> whole = platform->openFile("WHOLE.GRD", OpenMode::readOnly);
  EXPECT_EQ(whole->dataFrom(0).start, 0u);
  EXPECT_GE(whole->dataFrom(0).end, 100000u);
  EXPECT_EQ(whole->dataFrom(4096).start, 4096u);

  // A file that cannot tell has everything for data; a wrapper asks the file it wraps.
  FileWrapper wrapped(platform->openFile("SPARSE.GRD", OpenMode::readOnly));
  EXPECT_EQ(wrapped.dataFrom(first.end).start, second.start);
  // Overrides only what it has to, so dataFrom is the one that File itself provides.
  struct Plain final : File {
    std::uint64_t size() override { return 10; }
    std::size_t readAt(std::uint64_t, char*, std::size_t) override { return 0; }
    void writeAt(std::uint64_t, std::string_view) override {}
    void truncate(std::uint64_t) override {}
    void flush() override {}
    void close() override {}
  } plain;
  EXPECT_EQ(plain.dataFrom(3).start, 3u);
  // The default does not look at the size, which is 10 here, so a caller has to limit the end of
  // the stretch itself.
  EXPECT_EQ(plain.dataFrom(3).end, std::numeric_limits<std::uint64_t>::max());
}

TEST(FreeSpaceTest, RootMayUseTheBlocksKeptForItAndOthersMayNot) {
  // statvfs: f_bfree for root, f_bavail (the reserved blocks left out) for
  // anyone else; a directory that is not there tells nothing.
  const std::filesystem::path here = std::filesystem::temp_directory_path();
  struct statvfs info {};
  ASSERT_EQ(::statvfs(here.c_str(), &info), 0);
  // The block counts are in units of f_frsize; where that is reported as 0, the block size serves
  // instead.
  const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  const std::optional<std::uint64_t> root = freeBytesFor(here.string(), 0);
  const std::optional<std::uint64_t> other = freeBytesFor(here.string(), 65534);
  ASSERT_TRUE(root && other);
  EXPECT_GE(*root, *other);
  // Another process writes meanwhile: the figures agree within a few MiB.
  const auto near = [](std::uint64_t a, std::uint64_t b) {
    // The smaller is taken from the larger because the values are unsigned: 5 - 7 would wrap round
    // to a huge number.
    return (a > b ? a - b : b - a) < 64ULL * 1024 * 1024;
  };
  EXPECT_TRUE(near(*root, info.f_bfree * unit));
  EXPECT_TRUE(near(*other, info.f_bavail * unit));
  // No value at all, rather than 0, which would read as a full disk.
  EXPECT_EQ(freeBytesFor((here / "no such directory").string(), 0), std::nullopt);
}

// The names of owners and groups are the user and group databases' own, and
// an id without an entry has none.
TEST(OwnerNamesTest, UsersAndGroupsAreNamedAsTheDatabasesNameThem) {
  GameDir game;
  const auto platform = makeRealPlatform(game.path());
  // An id that neither database holds: the highest below the one that
  // stands for no id at all.
  std::uint32_t unknown = std::numeric_limits<std::uint32_t>::max() - 1;
  while (::getpwuid(unknown) != nullptr || ::getgrgid(unknown) != nullptr) --unknown;
  // Any of these ids except the last may or may not have an entry on a given system. The expected
  // names come from the same databases, so the test holds in both cases.
  for (const std::uint32_t id : {0U, static_cast<std::uint32_t>(::geteuid()), 65534U, unknown}) {
    SCOPED_TRACE(id);
    const struct passwd* user = ::getpwuid(id);
    EXPECT_EQ(platform->userName(id),
              user != nullptr ? std::optional<std::string>(user->pw_name) : std::nullopt);
    const struct group* group = ::getgrgid(id);
    EXPECT_EQ(platform->groupName(id),
              group != nullptr ? std::optional<std::string>(group->gr_name) : std::nullopt);
  }
  // A wrapper asks the platform underneath.
  PlatformWrapper wrapped(makeRealPlatform(game.path()));
  EXPECT_EQ(wrapped.userName(0), platform->userName(0));
  EXPECT_EQ(wrapped.groupName(0), platform->groupName(0));
}

}  // namespace
}  // namespace grmaint
