/*
 * Turns journal records into framed bytes and back, and judges what it reads. Writing goes from a
 * record through encodeBody to `frame`, which adds length, type and checksum; encodePieces builds
 * its own bodies and uses the same `frame`. Reading goes through scanRecord, which checks the
 * length bound, then the checksum, then lets decodeBody parse the fields with a Reader that
 * remembers its first failure. Whether a well-formed record also makes sense is a separate step,
 * `validity`, which scanRecord leaves to its caller. parseJournal ties these together for a
 * journal held whole in memory: header first, then record after record until one does not come out
 * whole.
 */
#include "undo/undo_journal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>

#include "data/game_files.h"

namespace grmaint {
namespace {

// The length 16 is given because the text ends in a NUL: built from the literal alone, the view
// would stop before it and hold 15 bytes.
constexpr std::string_view magic{"GRMAINT UNDO\r\n\x1a\0", 16};
// A name's field: its length and at most 255 bytes.
constexpr std::size_t nameField = 2 + 255;
// The old bytes of a pieces record, and their pieces' positions: a piece
// takes at most 20 bytes beside its bytes.
constexpr std::size_t piecesBody = nameField + longestKeptBytes + 64;
// How many pieces a pieces record holds at most, so that their list (16
// bytes each) takes no more than 1 MiB.
constexpr std::size_t mostPieces = 65536;
// How many numbers a counts record holds at most.
constexpr std::size_t mostCounts = 64;

// The longest body a record of `type` may have: what the run writes of its
// longest fields. Anything longer is damage, refused from its length alone.
std::size_t longestBodyOf(unsigned type) {
  // A new record type needs its case here as well as in encodeBody, decodeBody and, if it names
  // files, `validity`. For a type without a case scanRecord refuses a body of even one byte.
  switch (static_cast<RecordType>(type)) {
    case RecordType::begin:
    case RecordType::unavailable:
      return 2 + 0xFFFF;
    case RecordType::fileState:
      return nameField + 1 + 8;
    case RecordType::range:
      return nameField + 8 + 4 + longestKeptBytes;
    case RecordType::whole:
      return nameField + 1 + 4 + longestKeptBytes;
    case RecordType::moved:
      return 2 * nameField + 8 + 8;
    case RecordType::end:
      return 4 + mostCoveredNames * (nameField + 1 + 8 + 8);
    case RecordType::changed:
      return 4 + mostCoveredNames * nameField;
    case RecordType::undoProgress:
      return 8 + 4 + mostCoveredNames * (nameField + 1 + 8 + 8);
    case RecordType::undoChanging:
      return nameField;
    case RecordType::access:
      return nameField + 3 * 4;
    case RecordType::counts:
      return 4 + mostCounts * 8;
    case RecordType::pieces:
      return piecesBody;
    case RecordType::undoBegun:
    case RecordType::undone:
      return 0;
  }
  // An unknown type may have no body. With an empty one it passes the length check and is refused
  // by the default case of decodeBody.
  return 0;
}

// The checksum of headers and records. Each byte is taken as unsigned, since a negative char would
// be sign-extended and change the upper bits of the hash too.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 0xCBF29CE484222325ULL) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// Writes the low `bytes` bytes of `value`, lowest first, and drops what lies above them: 300 in
// two bytes becomes 2C 01. The caller picks a width that holds the value.
void putNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The length field has 16 bits, so a text must be no longer than 65535 bytes for Reader::text to
// find its end again.
void putText(std::string& out, std::string_view text) {
  putNumber(out, text.size(), 2);
  out.append(text);
}

void putBytes(std::string& out, std::string_view bytes) {
  putNumber(out, bytes.size(), 4);
  out.append(bytes);
}

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
// Zero still takes one byte, and a full 64-bit value takes ten, which is where the 20 bytes for a
// piece's two numbers come from.
void putVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// Appends a record of `type` around `body`: its length, type and checksum.
void frame(RecordType type, std::string_view body, std::string& out) {
  // `out` may already hold other records, so the checksum has to start at this one's length field
  // and not at the front of the string.
  const std::size_t start = out.size();
  putNumber(out, body.size(), 4);
  out.push_back(static_cast<char>(type));
  out += body;
  // The hash is computed before putNumber appends anything, so it covers length, type and body but
  // not itself, and the view of `out` is done with before the string can grow.
  putNumber(out, fnv1a(std::string_view(out).substr(start)), 8);
}

// Reads a body; every read past its end marks it bad instead of reading.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t number(int count) {
    // `take` has moved `at_` past the field already, so the bytes are found by counting back from
    // it. After a failed read the result is 0, which callers can't tell from a stored 0 except by
    // good().
    if (!take(static_cast<std::size_t>(count))) return 0;
    std::uint64_t value = 0;
    // From the last byte to the first, as the lowest is stored first: 2C 01 gives 1, then 1 * 256
    // + 44 = 300.
    for (int i = count - 1; i >= 0; --i)
      value = (value << 8) |
              static_cast<unsigned char>(
                  bytes_[at_ - static_cast<std::size_t>(count) + static_cast<std::size_t>(i)]);
    return value;
  }
  std::string_view text() { return piece(static_cast<std::size_t>(number(2))); }
  // A byte 0 or 1; any other marks the body bad, as no run writes it.
  bool flag() {
    const std::uint64_t value = number(1);
    if (value > 1) good_ = false;
    return value == 1;
  }
  std::string_view bytes() { return piece(static_cast<std::size_t>(number(4))); }
  // LEB128 of at most 64 bits in its shortest form; a longer one marks the
  // body bad, as no run writes it.
  std::uint64_t varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (!take(1)) return 0;
      const auto byte = static_cast<unsigned char>(bytes_[at_ - 1]);
      // The tenth byte has room for bit 63 alone. A value above 1 would lose bits in the shift or
      // announce an eleventh byte.
      if (shift == 63 && byte > 1) break;
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) {
        // A last byte of zero after others adds nothing: 80 00 would be a second way to write 0.
        // Refusing it leaves one encoding for each number.
        if (byte == 0 && shift > 0) break;
        return value;
      }
    }
    good_ = false;
    return 0;
  }
  std::string_view bytesOf(std::uint64_t count) {
    // Compared as 64 bits before the cast below, so that a huge count can't shrink to a small one
    // where size_t is narrower.
    if (count > bytes_.size() - at_) {
      good_ = false;
      return {};
    }
    return piece(static_cast<std::size_t>(count));
  }
  bool good() const { return good_; }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  // Once bad, the reader stays bad and stops moving, so a decoder can read its fields in a row and
  // ask good() once at the end. `at_` never passes the end, which keeps the subtraction from
  // wrapping.
  bool take(std::size_t count) {
    if (!good_ || bytes_.size() - at_ < count) {
      good_ = false;
      return false;
    }
    at_ += count;
    return true;
  }
  // The result points into the bytes being read and is copied by whoever keeps it beyond them.
  std::string_view piece(std::size_t count) {
    if (!take(count)) return {};
    return bytes_.substr(at_ - count, count);
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool good_ = true;
};

