// The players an undo brings back: those whose player record the night freed,
// named as the undo data holds their records from before the night (the
// ranges of SAILORS.GRD that the night changed, or the whole file that a wipe
// deleted and the undo data kept), found free in SAILORS.GRD as it stands.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "undo/undo_journal.h"

namespace grmaint {

struct PlayerBack {
  std::int64_t number = 0;
  std::string name;  // field 1 as it was, trailing blanks removed
  bool operator==(const PlayerBack&) const = default;
};

// The names kept, and the count of them all.
inline constexpr std::size_t playersBackNamed = 1000;

struct PlayersBack {
  bool known = false;             // false: the undo data or SAILORS.GRD could not be read
  std::vector<PlayerBack> named;  // the first playersBackNamed, by number
  std::size_t total = 0;
};

class PlayersBackGatherer {
 public:
  // Every record of the night's journal in order, up to a restore's
  // beginning: the first bytes that it holds of a player's name are the
  // name's before the night.
  void take(const JournalRecord& record);
  // After the journal: compares with SAILORS.GRD as it stands (and reads the
  // kept copy of one the night deleted). Never fails.
  PlayersBack result(Platform& platform) const;

 private:
  void takeBytes(std::uint64_t offset, std::string_view bytes);

  // Of each player record whose name bytes the journal holds: the name and
  // which of its bytes are known.
  struct Name {
    std::string bytes;
    std::uint32_t known = 0;  // a bit a byte
  };
  std::map<std::int64_t, Name> names_;
  std::string kept_;  // where the undo data keeps a SAILORS.GRD the night deleted
};

}  // namespace grmaint
