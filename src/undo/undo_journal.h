// The undo data's on-disk form. The night's journal `GRMAINT.UND` lies in the
// game directory beside the files it covers; a file that the night deletes
// is kept under a numbered name `GRMAINT.UND.N`, moved there by rename. No
// game file pattern (`*.GRD`, `NAME.TMP`) matches either name; the names,
// and which files the undo data covers, stand in data/game_files.h.
//
// The journal is a header and then records, each checked on its own:
//   header: magic "GRMAINT UNDO\r\n\x1a\0" (16 bytes), version (u32), the
//           night's date MM-DD-YYYY (10 bytes), FNV-1a 64 of those 30 bytes;
//           undo data of another version is refused, never read;
//   record: body length (u32), type (u8), body, FNV-1a 64 of length, type
//           and body (u64). Numbers are little-endian; a text is a u16
//           length and its bytes, a byte string a u32 length and its bytes.
// A run appends, in order: begin (the machine's boot id), then for every
// change before it is made the old state it destroys (a file's existence and
// length at its first opening, the old bytes of the ranges a write changes
// (one pieces record a write, each range once a night), the owner, group
// and bits of a file that was there, before its first change of the run, the old
// text of a file replaced whole, a file moved away instead of deleted), and
// at its end what it did (its counts) and the checksum and length of every
// game file as it left them.
// A second run of the same day appends its own run after the first one's.
//
// Nothing read back is believed without proof. Corruption and accident are
// found by content: every record carries its checksum, and a moved record
// the checksum of the file it keeps, so a kept file that changed is refused
// before the first write. What could reach beyond the game or beyond a
// bounded time and memory is found by names and bounds: a record may name
// only a file a night may change (a game file, any *.GRD file a wipe
// deletes, a kept file GRMAINT.UND.N), each record type has a longest body
// (a text or a piece of old bytes at most 1 MiB), every length and offset
// lies within the longest record file, and a name comes once where the
// format allows it once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/game_files.h"

