/*
 * Rebuilds the first bytes of each record as they stood before the night and compares them with
 * the files now, which yields the names to report. Journal records pass through take in order, and
 * three SpanBefore objects each collect the old bytes of one file. Once the last record is in,
 * result reads the current files, lays the old bytes over them and lists the records that differ.
 * Its pass over the players comes first, because the holding cell pass leaves out the numbers
 * found removed there.
 */
#include "undo/players_back.h"

#include <algorithm>
#include <exception>

#include "data/player_file.h"
#include "data/state_file.h"
#include "data/team_file.h"

namespace grmaint {
namespace {

static_assert(playerRecord::recordLength == 68 && playerRecord::nameWidth == 29);
static_assert(stateRecord::recordLength == 84 && teamRecord::recordLength == 84);
// The member comparison in result reads spans of a literal 44 bytes, so this sum has to stay equal
// to it.
static_assert(teamRecord::text1Width + teamRecord::text2Width + 2 * teamRecord::memberSlots == 44);

// The bytes of `name`, at most `limit` of them; "" and `missing` when there
// is no such file.
std::string readAll(Platform& platform, const std::string& name, std::uint64_t limit,
                    bool& missing) {
  missing = false;
  std::unique_ptr<File> file;
  try {
    file = platform.openFile(name, OpenMode::readOnly);
  } catch (const RunFailure& failure) {
    if (failure.code() != FailureCode::notFound) throw;
    missing = true;
    return "";
  }
  std::string bytes(static_cast<std::size_t>(std::min(file->size(), limit)), '\0');
  std::size_t got = 0;
  // A read may return less than asked, so reading goes on until the buffer is full or a read gives
  // nothing; the resize then drops what never arrived.
  while (got < bytes.size()) {
    const std::size_t read = file->readAt(got, bytes.data() + got, bytes.size() - got);
    if (read == 0) break;
    got += read;
  }
  bytes.resize(got);
  file->close();
  return bytes;
}

// Record n's first `width` bytes in `file`, as the channel reads them: a
// record of more than half its bytes counts, its missing bytes NUL; "" past
// the end.
std::string spanIn(const std::string& file, std::int64_t n, std::uint64_t length,
                   std::size_t width) {
  // Records count from 1, so n must be at least 1: record 3 of a 68-byte layout starts at byte
  // 136. A record that passes this test begins inside the file, which keeps the substr below in
  // range.
  if (static_cast<std::uint64_t>(n) > recordsInLength(file.size(), length)) return "";
  std::string span =
      file.substr(static_cast<std::size_t>(static_cast<std::uint64_t>(n - 1) * length), width);
  span.resize(width, '\0');
  return span;
}

std::string trimmed(std::string_view text) {
  // Text ends at the first NUL, so padding added for a short record never reaches a name.
  text = text.substr(0, text.find('\0'));
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// Whether a team's member slots name a member.
bool namesMember(std::string_view members) {
  for (std::size_t k = 0; k + 2 <= members.size(); k += 2) {
    const std::string_view slot = members.substr(k, 2);
    // Slots are two digits and "00" is an empty one; a pair holding anything but digits names
    // nobody.
    if (slot[0] >= '0' && slot[0] <= '9' && slot[1] >= '0' && slot[1] <= '9' && slot != "00")
      return true;
  }
  return false;
}

// No game file the report reads for names is larger than this; the player
// file is read whole.
constexpr std::uint64_t smallFileLimit = 1024 * 1024;
constexpr std::uint64_t wholeFile = longestJournal;

}  // namespace

// Spreads a changed range over the records it touches. With 84-byte records and a width of 4, ten
// bytes at offset 80 reach to 90: record 1 is skipped, since its span ends at byte 4, and record 2
// gets its four bytes from 84 to 88.
void SpanBefore::takeBytes(std::uint64_t offset, std::string_view bytes) {
  const std::uint64_t end = offset + bytes.size();
  for (std::uint64_t r = offset / recordLength_; r * recordLength_ < end; ++r) {
    const std::uint64_t spanStart = r * recordLength_;
    const std::uint64_t from = std::max(offset, spanStart);
    const std::uint64_t to = std::min(end, spanStart + width_);
    if (from >= to) continue;
    Span& span = spans_[static_cast<std::int64_t>(r + 1)];
    span.bytes.resize(width_, '\0');
    for (std::uint64_t at = from; at < to; ++at) {
      const auto k = static_cast<std::size_t>(at - spanStart);
      // One bit of a 64-bit mask stands for each byte, so a span can be at most 64 bytes wide.
      const std::uint64_t bit = std::uint64_t{1} << k;
      // A byte already known came from an earlier record and is the older one, so later copies
      // must not replace it.
      if ((span.known & bit) != 0) continue;
      span.bytes[k] = bytes[static_cast<std::size_t>(at - offset)];
      span.known |= bit;
    }
  }
}

void SpanBefore::take(const JournalRecord& record) {
  // Once the file was moved aside, later records concern a file made after it, so they are
  // ignored. Ranges taken earlier still count, since the kept copy already holds the changes they
  // undo.
  if (record.name != fileName_ || !kept_.empty()) return;
  switch (record.type) {
    case RecordType::range:
      takeBytes(record.offset, record.bytes);
      break;
    case RecordType::pieces: {
      std::size_t at = 0;
      for (const RecordPiece& piece : record.pieces) {
        // The bytes of all pieces lie end to end in one string, so `at` advances by each piece's
        // length to find the next.
        takeBytes(piece.offset, std::string_view(record.bytes).substr(at, piece.length));
        at += piece.length;
      }
      break;
    }
    case RecordType::moved:
      kept_ = record.other;
      break;
    default:
      break;
  }
}

std::map<std::int64_t, std::string> SpanBefore::before(Platform& platform,
                                                       const std::string& now) const {
  std::string keptFile;
  if (!kept_.empty()) {
    bool missing = false;
    keptFile = readAll(platform, kept_, wholeFile, missing);
  }
  const std::string& base = kept_.empty() ? now : keptFile;
  std::map<std::int64_t, std::string> spans;
  const std::uint64_t records = recordsInLength(base.size(), recordLength_);
  for (std::uint64_t n = 1; n <= records; ++n) {
    const auto number = static_cast<std::int64_t>(n);
    spans[number] = spanIn(base, number, recordLength_, width_);
  }
  for (const auto& [number, span] : spans_) {
    // The index adds an entry for a record past the end of the base, such as one the night cut
    // off; its bytes that were never collected stay NUL.
    std::string& bytes = spans[number];
    bytes.resize(width_, '\0');
    for (std::size_t k = 0; k < width_; ++k) {
      if ((span.known & (std::uint64_t{1} << k)) != 0) bytes[k] = span.bytes[k];
    }
  }
  return spans;
}

void NightNamesGatherer::take(const JournalRecord& record) {
  names_.take(record);
  locations_.take(record);
  teams_.take(record);
}

NightNames NightNamesGatherer::result(Platform& platform, bool reset) const {
  NightNames names;
  try {
    bool noPlayers = false, noStates = false, noTeams = false;
    const std::string players = readAll(platform, names_.fileName(), wholeFile, noPlayers);
    const std::string states = readAll(platform, locations_.fileName(), smallFileLimit, noStates);
    const std::string teams = readAll(platform, teams_.fileName(), smallFileLimit, noTeams);
    const auto nameNow = [&players](std::int64_t n) {
      return spanIn(players, n, playerRecord::recordLength, playerRecord::nameWidth);
    };
    const std::map<std::int64_t, std::string> namesBefore = names_.before(platform, players);
    std::vector<std::int64_t> removed;
    for (const auto& [number, name] : namesBefore) {
      if (isFreePlayerName(name)) continue;
      const std::string current = nameNow(number);
      // A record that is now past the file's end counts as removed, just like one whose name is
      // free.
      if (!current.empty() && !isFreePlayerName(current)) continue;
      // The map runs in increasing number, so this list is sorted, as the binary search below
      // requires.
      removed.push_back(number);
      names.playersBack.add({number, trimmed(name)});
    }
    names.playersBack.known = true;

    // Every held player the season reset moved is no release.
    if (!reset) {
      for (const auto& [number, location] : locations_.before(platform, states)) {
        if (location != holdingLocation || noStates) continue;
        // A record past the end of the file gives "" here, which differs from the holding
        // location, so it counts as let go.
        if (spanIn(states, number, stateRecord::recordLength, 4) == holdingLocation) continue;
        if (std::binary_search(removed.begin(), removed.end(), number)) continue;
        names.letGo.add({number, trimmed(nameNow(number))});
      }
    }
    // Set after a reset too: the empty list then means no releases, not that they could not be
    // determined.
    names.letGo.known = true;

    for (const auto& [number, team] : teams_.before(platform, teams)) {
      constexpr std::size_t membersAt = teamRecord::text1Width + teamRecord::text2Width;
      if (!namesMember(std::string_view(team).substr(membersAt))) continue;
      const std::string current = spanIn(teams, number, teamRecord::recordLength, 44);
      if (!current.empty() && namesMember(std::string_view(current).substr(membersAt))) continue;
      names.teamsEmptied.add(
          {number, trimmed(std::string_view(team).substr(0, teamRecord::text1Width))});
    }
    names.teamsEmptied.known = true;
  } catch (const std::exception&) {
    // A failure at any stage also drops the lists already filled, so a caller sees all three as
    // unknown rather than some of them.
    names = {};
  }
  return names;
}

}  // namespace grmaint
