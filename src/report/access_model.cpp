/*
 * Foresees from a directory's owners, mode bits and mount which steps of a run would be refused,
 * and words the reason. gatherAccessFacts takes the facts once, nameOwners can add names for the
 * texts, and deniedAccess judges a single access from those facts alone. AccessModel keeps its own
 * AccessFacts and plays a run against them: a step is judged first, and only when granted does it
 * change the entries and made_, so the next step meets the directory as the run would have left
 * it. A refusal is recorded and then thrown.
 */
#include "report/access_model.h"

#include <algorithm>
#include <cstdio>

#include "data/game_files.h"
#include "platform/real_platform.h"
#include "text/text_helpers.h"

namespace grmaint {
namespace {

const std::string lockName(gameLockFileName);

// Values within one three-bit class, once bitsFor has shifted it down; they combine with |, so
// read and write together are 6.
constexpr std::uint32_t readBit = 4;
constexpr std::uint32_t writeBit = 2;
constexpr std::uint32_t searchBit = 1;

bool isRoot(const UserIdentity& user) { return user.uid == 0; }

bool inGroup(const UserIdentity& user, std::uint32_t gid) {
  return user.gid == gid ||
         std::find(user.groups.begin(), user.groups.end(), gid) != user.groups.end();
}

// The owner's, the group's or the others' bits, whichever apply to the user.
std::uint32_t bitsFor(const UserIdentity& user, const EntryStatus& entry) {
  // The first class that fits decides alone, with no fall back to a wider one. With mode 0640 the
  // owner gets 6, a group member 4 and others 0; with mode 0077 the owner gets 0 although everyone
  // else gets 7.
  if (user.uid == entry.uid) return (entry.mode >> 6) & 7;
  if (inGroup(user, entry.gid)) return (entry.mode >> 3) & 7;
  return entry.mode & 7;
}

bool may(const UserIdentity& user, const EntryStatus& entry, std::uint32_t bits) {
  // Root passes whatever the mode bits say, so a limit that binds root too, such as the read-only
  // mount, has to be tested outside this function.
  if (isRoot(user)) return true;
  // Every bit asked for must be there: asking for 6 where the user has 4 leaves 4, which is not 6,
  // so it is refused.
  return (bitsFor(user, entry) & bits) == bits;
}

std::string modeText(std::uint32_t mode) {
  char text[8];
  // The mask keeps the set-id and sticky bits and drops the file type, so at most four octal
  // digits and the terminator go into the buffer: 01755 gives "1755".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

Denial denial(const UserIdentity& user, const std::string& file, const std::string& what,
              const std::string& why) {
  return {FailureCode::permissionDenied, file,
          userText(user) + " cannot " + what + " (" + why + ")"};
}

const char* accessText(Access access) {
  switch (access) {
    case Access::read:
      return "read";
    case Access::write:
      return "write";
    case Access::readWrite:
      return "read and write";
    // deniedAccess answers create, replace, remove and list before it asks for this text.
    default:
      return "use";
  }
}

std::string named(const std::map<std::uint32_t, std::string>& names, std::uint32_t id) {
  const auto found = names.find(id);
  return found == names.end() ? std::to_string(id) : printable(found->second);
}

}  // namespace

void nameOwners(AccessFacts& facts, Platform& platform) {
  const auto look = [&](const EntryStatus& entry) {
    // An id already named is not looked up again. One without a name stores nothing, so it is
    // asked for again at the next entry and later shown by number.
    if (facts.userNames.count(entry.uid) == 0) {
      if (const std::optional<std::string> name = platform.userName(entry.uid))
        facts.userNames[entry.uid] = *name;
    }
    if (facts.groupNames.count(entry.gid) == 0) {
      if (const std::optional<std::string> name = platform.groupName(entry.gid))
        facts.groupNames[entry.gid] = *name;
    }
  };
  look(facts.directory);
  for (const auto& each : facts.entries) look(each.second);
}

std::string ownedByText(const AccessFacts& facts, const EntryStatus& entry) {
  return "owner " + named(facts.userNames, entry.uid) + ", group " +
         named(facts.groupNames, entry.gid);
}

std::string ownerText(const AccessFacts& facts, const EntryStatus& entry) {
  return ownedByText(facts, entry) + ", mode " + modeText(entry.mode);
}

std::string userText(const UserIdentity& user) {
  return user.name.empty() ? "uid " + std::to_string(user.uid) : user.name;
}

const std::vector<std::string>& accessedNames() {
  // Built once, at the first call, so the returned reference stays valid for later callers.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all(gameFileNames.begin(), gameFileNames.end());
    all.emplace_back(gameLockFileName);
    all.emplace_back(writersLockFileName);
    all.insert(all.end(), temporaryFileNames.begin(), temporaryFileNames.end());
    return all;
  }();
  return names;
}

std::optional<AccessFacts> gatherAccessFacts(const std::string& directory,
                                             const UserIdentity& user) {
  if (!hasOwnersAndModes()) return std::nullopt;
  const std::optional<EntryStatus> status = entryStatus(directory, ".");
  if (!status || status->type != EntryType::directory) return std::nullopt;
  AccessFacts facts;
  facts.user = user;
  facts.directory = *status;
  facts.gameOwner = userWithId(status->uid);
  facts.readOnlyMount = onReadOnlyMount(directory);
  for (const std::string& name : accessedNames()) {
    // A name without a status gets no entry, which deniedAccess and exists() take to mean that
    // nothing stands there.
    if (const std::optional<EntryStatus> entry = entryStatus(directory, name)) {
      facts.entries[name] = *entry;
    }
  }
  return facts;
}

UserIdentity runningUser(const AccessFacts& facts) {
  if (facts.user.uid != 0 || facts.directory.uid == 0) return facts.user;
  if (facts.gameOwner) return *facts.gameOwner;
  // The name stays empty here, so userText shows this identity as "uid" and its number.
  UserIdentity owner;
  owner.uid = facts.directory.uid;
  owner.gid = facts.directory.gid;
  owner.groups = {facts.directory.gid};
  return owner;
}

std::optional<Denial> deniedAccess(const AccessFacts& facts, const std::string& name,
                                   Access access) {
  const UserIdentity& user = facts.user;
  const EntryStatus& dir = facts.directory;
  // Search permission comes before everything else, since no name can be reached without it; the
  // denial is therefore filed under "." and not under the name asked for.
  if (!may(user, dir, searchBit)) {
    return denial(user, ".", "enter the game directory", ownerText(facts, dir));
  }
  const auto found = facts.entries.find(name);
  const EntryStatus* entry = found == facts.entries.end() ? nullptr : &found->second;
  // These three change the directory's list of names, so the directory's bits decide and the
  // file's own mode does not count.
  const bool changesDirectory =
      access == Access::create || access == Access::replace || access == Access::remove;
  const bool writes = changesDirectory || access == Access::write || access == Access::readWrite;
  // Must stand before the permission tests, because may() would let root through.
  if (writes && facts.readOnlyMount) {
    return Denial{FailureCode::permissionDenied, name, std::string(readOnlyMountReason)};
  }
  if (access == Access::list) {
    if (may(user, dir, readBit)) return std::nullopt;
    return denial(user, ".", "list the game directory", ownerText(facts, dir));
  }
  if (changesDirectory) {
    if (!may(user, dir, writeBit | searchBit)) {
      const char* what = access == Access::create ? "create files in the game directory"
                         : access == Access::remove
                             ? "delete files in the game directory"
                             : "create and rename files in the game directory";
      return denial(user, name, what, "directory " + ownerText(facts, dir));
    }
    // In a sticky directory only the owner of an entry or of the directory
    // may delete it or rename another over it.
    const bool sticky = (dir.mode & 01000) != 0;
    // A name with no entry has no other owner to protect, so a replace or remove of it passes
    // here.
    if (sticky && entry != nullptr && access != Access::create && !isRoot(user) &&
        user.uid != dir.uid && user.uid != entry->uid) {
      return denial(user, name, "replace " + name, "sticky directory, " + ownerText(facts, *entry));
    }
    return std::nullopt;
  }
  // Permission bits cannot refuse what is not there, so a missing file gives no denial.
  if (entry == nullptr) return std::nullopt;
  std::uint32_t bits = 0;
  if (access == Access::read || access == Access::readWrite) bits |= readBit;
  if (access == Access::write || access == Access::readWrite) bits |= writeBit;
  if (may(user, *entry, bits)) return std::nullopt;
  return denial(user, name, std::string(accessText(access)) + " " + name, ownerText(facts, *entry));
}

void AccessModel::refuse(Denial denied) {
  // Kept before the throw, so the denial remains in the list even when a caller catches the
  // failure and carries on.
  denials_.push_back(denied);
  throw RunFailure(denied.code, denied.reason);
}

void AccessModel::notAFile(const std::string& name) {
  // at() throws when the name has no entry, so callers must have found it in facts_.entries first.
  const EntryType type = facts_.entries.at(name).type;
  const char* what = type == EntryType::directory      ? "a directory"
                     : type == EntryType::symbolicLink ? "a symbolic link"
                                                       : "a device, socket or FIFO";
  refuse({FailureCode::notAFile, name, name + " is " + what + ", not a regular file"});
}

bool AccessModel::exists(const std::string& name) const {
  return made_.count(name) != 0 || facts_.entries.count(name) != 0;
}

void AccessModel::require(const std::string& name, Access access) {
  // Noted before the judgement, as refuse() leaves by an exception and the request would otherwise
  // be lost.
  asked_.insert({name, access});
  // For a name the run made, the gathered mode bits no longer count for reading and writing.
  // Create, replace and remove are still judged, since they depend on the directory.
  const bool own = made_.count(name) != 0 && (access == Access::read || access == Access::write ||
                                              access == Access::readWrite);
  if (own && !facts_.readOnlyMount) return;
  std::optional<Denial> denied = deniedAccess(facts_, name, access);
  if (denied) refuse(*denied);
}

void AccessModel::open(const std::string& name, OpenMode mode) {
  const auto found = facts_.entries.find(name);
  if (made_.count(name) == 0 && found != facts_.entries.end() &&
      found->second.type != EntryType::regularFile) {
    // A link, directory or device in the place of a file is never opened.
    notAFile(name);
  }
  if (made_.count(name) == 0 && found != facts_.entries.end() && found->second.links > 1 &&
      refusesOtherLinks(facts_.user.uid)) {
    refuse({FailureCode::notAFile, name, name + " has other links (hard links)"});
  }
  switch (mode) {
    case OpenMode::readOnly:
      require(name, Access::read);
      return;
    case OpenMode::readWrite:
      // An existing file is judged by its own bits, a missing one by the directory's, as opening
      // it would have to create it.
      require(name, exists(name) ? Access::readWrite : Access::create);
      break;
    case OpenMode::append:
      require(name, exists(name) ? Access::write : Access::create);
      break;
  }
  // Only granted opens for writing get here; a read-only open returns earlier and does not make
  // the file the run's own.
  made_.insert(name);
}

void AccessModel::replace(const std::string& tempName, const std::string&) {
  // Whatever stands under the temporary name is deleted first, which a
  // directory refuses.
  const auto found = facts_.entries.find(tempName);
  if (made_.count(tempName) == 0 && found != facts_.entries.end() &&
      found->second.type == EntryType::directory) {
    notAFile(tempName);
  }
  require(tempName, Access::replace);
  // Only after require(), whose sticky-directory test needs the old entry's owner.
  facts_.entries.erase(tempName);
  made_.insert(tempName);
}

void AccessModel::rename(const std::string& from, const std::string& to) {
  const auto found = facts_.entries.find(to);
  if (found != facts_.entries.end() && found->second.type == EntryType::directory) notAFile(to);
  // Only the target is judged, with its old entry still in place; `from` gets no check of its own.
  require(to, Access::replace);
  // The rename is made durable through the directory, which is opened to read.
  require(".", Access::list);
  made_.erase(from);
  facts_.entries.erase(to);
  made_.insert(to);
}

void AccessModel::remove(const std::string& name) {
  // Judged before the entry is forgotten. Afterwards exists() is false, so a later open for
  // writing asks for create again.
  require(name, Access::remove);
  made_.erase(name);
  facts_.entries.erase(name);
}

void AccessModel::list() { require(".", Access::list); }

void AccessModel::lock() {
  // The writers' lock first, made by the first run.
  const std::string writersName(writersLockFileName);
  if (exists(writersName)) {
    require(writersName, Access::readWrite);
  } else {
    require(writersName, Access::create);
    made_.insert(writersName);
  }
  if (exists(lockName)) {
    const auto found = facts_.entries.find(lockName);
    // The lock may exist only through made_, without an entry, so `found` is tested against end()
    // before each use.
    if (found != facts_.entries.end() && found->second.type != EntryType::regularFile) {
      notAFile(lockName);
    }
    // A lock file with other links is replaced by a new one of the run's.
    if (found != facts_.entries.end() && found->second.links != 1) {
      // A new lock file needs write permission on the directory, so the old file's own bits are
      // not asked for.
      require(lockName, Access::create);
      return;
    }
    require(lockName, Access::readWrite);
  } else {
    require(lockName, Access::create);
    made_.insert(lockName);
  }
}

}  // namespace grmaint