void putSums(std::string& body, const std::vector<FileSum>& sums) {
  putNumber(body, sums.size(), 4);
  for (const FileSum& sum : sums) {
    putText(body, sum.name);
    putNumber(body, sum.kind, 1);
    putNumber(body, sum.size, 8);
    putNumber(body, sum.hash, 8);
  }
}

// False means too many sums or an unknown kind. A body that ends too early still returns true here
// and leaves the reader bad, so the caller has to check good() as well.
bool takeSums(Reader& in, std::vector<FileSum>& sums) {
  const std::uint64_t count = in.number(4);
  if (count > mostCoveredNames) return false;
  for (std::uint64_t i = 0; i < count && in.good(); ++i) {
    FileSum sum;
    sum.name = in.text();
    const std::uint64_t kind = in.number(1);
    // Checked while still a number, so that no value outside the enum is cast to Kind.
    if (kind > FileSum::other) return false;
    sum.kind = static_cast<FileSum::Kind>(kind);
    sum.size = in.number(8);
    sum.hash = in.number(8);
    sums.push_back(std::move(sum));
  }
  return true;
}

std::string encodeBody(const JournalRecord& record) {
  std::string body;
  // The order and widths of the fields in each case are the disk format and have to match the same
  // case in decodeBody.
  switch (record.type) {
    case RecordType::begin:
    case RecordType::unavailable:
      putText(body, record.other);
      break;
    case RecordType::fileState:
      putText(body, record.name);
      putNumber(body, record.existed ? 1 : 0, 1);
      putNumber(body, record.size, 8);
      break;
    case RecordType::range:
      putText(body, record.name);
      putNumber(body, record.offset, 8);
      putBytes(body, record.bytes);
      break;
    case RecordType::whole:
      putText(body, record.name);
      putNumber(body, record.existed ? 1 : 0, 1);
      putBytes(body, record.bytes);
      break;
    case RecordType::moved:
      putText(body, record.name);
      putText(body, record.other);
      putNumber(body, record.size, 8);
      putNumber(body, record.hash, 8);
      break;
    case RecordType::end:
      putSums(body, record.sums);
      break;
    case RecordType::changed:
      putNumber(body, record.names.size(), 4);
      for (const std::string& name : record.names) putText(body, name);
      break;
    case RecordType::undoProgress:
      putNumber(body, record.offset, 8);
      putSums(body, record.sums);
      break;
    case RecordType::undoChanging:
      putText(body, record.name);
      break;
    case RecordType::access:
      putText(body, record.name);
      putNumber(body, record.mode, 4);
      putNumber(body, record.uid, 4);
      putNumber(body, record.gid, 4);
      break;
    case RecordType::counts:
      putNumber(body, record.numbers.size(), 4);
      for (const std::uint64_t number : record.numbers) putNumber(body, number, 8);
      break;
    case RecordType::undoBegun:
    case RecordType::undone:
    case RecordType::pieces:  // made by encodePieces
      break;
  }
  return body;
}