namespace grmaint {

// How many files a night covers at most: a game has a dozen files and a few
// more *.GRD files a wipe deletes. A night that changes more keeps no undo
// data, and a journal that names more is damaged, which bounds what judging
// it keeps of its names.
inline constexpr std::size_t mostCoveredNames = 1024;
// The longest file the undo data covers, and so the end of every range and
// length it holds: far past any game's record file (a million players' and
// messages' records are a few hundred MiB).
inline constexpr std::uint64_t longestCoveredFile = 1ULL << 40;
// The longest old text a night keeps whole, and the longest piece of old
// bytes one record holds (a longer range is kept in several): no record
// body is longer than this and a few names, so that reading the journal
// holds little beside its read window.
inline constexpr std::size_t longestKeptBytes = 1024 * 1024;

enum class RecordType : std::uint8_t {
  begin = 1,        // other: the boot id
  fileState = 2,    // name, existed, size: before a file's first opening for writing
  range = 3,        // name, offset, bytes: the old bytes of a range
  whole = 4,        // name, existed, bytes: the old text of a file replaced whole
  moved = 5,        // name, other (where it is kept), size, hash: a deleted file
  end = 6,          // sums: what the run left
  undoBegun = 7,    // a restore has started writing
  undone = 8,       // a restore has finished
  unavailable = 9,  // other: why the night's undo data could not be kept
  changed = 10,     // names: files changed between two runs of the day
  // offset: how many records, from the first, are still to be undone; sums:
  // the files the restore changed since its last note, as it left them
  undoProgress = 11,
  counts = 12,  // numbers: what the run did, as its history line tells it
  // name, then pieces: the old bytes of ranges of one file, in order, each as
  // its distance from the end of the one before (from the file's start for
  // the first) and its length, both LEB128, then its bytes. Read as one range
  // record a piece.
  pieces = 13,
  undoChanging = 14,  // name: a file the restore begins to change after its last note
  // name, mode, uid, gid (u32 each): a file's owner, group and bits before
  // the run first changes, replaces or deletes it
  access = 15,
};
inline constexpr RecordType lastRecordType = RecordType::access;

// A game file as a run left it.
struct FileSum {
  enum Kind : std::uint8_t { absent = 0, regular = 1, other = 2 };
  std::string name;
  Kind kind = absent;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  bool operator==(const FileSum&) const = default;
};

// A piece of a pieces record: where its old bytes go and how many there are.
struct RecordPiece {
  std::uint64_t offset = 0;
  std::size_t length = 0;
};

struct JournalRecord {
  RecordType type = RecordType::begin;
  std::string name{};
  std::string other{};
  bool existed = false;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  // Of a moved record: the checksum (FastHash) of the file kept.
  std::uint64_t hash = 0;
  std::string bytes{};
  std::vector<FileSum> sums{};
  std::vector<std::string> names{};
  std::vector<std::uint64_t> numbers{};
  // Of a pieces record: its pieces in order, their bytes one after the other
  // in `bytes`.
  std::vector<RecordPiece> pieces{};
  // Of an access record: the file's owner, group and permission bits.
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uint32_t mode = 0;
};

// Version 1 kept no checksum of the files it kept; its undo data is refused.
inline constexpr std::uint32_t journalVersion = 2;
// Far above the undo data of any night, which keeps the old bytes of what
// it changes, about once: a night whose undo data would pass it keeps none,
// and a longer journal is not read.
inline constexpr std::uint64_t longestJournal = 4ULL * 1024 * 1024 * 1024;
inline constexpr std::size_t journalHeaderSize = 38;

std::string encodeHeader(std::string_view date);
// Appends the record's encoding to `out`.
void encodeRecord(const JournalRecord& record, std::string& out);

// The old bytes of a range of a file, for a pieces record.
struct KeptPiece {
  std::uint64_t offset = 0;
  std::string_view bytes;
};
// Appends pieces records of `name` to `out`: `pieces` in order of their
// offsets, apart from each other, none empty; as many records as keep each
// body within longestKeptBytes of old bytes and 65536 pieces, a longer piece
// split.
void encodePieces(std::string_view name, const std::vector<KeptPiece>& pieces, std::string& out);

struct ParsedJournal {
  bool headerValid = false;
  std::string date;
  std::vector<JournalRecord> records;
  // Bytes of the header and the valid records that follow it.
  std::uint64_t validLength = 0;
  // Bytes follow the valid records that are no whole valid record.
  bool badTail = false;
  // Those bytes are the start of a record that the end of the file cuts
  // short, as an append stopped part-way leaves them.
  bool cutShort = false;
  // A valid record whose content makes no sense (a bad name, a range past
  // the length its file had): the journal is damaged, whatever its tail.
  std::string damage;
};

// Reads records until the first one that is cut short or fails its check.
ParsedJournal parseJournal(std::string_view bytes);

// The pieces of a reader that takes the journal in chunks.
// Whether `bytes` begin with a valid header; its date goes to `date`.
bool readHeader(std::string_view bytes, std::string& date);
// The version of the header that `bytes` begin with, when they begin with
// one of some version (its magic and checksum right), else 0.
std::uint32_t headerVersion(std::string_view bytes);
struct RecordScan {
  enum Result { whole, more, bad };
  Result result = bad;
  // whole: the record's length; more: how many bytes it needs at least.
  std::size_t length = 0;
  // bad: its length is more than any record of its type may have.
  bool tooLong = false;
};
// Decodes the record that `bytes` begin with into `record`, its sum checked
// unless `check` is false (bytes already checked once and held since).
RecordScan scanRecord(std::string_view bytes, JournalRecord& record, bool check);
// The length of the record that `bytes` begin with, its frame included, or
// 0 when `bytes` do not hold it whole.
std::size_t framedLength(std::string_view bytes);
// Whether the unfinished record that `bytes` hold could be one an append
// stopped part-way: its type is one a run writes (or not there yet).
bool startsAsRecord(std::string_view bytes);
// What makes a valid record's content senseless (a name no night changes,
// a name twice, a length or an offset past the longest file), or "".
std::string recordDamage(const JournalRecord& record);

// Where the last run of the journal begins (the index of its begin record),
// or records.size() when there is none.
std::size_t lastRunStart(const ParsedJournal& journal);

}  // namespace grmaint
