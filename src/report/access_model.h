// Who may do what in a game directory, foreseen from the owners, groups and
// permission bits of the directory and its files and from a read-only mount,
// for the user who runs the check or the one named with --as. The same
// judgement serves the preview, whose view of the game is always writable,
// and the check's list of everything tonight's run needs.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/ownership.h"
#include "platform/platform.h"

namespace grmaint {

struct AccessFacts {
  UserIdentity user;                      // whose access is foreseen
  std::optional<UserIdentity> gameOwner;  // the directory's owner
  EntryStatus directory;
  bool readOnlyMount = false;
  std::map<std::string, EntryStatus> entries;  // the game's entries as they stand
  // The names of the owners and groups of the directory and its entries,
  // where the system gives them; the others are shown by number.
  std::map<std::uint32_t, std::string> userNames;
  std::map<std::uint32_t, std::string> groupNames;
};

// The facts of `directory` for `user`; nothing where the system keeps no
// owners and permission bits, or the directory cannot be looked at.
std::optional<AccessFacts> gatherAccessFacts(const std::string& directory,
                                             const UserIdentity& user);

// Looks up, through `platform`, the names of the owners and groups that
// `facts` holds.
void nameOwners(AccessFacts& facts, Platform& platform);

// "owner root, group root", and with the bits "owner root, group root, mode
// 0644"; the owner and the group by number where they have no name.
std::string ownedByText(const AccessFacts& facts, const EntryStatus& entry);
std::string ownerText(const AccessFacts& facts, const EntryStatus& entry);

// The reason of every write that a read-only mount refuses.
inline constexpr std::string_view readOnlyMountReason =
    "the game directory is on a file system mounted read-only";

// Who a maintenance run started by `facts.user` works as: root takes on the
// identity of the directory's owner (its own groups, or the directory's group
// where the user database has no entry), unless root owns the directory.
UserIdentity runningUser(const AccessFacts& facts);

// The names whose facts are gathered: the game's files, their temporary
// files and the lock.
const std::vector<std::string>& accessedNames();

struct Denial {
  FailureCode code = FailureCode::permissionDenied;
  std::string file;    // the entry the run could not use, "." for the directory
  std::string reason;  // what the user could not do, and why
};

enum class Access { read, write, readWrite, create, replace, remove, list };

// Whether `facts.user` may do `access` to `name` as the entries stand.
std::optional<Denial> deniedAccess(const AccessFacts& facts, const std::string& name,
                                   Access access);

// "nobody" or "uid 65534".
std::string userText(const UserIdentity& user);

// Each name a run asked to use, with each way it asked, whether it was let
// or refused: what tonight's run uses of the game directory.
using AccessesAsked = std::set<std::pair<std::string, Access>>;

// The judgement over a run that changes the directory as it goes: what the
// run makes itself belongs to it. Each operation throws RunFailure with the
// code the real system would give, and keeps the denials.
class AccessModel {
 public:
  explicit AccessModel(AccessFacts facts) : facts_(std::move(facts)) {}

  void open(const std::string& name, OpenMode mode);
  void replace(const std::string& tempName, const std::string& targetName);
  void rename(const std::string& from, const std::string& to);
  void remove(const std::string& name);
  void list();
  void lock();

  // Every denial in the order the run met them; the steps that carry on
  // past an unreadable file leave theirs before the one that ends the run.
  const std::vector<Denial>& denials() const { return denials_; }
  // Forgets the denials after the first `count`.
  void forgetDenialsFrom(std::size_t count) {
    if (count < denials_.size()) denials_.resize(count);
  }
  const AccessesAsked& asked() const { return asked_; }
  const AccessFacts& facts() const { return facts_; }

 private:
  void require(const std::string& name, Access access);
  bool exists(const std::string& name) const;
  [[noreturn]] void notAFile(const std::string& name);
  [[noreturn]] void refuse(Denial denied);

  AccessFacts facts_;
  std::set<std::string> made_;  // entries the run made, which are its own
  std::vector<Denial> denials_;
  AccessesAsked asked_;
};

}  // namespace grmaint