// Decodes a body of a known type; false when it does not parse.
bool decodeBody(RecordType type, std::string_view body, JournalRecord& record) {
  Reader in(body);
  record.type = type;
  switch (type) {
    case RecordType::begin:
    case RecordType::unavailable:
      record.other = in.text();
      break;
    case RecordType::fileState:
      record.name = in.text();
      record.existed = in.flag();
      record.size = in.number(8);
      break;
    case RecordType::range:
      record.name = in.text();
      record.offset = in.number(8);
      record.bytes = in.bytes();
      break;
    case RecordType::whole:
      record.name = in.text();
      record.existed = in.flag();
      record.bytes = in.bytes();
      break;
    case RecordType::moved:
      record.name = in.text();
      record.other = in.text();
      record.size = in.number(8);
      record.hash = in.number(8);
      break;
    case RecordType::end:
      if (!takeSums(in, record.sums)) return false;
      break;
    case RecordType::changed: {
      const std::uint64_t count = in.number(4);
      // The count is bounded before the loop, and the loop also stops when the reader turns bad,
      // so a false count costs little time or memory.
      if (count > mostCoveredNames) return false;
      for (std::uint64_t i = 0; i < count && in.good(); ++i) record.names.emplace_back(in.text());
      break;
    }
    case RecordType::undoProgress:
      record.offset = in.number(8);
      // A note of an earlier version holds no sums.
      if (in.good() && !in.atEnd() && !takeSums(in, record.sums)) return false;
      break;
    case RecordType::undoChanging:
      record.name = in.text();
      break;
    case RecordType::access:
      record.name = in.text();
      record.mode = static_cast<std::uint32_t>(in.number(4));
      record.uid = static_cast<std::uint32_t>(in.number(4));
      record.gid = static_cast<std::uint32_t>(in.number(4));
      break;
    case RecordType::counts: {
      const std::uint64_t count = in.number(4);
      if (count > mostCounts) return false;
      for (std::uint64_t i = 0; i < count && in.good(); ++i) record.numbers.push_back(in.number(8));
      break;
    }
    case RecordType::pieces: {
      // Each piece's distance from the end of the one before, its length and
      // bytes; none empty, none reaching past 2^64.
      record.name = in.text();
      // Where the piece before ended. Pieces at 100 with 50 bytes and at 200 with 10 are stored as
      // gap 100, length 50, gap 50, length 10, and `end` goes from 0 to 150 to 210.
      std::uint64_t end = 0;
      while (in.good() && !in.atEnd()) {
        if (record.pieces.size() == mostPieces) return false;
        const std::uint64_t gap = in.varint();
        const std::uint64_t length = in.varint();
        // The tests subtract from the maximum instead of adding, so nothing wraps. The gap is
        // tested first because the last subtraction relies on it.
        if (!in.good() || length == 0 || gap > UINT64_MAX - end || length > UINT64_MAX - end - gap)
          return false;
        const std::string_view bytes = in.bytesOf(length);
        if (!in.good()) return false;
        // Only the position and length go here; the bytes are joined in `record.bytes`, so a
        // reader finds a piece's bytes by adding up the lengths before it.
        record.pieces.push_back({end + gap, bytes.size()});
        record.bytes.append(bytes);
        end += gap + length;
      }
      if (record.pieces.empty()) return false;
      break;
    }
    case RecordType::undoBegun:
    case RecordType::undone:
      break;
    default:
      return false;
  }
  // The body must be used up exactly: bytes left over make a record as bad as bytes that are
  // wanting.
  return in.good() && in.atEnd();
}

