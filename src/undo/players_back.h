// The names of a night, from its undo data and the game as it stands: the
// players an undo brings back (those whose player record the night freed,
// named as the undo data holds their records from before the night), the
// players it let go from the holding cell (named from SAILORS.GRD as it
// stands, since a release changes only the state and who files) and the
// teams it emptied (named as they were). The undo data holds the bytes of
// every range the night changed (or the whole file a wipe deleted); every
// other byte is as the night left it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"
#include "platform/platform.h"
#include "undo/undo_journal.h"

namespace grmaint {

struct NamedNumber {
  std::int64_t number = 0;
  std::string name;  // the name field, trailing blanks removed
  bool operator==(const NamedNumber&) const = default;
};

// The names kept, and the count of them all.
inline constexpr std::size_t playersBackNamed = 1000;

struct NamedRecords {
  bool known = false;              // false: the undo data or the game could not be read
  std::vector<NamedNumber> named;  // the first playersBackNamed, by number
  std::size_t total = 0;
  void add(NamedNumber item) {
    if (named.size() < playersBackNamed) named.push_back(std::move(item));
    ++total;
  }
};

struct NightNames {
  NamedRecords playersBack;  // removed, as they were
  NamedRecords letGo;        // let go from the holding cell, as they are named now
  NamedRecords teamsEmptied;
};

// The bytes one span of every record of a file held before the night.
class SpanBefore {
 public:
  SpanBefore(std::string_view fileName, std::uint64_t recordLength, std::size_t width)
      : fileName_(fileName), recordLength_(recordLength), width_(width) {}

  // Every record of the night's journal in order, up to a restore's
  // beginning: the first bytes it holds of a span are the span's before.
  void take(const JournalRecord& record);
  // The span of each record before the night, over the file as it stands
  // (`now`, read by the caller) or the kept copy of one the night deleted.
  std::map<std::int64_t, std::string> before(Platform& platform, const std::string& now) const;
  const std::string& fileName() const { return fileName_; }

 private:
  void takeBytes(std::uint64_t offset, std::string_view bytes);

  struct Span {
    std::string bytes;
    std::uint64_t known = 0;  // a bit a byte
  };
  std::string fileName_;
  std::uint64_t recordLength_;
  std::size_t width_;
  std::map<std::int64_t, Span> spans_;
  std::string kept_;  // where the undo data keeps the file, deleted by the night
};

class NightNamesGatherer {
 public:
  void take(const JournalRecord& record);
  // After the journal: compares with the game as it stands. Never fails.
  // `reset`: the night began a season, which moved every held player.
  NightNames result(Platform& platform, bool reset) const;

 private:
  SpanBefore names_{playerRecord::fileName, playerRecord::recordLength, playerRecord::nameWidth};
  SpanBefore locations_{stateRecord::fileName, stateRecord::recordLength,
                        stateRecord::locationWidth};
  // The two texts and the member slots.
  SpanBefore teams_{teamRecord::fileName, teamRecord::recordLength,
                    teamRecord::text1Width + teamRecord::text2Width + 2 * teamRecord::memberSlots};
};

}  // namespace grmaint
