// The process on POSIX: its signals and standard streams, its directory,
// and the users and groups it runs as.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix_calls.h"
#include "platform/real_platform.h"

namespace grmaint {
namespace {

// The signal that interrupted a report, or 0. A signal handler can reach
// nothing but a value like this one, so it cannot live in a run state.
volatile std::sig_atomic_t interruptedBy = 0;

extern "C" void noteInterrupt(int signal) { interruptedBy = signal; }

}  // namespace

bool prepareProcess() {
  // A closed pipe or a file-size limit becomes an error that the run handles.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // A closed standard stream gets /dev/null in its place, so that no file the
  // program opens can take its number and receive console text.
  bool outputClosed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputClosed = true;
    const int held = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (held >= 0 && held != fd) ::close(held);
  }
  return outputClosed;
}

void installInterruptCleanup() {
  struct sigaction action {};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting call returns and sees the flag
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int interruptSignal() { return interruptedBy; }

void endByInterrupt(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}

std::string currentDirectoryName() {
  std::string path(4096, '\0');
  if (::getcwd(path.data(), path.size()) == nullptr) return ".";
  path.resize(std::strlen(path.c_str()));
  return path;
}

namespace {

// The groups of a user from the user database, the primary one included.
std::vector<std::uint32_t> groupsOf(const char* name, gid_t primary) {
  int count = 32;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    int found = count;
    if (::getgrouplist(name, primary, groups.data(), &found) >= 0) {
      return {groups.begin(), groups.begin() + found};
    }
    count = found > count ? found : count * 2;
  }
  return {static_cast<std::uint32_t>(primary)};
}

std::optional<UserIdentity> identityOf(const struct passwd* entry) {
  if (entry == nullptr) return std::nullopt;
  UserIdentity user;
  user.name = entry->pw_name;
  user.uid = entry->pw_uid;
  user.gid = entry->pw_gid;
  user.groups = groupsOf(entry->pw_name, entry->pw_gid);
  return user;
}

// getpwnam_r and getpwuid_r with a buffer that grows as the entry needs.
template <typename Lookup>
std::optional<UserIdentity> lookUp(Lookup lookup) {
  std::vector<char> buffer(4096);
  while (buffer.size() <= 1024 * 1024) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0) return std::nullopt;
    return identityOf(found);
  }
  return std::nullopt;
}

// The most a lookup in the user or group database may take: an entry that
// needs more (a group of many thousand members) is taken for none.
constexpr std::size_t longestEntry = 1024 * 1024;

// The name in the entry that getpwuid_r or getgrgid_r finds, with a buffer
// that grows as the entry needs, up to longestEntry.
template <typename Entry, typename Lookup, typename NameOf>
std::optional<std::string> nameLookedUp(Lookup lookup, NameOf nameOf) {
  std::vector<char> buffer(1024);
  while (buffer.size() <= longestEntry) {
    Entry entry{};
    Entry* found = nullptr;
    const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr || nameOf(*found) == nullptr) return std::nullopt;
    return std::string(nameOf(*found));
  }
  return std::nullopt;
}

}  // namespace

namespace posix {

std::optional<std::string> userNameOf(std::uint32_t uid) {
  return nameLookedUp<struct passwd>(
      [uid](struct passwd* entry, char* buffer, std::size_t size, struct passwd** found) {
        return ::getpwuid_r(static_cast<uid_t>(uid), entry, buffer, size, found);
      },
      [](const struct passwd& entry) { return entry.pw_name; });
}

std::optional<std::string> groupNameOf(std::uint32_t gid) {
  return nameLookedUp<struct group>(
      [gid](struct group* entry, char* buffer, std::size_t size, struct group** found) {
        return ::getgrgid_r(static_cast<gid_t>(gid), entry, buffer, size, found);
      },
      [](const struct group& entry) { return entry.gr_name; });
}

}  // namespace posix

bool hasOwnersAndModes() { return true; }

UserIdentity effectiveUser() {
  UserIdentity user;
  user.uid = ::geteuid();
  user.gid = ::getegid();
  if (const std::optional<UserIdentity> named = userWithId(user.uid)) user.name = named->name;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
  const int found = count > 0 ? ::getgroups(count, groups.data()) : 0;
  user.groups.push_back(user.gid);
  for (int i = 0; i < found; ++i) user.groups.push_back(groups[static_cast<std::size_t>(i)]);
  return user;
}

std::optional<UserIdentity> userNamed(const std::string& name) {
  return lookUp(
      [&name](struct passwd* entry, char* buffer, std::size_t size, struct passwd** found) {
        return ::getpwnam_r(name.c_str(), entry, buffer, size, found);
      });
}

std::optional<UserIdentity> userWithId(std::uint32_t uid) {
  return lookUp([uid](struct passwd* entry, char* buffer, std::size_t size, struct passwd** found) {
    return ::getpwuid_r(static_cast<uid_t>(uid), entry, buffer, size, found);
  });
}

}  // namespace grmaint