// Whether [offset, offset + length) lies within the longest covered file.
bool withinLongest(std::uint64_t offset, std::uint64_t length) {
  // Written without offset + length, which could wrap for numbers read from disk. At an offset of
  // exactly longestCoveredFile a length of 0 passes and a length of 1 does not.
  return offset <= longestCoveredFile && length <= longestCoveredFile - offset;
}

// The first name of `names` that comes twice, or nothing.
template <typename Names, typename NameOf>
const std::string* twice(const Names& names, const NameOf& nameOf) {
  // Holds views, not copies, so `nameOf` must return a reference to a string that lives in
  // `names`; the pointer returned leads there too.
  std::set<std::string_view> seen;
  for (const auto& each : names)
    if (!seen.insert(nameOf(each)).second) return &nameOf(each);
  return nullptr;
}

// Returns a clause for a message about the first thing found wrong, or "" when there is none. It
// looks at one record alone and compares nothing between records.
std::string validity(const JournalRecord& record) {
  const auto badName = [](const std::string& name) {
    return "it names '" + name + "', which is no game file of this directory";
  };
  const auto pastLongest = [](const std::string& name) {
    return "a length or range of " + name + " lies past the longest file a night covers";
  };
  // The return type is spelled out because a lambda would otherwise return a copy, and `twice`
  // needs the name in the vector itself.
  const auto named = [](const std::string& name) -> const std::string& { return name; };
  switch (record.type) {
    case RecordType::fileState:
    case RecordType::range:
    case RecordType::pieces:
    case RecordType::whole:
    case RecordType::moved:
      if (!isCoveredName(record.name)) return badName(record.name);
      if (record.type == RecordType::moved && !isKeptFileName(record.other))
        return badName(record.other);
      // One test serves all five types, since scanRecord leaves the fields a type does not carry
      // at zero or empty, and those pass.
      if (!withinLongest(0, record.size) || !withinLongest(record.offset, record.bytes.size()))
        return pastLongest(record.name);
      for (const RecordPiece& piece : record.pieces)
        if (!withinLongest(piece.offset, piece.length)) return pastLongest(record.name);
      break;
    case RecordType::undoChanging:
      if (!isCoveredName(record.name)) return badName(record.name);
      break;
    case RecordType::access:
      if (!isCoveredName(record.name)) return badName(record.name);
      // 07777 is the nine permission bits with set-user-ID, set-group-ID and sticky; a higher bit
      // would be a file type or nonsense.
      if (record.mode > 07777) return "the bits it gives " + record.name + " are no file's bits";
      break;
    case RecordType::end:
    case RecordType::undoProgress:
      for (const FileSum& sum : record.sums) {
        if (!isCoveredName(sum.name)) return badName(sum.name);
        if (!withinLongest(0, sum.size)) return pastLongest(sum.name);
      }
      if (const std::string* name =
              twice(record.sums, [](const FileSum& sum) -> const std::string& { return sum.name; }))
        return "its end names " + *name + " twice";
      break;
    case RecordType::changed:
      for (const std::string& name : record.names)
        if (!isCoveredName(name)) return badName(name);
      if (const std::string* name = twice(record.names, named))
        return "it names " + *name + " twice as changed";
      break;
    default:
      break;
  }
  return "";
}

}  // namespace

