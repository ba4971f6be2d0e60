// The report's private directory on the real POSIX platform: a temporary
// area that another user could change is refused, and the directory, once
// made, is reached through its descriptors only, whatever later stands under
// its name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/real_platform.h"
#include "support/game_dir.h"
#include "support/temporary_area.h"

namespace grmaint {
namespace {

namespace fs = std::filesystem;
using test::GameDir;
using test::TemporaryArea;

constexpr uid_t otherUser = 65534;

TEST(PrivateDirectoryTest, ATemporaryAreaThatAnotherUserCouldChangeIsRefused) {
  const struct Case {
    const char* name;
    mode_t mode;
    bool otherOwner;      // needs root to set up
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {"the caller's own", 0700, false, nullptr},
      {"open to all and sticky", 01777, false, nullptr},
      {"open to all, not sticky", 0777, false, "may be written by other users and is not sticky"},
      {"open to its group, not sticky", 0770, false,
       "may be written by other users and is not sticky"},
      {"another user's", 0755, true, "belongs to another user"},
      {"another user's, sticky", 01777, true, "belongs to another user"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    if (each.otherOwner && ::geteuid() != 0) {
      std::cout << "skipped (needs root to give the area away): " << each.name << "\n";
      continue;
    }
    GameDir area;
    ASSERT_EQ(::chmod(area.path().c_str(), each.mode), 0);
    if (each.otherOwner) {
      ASSERT_EQ(::chown(area.path().c_str(), otherUser, otherUser), 0);
    }
    const TemporaryArea temporary(area.path());
    try {
      const std::unique_ptr<PrivateDirectory> made = makePrivateDirectory();
      EXPECT_EQ(each.refusal, nullptr) << "made " << made->path();
      struct stat info {};
      ASSERT_EQ(::lstat(made->path().c_str(), &info), 0);
      EXPECT_TRUE(S_ISDIR(info.st_mode));
      EXPECT_EQ(info.st_mode & 07777, 0700u);
      EXPECT_EQ(info.st_uid, ::geteuid());
      EXPECT_EQ(fs::path(made->path()).parent_path().string(), area.path());
    } catch (const RunFailure& failure) {
      ASSERT_NE(each.refusal, nullptr) << failure.what();
      EXPECT_EQ(failure.code(), FailureCode::permissionDenied);
      EXPECT_EQ(failure.file(), area.path());
      EXPECT_EQ(std::string(failure.what()), "the temporary area " + area.path() + " (TMPDIR) " +
                                                 each.refusal +
                                                 ": set TMPDIR to a directory of your own");
    }
    EXPECT_TRUE(area.names().empty());
  }
}

// A temporary area that is not there is named by its path, apart from the
// operation that wanted it.
TEST(PrivateDirectoryTest, AMissingTemporaryAreaIsNamedInTheFailure) {
  GameDir area;
  const std::string missing = area.path() + "/gone";
  const TemporaryArea temporary(missing);
  try {
    makePrivateDirectory();
    ADD_FAILURE() << "made a private directory in " << missing;
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::notFound);
    EXPECT_EQ(failure.operation(), "open the temporary area");
    EXPECT_EQ(failure.file(), missing);
    EXPECT_EQ(failure.reason(), std::strerror(ENOENT));
    EXPECT_EQ(std::string(failure.what()),
              "open the temporary area " + missing + ": " + std::strerror(ENOENT));
  }
}

// What an attacker who could rename the directory would leave under its
// name: a link to a directory of their choosing, or their own directory.
TEST(PrivateDirectoryTest, TheCopyAndItsRemovalNeverFollowWhatStandsUnderItsNameLater) {
  const struct Case {
    const char* name;
    bool link;
  } cases[] = {{"a link", true}, {"another user's directory", false}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    if (!each.link && ::geteuid() != 0) {
      std::cout << "skipped (needs root to give a directory away): " << each.name << "\n";
      continue;
    }
    GameDir area;
    GameDir victim;
    victim.write("VICTIM.GRD", "victim");
    const TemporaryArea temporary(area.path());
    std::unique_ptr<PrivateDirectory> made = makePrivateDirectory();
    const std::string moved = area.path() + "/moved";
    fs::rename(made->path(), moved);
    if (each.link) {
      fs::create_symlink(victim.path(), made->path());
    } else {
      fs::create_directory(made->path());
      fs::copy_file(victim.path() + "/VICTIM.GRD", made->path() + "/VICTIM.GRD");
      ASSERT_EQ(::chown(made->path().c_str(), otherUser, otherUser), 0);
    }
    const std::string name = made->path();
    const std::string planted = each.link ? victim.path() : name;
    {
      const std::unique_ptr<Platform> copy = made->platform();
      copy->openFile("HELLO.TXT", OpenMode::append)->writeAt(0, "hello");
      EXPECT_EQ(copy->listDirectory().size(), 1u);
    }
    EXPECT_TRUE(fs::exists(moved + "/HELLO.TXT"));
    EXPECT_FALSE(fs::exists(planted + "/HELLO.TXT"));
    made.reset();
    // The directory made was emptied through its descriptor; what was
    // planted under its name is as it was.
    EXPECT_TRUE(fs::is_empty(moved));
    EXPECT_TRUE(fs::exists(fs::symlink_status(name)));
    std::ifstream kept(planted + "/VICTIM.GRD");
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "victim");
  }
}

}  // namespace
}  // namespace grmaint