std::string encodeHeader(std::string_view date) {
  std::string header(magic);
  putNumber(header, journalVersion, 4);
  // Cut or padded with spaces to ten bytes, so that the header is 16 + 4 + 10 + 8 = 38 bytes
  // whatever date is given.
  std::string day(date.substr(0, 10));
  day.resize(10, ' ');
  header += day;
  putNumber(header, fnv1a(header), 8);
  return header;
}

void encodeRecord(const JournalRecord& record, std::string& out) {
  frame(record.type, encodeBody(record), out);
}

void encodePieces(std::string_view name, const std::vector<KeptPiece>& pieces, std::string& out) {
  // A piece's two numbers take at most 20 bytes.
  constexpr std::size_t numbers = 20;
  std::string body;
  putText(body, name);
  // The length of the name's field. Cutting the body back to it starts the next record with the
  // same name already in place.
  const std::size_t named = body.size();
  std::uint64_t end = 0;
  std::size_t count = 0;
  for (const KeptPiece& piece : pieces) {
    std::uint64_t offset = piece.offset;
    std::string_view rest = piece.bytes;
    while (!rest.empty()) {
      // Starts a new record when there is no room for two numbers and one byte more, so `part`
      // below is never empty and the loop always advances.
      if (body.size() + numbers >= piecesBody || count == mostPieces) {
        frame(RecordType::pieces, body, out);
        body.resize(named);
        // The first gap in a record counts from the start of the file, so each record can be
        // decoded without the one before it.
        end = 0;
        count = 0;
      }
      ++count;
      // With an 8-byte name the body starts at 10 bytes, so one part can take 1048897 - 20 - 10 =
      // 1048867 bytes. The rest of a longer piece goes on in the next record at the offset
      // reached.
      const std::string_view part = rest.substr(0, piecesBody - numbers - body.size());
      // The difference is unsigned: a piece that starts before the end of the last one would wrap
      // to a huge gap, hence the order asked of the caller.
      putVarint(body, offset - end);
      putVarint(body, part.size());
      body.append(part);
      offset += part.size();
      end = offset;
      rest.remove_prefix(part.size());
    }
  }
  // Without pieces nothing is written, as decodeBody refuses a record that holds only a name.
  if (body.size() > named) frame(RecordType::pieces, body, out);
}

// `date` is set only on success. A sound header of another version fails here too; headerVersion
// tells that case from damage.
bool readHeader(std::string_view bytes, std::string& date) {
  if (bytes.size() < journalHeaderSize) return false;
  Reader sum(bytes.substr(journalHeaderSize - 8, 8));
  if (bytes.substr(0, magic.size()) != magic ||
      sum.number(8) != fnv1a(bytes.substr(0, journalHeaderSize - 8)))
    return false;
  Reader version(bytes.substr(magic.size(), 4));
  if (version.number(4) != journalVersion) return false;
  date = std::string(bytes.substr(magic.size() + 4, 10));
  return true;
}

std::uint32_t headerVersion(std::string_view bytes) {
  if (bytes.size() < journalHeaderSize || bytes.substr(0, magic.size()) != magic) return 0;
  Reader sum(bytes.substr(journalHeaderSize - 8, 8));
  if (sum.number(8) != fnv1a(bytes.substr(0, journalHeaderSize - 8))) return 0;
  Reader version(bytes.substr(magic.size(), 4));
  return static_cast<std::uint32_t>(version.number(4));
}

RecordScan scanRecord(std::string_view bytes, JournalRecord& record, bool check) {
  // Inside this function the name hides the function `frame`.
  constexpr std::size_t frame = 13;  // length, type and sum
  if (bytes.size() < frame) return {RecordScan::more, frame};
  Reader lengthField(bytes.substr(0, 4));
  const std::uint64_t length = lengthField.number(4);
  // Refused before more bytes are asked for: a damaged length could otherwise make a caller gather
  // up to 4 GiB for one record.
  if (length > longestBodyOf(static_cast<unsigned char>(bytes[4])))
    return {RecordScan::bad, 0, true};
  // An undoChanging record for a name of 5 bytes has a body of 2 + 5 = 7 and a total of 20; its
  // checksum covers the first 12 bytes and fills the last 8.
  const auto total = static_cast<std::size_t>(frame + length);
  if (bytes.size() < total) return {RecordScan::more, total};
  if (check) {
    Reader sumField(bytes.substr(5 + length, 8));
    if (sumField.number(8) != fnv1a(bytes.substr(0, 5 + length))) return {RecordScan::bad, 0};
  }
  const auto type = static_cast<RecordType>(static_cast<unsigned char>(bytes[4]));
  // A record read into again keeps what its strings hold room for.
  record.name.clear();
  record.other.clear();
  record.bytes.clear();
  record.sums.clear();
  record.names.clear();
  record.numbers.clear();
  record.pieces.clear();
  record.existed = false;
  record.offset = 0;
  record.size = 0;
  record.hash = 0;
  // After a failure `record` may be filled in part and is not to be used.
  if (!decodeBody(type, bytes.substr(5, length), record)) return {RecordScan::bad, 0};
  return {RecordScan::whole, total};
}

// Reads the length field alone; neither type, bound nor checksum is looked at, so it suits bytes
// that scanRecord has passed before.
std::size_t framedLength(std::string_view bytes) {
  if (bytes.size() < 13) return 0;
  Reader lengthField(bytes.substr(0, 4));
  const std::uint64_t length = lengthField.number(4);
  return length <= bytes.size() - 13 ? static_cast<std::size_t>(13 + length) : 0;
}

bool startsAsRecord(std::string_view bytes) {
  // Too short for even an empty record, so it counts as cut short whatever its type byte says.
  if (bytes.size() < 13) return true;
  const auto type = static_cast<unsigned char>(bytes[4]);
  return type >= 1 && type <= static_cast<unsigned char>(lastRecordType);
}

std::string recordDamage(const JournalRecord& record) { return validity(record); }

ParsedJournal parseJournal(std::string_view bytes) {
  ParsedJournal journal;
  if (!readHeader(bytes, journal.date)) {
    journal.date.clear();
    return journal;
  }
  journal.headerValid = true;
  std::size_t at = journalHeaderSize;
  journal.validLength = at;
  while (at < bytes.size()) {
    JournalRecord record;
    const RecordScan scan = scanRecord(bytes.substr(at), record, true);
    if (scan.result == RecordScan::more) journal.cutShort = startsAsRecord(bytes.substr(at));
    // Without a whole record there is no trusted length to step over, so nothing after this point
    // is searched for records.
    if (scan.result != RecordScan::whole) break;
    // Only the first damage is kept. Reading goes on after it, so `validLength` and `records`
    // cover damaged but well-formed records too.
    if (journal.damage.empty()) journal.damage = validity(record);
    if (record.type == RecordType::pieces) {
      // Read as one range record a piece.
      std::size_t from = 0;
      for (const RecordPiece& piece : record.pieces) {
        // One pieces record becomes several entries, so an index into `records` is not a count of
        // the records on disk.
        journal.records.push_back({.type = RecordType::range,
                                   .name = record.name,
                                   .offset = piece.offset,
                                   .bytes = record.bytes.substr(from, piece.length)});
        from += piece.length;
      }
    } else {
      journal.records.push_back(std::move(record));
    }
    at += scan.length;
    journal.validLength = at;
  }
  journal.badTail = at < bytes.size();
  return journal;
}

std::size_t lastRunStart(const ParsedJournal& journal) {
  // `i` stays one above the index looked at, because an unsigned index could not go below 0 to end
  // the loop. With begin records at 0 and 2 the result is 2.
  for (std::size_t i = journal.records.size(); i > 0; --i)
    if (journal.records[i - 1].type == RecordType::begin) return i - 1;
  return journal.records.size();
}

}  // namespace grmaint
