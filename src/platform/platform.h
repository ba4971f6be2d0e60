// The platform seam: every clock read, random draw, console write and file
// operation of a run goes through one Platform. The shipped program uses the
// real one; tests substitute a platform with a fixed clock, a scripted random
// sequence, a captured console and injected file failures.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace grmaint {

struct DateTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

enum class EntryType { regularFile, symbolicLink, directory, other };

struct DirectoryEntry {
  std::string name;
  EntryType type = EntryType::other;
};

// A stretch of an open file that the system holds as data: bytes from
// `start` up to `end`. The bytes between the offset a search began at and
// `start` lie in a hole of a sparse file: NUL bytes that take no room and
// need not be read. A stretch of data may hold NUL bytes too.
struct DataRegion {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // start <= end
};

// An open file. Every failing operation throws RunFailure with the code of
// its cause. The destructor closes quietly; close() closes and reports.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File() = default;

  // The file's length in bytes.
  virtual std::uint64_t size() = 0;
  // Reads up to `count` bytes at `offset`; returns how many were read, fewer
  // only at the end of the file.
  virtual std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) = 0;
  // Writes all of `data` at `offset` (at the end for a file opened to append).
  virtual void writeAt(std::uint64_t offset, std::string_view data) = 0;
  // Cuts the file to `length` bytes (or extends it with NUL bytes).
  virtual void truncate(std::uint64_t length) = 0;
  // Makes what has been written durable.
  virtual void flush() = 0;
  // Starts writing the bytes written to [offset, offset + length) toward the
  // disk without waiting for them, so that the flush() that follows finds
  // less left to do; bytes past the end are no error. A hint that makes
  // nothing durable and never fails: where the system cannot start it (no
  // such call, a file system that refuses it) or the device fails, nothing
  // is done, and flush() reports what did not reach the disk. By default
  // nothing is done.
  virtual void startWriteBack(std::uint64_t /*offset*/, std::uint64_t /*length*/) {}
  virtual void close() = 0;

  // Copies up to `count` bytes of `source` from `offset` on to the same
  // offsets of this file within the system, without passing them through the
  // program, leaving the holes of `source` as holes. Returns how many bytes
  // from `offset` on are done; where that is fewer than `count` the caller
  // reads and writes the rest itself, which also reports any failure. By
  // default nothing is done: a file that sees every read and write itself
  // (a wrapper, a platform without such a copy) keeps it that way.
  virtual std::uint64_t copyFrom(File& /*source*/, std::uint64_t /*offset*/,
                                 std::uint64_t /*count*/) {
    return 0;
  }
  // The system's descriptor that `copyFrom` may read, or -1 when the file
  // lends none.
  virtual int descriptor() const { return -1; }

  // The first stretch of data at or after `offset`: where it starts (the
  // file's length or more when only holes follow) and where the next hole
  // starts. Never fails: where the system cannot tell, everything from
  // `offset` on counts as data, which is always true of what a read gives.
  virtual DataRegion dataFrom(std::uint64_t offset) {
    return {offset, std::numeric_limits<std::uint64_t>::max()};
  }
};

// Held while a run works on the game directory; released when destroyed.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  virtual ~DirectoryLock() = default;

  // Whether the lock's names still lead to the files it holds: false once
  // another file was renamed over one of them while it was held, when
  // another run may have taken the game meanwhile, or a report read a game
  // that a run changed. A lock of no file (a named mutex) is always held.
  virtual bool stillHeld() { return true; }
};

// How a lock is asked for. A maintenance run takes the lock exclusively and
// creates the lock file when it is missing; a report takes it shared, beside
// other reports, and only uses a lock file that is there and that it may
// write, so that it never creates anything in the game directory.
enum class LockUse { run, report };

// The files in the game directory whose locks the POSIX platform takes (the
// Windows one takes a named mutex and makes no file): the writers' lock,
// which every writer of the game takes exclusively first and which only the
// game's writers may open, and the readers' lock, which reports take shared
// and which only the holder of the writers' lock replaces.
inline constexpr std::string_view writersLockFileName = "GRMAINT.WLK";
inline constexpr std::string_view gameLockFileName = "GRMAINT.LCK";

// A writer found holding the writers' lock, with its process id where the
// system shows it.
struct LockHolder {
  std::optional<std::uint32_t> processId;
};

struct LockRequest {
  LockUse use = LockUse::run;
  // How long to wait while another process holds the lock.
  std::chrono::milliseconds limit{0};
  // Called once, when the lock is not free at the first try.
  std::function<void()> waiting;
};

// Who owns a file and what its permission bits let others do with it.
struct FileAccess {
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uint32_t mode = 0;  // the permission bits, 07777
  bool operator==(const FileAccess&) const = default;
};

enum class OpenMode {
  readOnly,   // must exist and be a regular file
  readWrite,  // record file: created empty when missing, never truncated
  append,     // created when missing; writes go to the end
};

class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  // Local date and time, read anew at every call.
  virtual DateTime now() = 0;
  // A monotonic clock, for how long a run takes: the time since a start of
  // the system's choosing, which never goes back when the date is set.
  virtual std::chrono::milliseconds monotonicTime() = 0;
  // Seeds the run's generator once at start-up.
  virtual void seedRandom() = 0;
  // A fraction from 0 up to but not including 1.
  virtual double randomFraction() = 0;

  virtual void clearScreen() = 0;
  // Writes `text` to the console at once, with one write where the console
  // takes it whole; a '\n' in it ends a line as endLine() does.
  virtual void print(std::string_view text) = 0;
  virtual void endLine() = 0;
  // Writes to the operator's channel for diagnostics (standard error), which
  // cron and systemd pass on. Best effort, like the console: never fails.
  virtual void printError(std::string_view text) = 0;

  // Names are plain file names in the game directory.
  virtual std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) = 0;
  // Names are never followed through a symbolic link (or, on Windows, a
  // reparse point): such an entry in the place of a file fails with notAFile.
  // Creates `tempName` afresh for writing. When `targetName` is a regular
  // file, the new one gets its read and write bits (never setuid, setgid,
  // sticky or execute) and, where the process may set them, its owner and
  // group; whatever stands under `targetName` otherwise is never consulted.
  virtual std::unique_ptr<File> openReplacement(const std::string& tempName,
                                                const std::string& targetName) = 0;
  // Renames `from` over `to`, replacing it atomically, and makes the rename
  // durable with the directory.
  virtual void renameFile(const std::string& from, const std::string& to) = 0;
  // The same rename, whose directory sync is left to the next renameFile in
  // the same directory: that one makes both durable. For a replacement that
  // another follows at once, before anything relies on the first being on
  // the disk. By default (a platform without it, a wrapper) it is renameFile.
  virtual void renameFileUnsynced(const std::string& from, const std::string& to) {
    renameFile(from, to);
  }
  // Removes a file, or a symbolic link itself (never its target). The
  // removal reaches the disk with the next sync of the directory.
  virtual void removeFile(const std::string& name) = 0;
  // Makes the directory's entries durable: the removals and the unsynced
  // renames before it. Where the system keeps each of them durable on its
  // own, or gives no way to sync a directory, nothing is done.
  virtual void syncDirectory() {}
  virtual std::vector<DirectoryEntry> listDirectory() = 0;
  // Makes what has been written to the regular file `name` durable; a file
  // that is no longer there is no failure.
  virtual void syncFile(const std::string& name) = 0;

  // Told before a caller writes `name` over and over (one record a pass, many
  // passes): a platform that keeps what the writes destroy may keep the file
  // whole at its first change instead of range by range. A hint that changes
  // nothing the caller sees; by default nothing is done.
  virtual void expectRewrites(const std::string& /*name*/) {}
  // Told while a caller reads what is no part of a run's work (the count of
  // the players once the run has ended): a platform that judges a run by
  // what it does may leave those reads out of the judgement. A hint that
  // changes nothing the caller sees; by default nothing is done.
  virtual void setCountingAside(bool /*aside*/) {}

  // The owner, group and permission bits of the regular file `name`, never
  // through a link; nothing where the system keeps none (Windows) or there
  // is no such file. By default nothing.
  virtual std::optional<FileAccess> fileAccess(const std::string& /*name*/) { return std::nullopt; }
  // Gives the regular file `name` the owner and group of `access` and its
  // read and write bits (never setuid, setgid, sticky or execute). Throws
  // RunFailure naming the file when either cannot be set. Where the system
  // keeps no owners and bits, and by default, nothing is done.
  virtual void setFileAccess(const std::string& /*name*/, const FileAccess& /*access*/) {}

  // Whether the file system matches names without regard to case, as on Windows.
  virtual bool namesIgnoreCase() const = 0;
  // What tells this start of the machine from every other one (Linux's boot
  // id), so that data left unsynced by a process can be told from data a
  // power cut may have lost; "" where the system tells none.
  virtual std::string bootId() { return ""; }
  // The wall clock's reading at this start of the machine, in seconds since
  // 1970 (UTC): the clock now less the time the machine has been up, its
  // sleep included. It stays put while the machine runs unless the wall
  // clock is set; nothing where the system tells no such time.
  virtual std::optional<std::uint64_t> bootClock() { return std::nullopt; }
  // The names that the system's user and group databases give the user
  // `uid` and the group `gid`, for messages about who owns a file; nothing
  // where there is none (a number without an entry, a system without such
  // names), and messages show the number.
  virtual std::optional<std::string> userName(std::uint32_t uid) {
    static_cast<void>(uid);
    return std::nullopt;
  }
  virtual std::optional<std::string> groupName(std::uint32_t gid) {
    static_cast<void>(gid);
    return std::nullopt;
  }

  // Judges the files opened from here on by the rule on files with other
  // links (hard links) of the user `uid`, who holds `groups`, instead of the
  // process's own, for a process that reads a directory for a run that works
  // there as that user: root refuses such a file, a run as another user
  // takes it. Read for another user, such a file is taken only when its bits
  // let that user read it, so that no link brings in what that user could
  // not read. By default, and where the system has no such rule, nothing
  // changes.
  virtual void judgeLinksAs(std::uint32_t uid, const std::vector<std::uint32_t>& groups) {
    static_cast<void>(uid);
    static_cast<void>(groups);
  }

  // Takes the game's lock (exclusive for a run, shared for a report; see
  // LockUse), waiting at most `request.limit` while another process holds it
  // in a way that excludes this one, and throws RunFailure(lockHeld) after
  // that. Only a user who may write the game directory can hold the lock, so
  // a user who may only read it can never delay a run. For LockUse::report
  // the result is empty when there is no lock file or the file system is
  // read-only, and a lock file that may not be opened fails with
  // permissionDenied naming it. On Windows, whose lock is a named mutex, a
  // report holds it as a run does, for the report's short while.
  virtual std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) = 0;

  // The writer that holds the writers' lock now, so that a run started now
  // would wait for it; nothing when none does or the system cannot tell (a
  // user who may not open the lock, where the system hides who holds what).
  // Takes no lock that a run could wait on. By default nothing.
  virtual std::optional<LockHolder> writerHoldingGame() { return std::nullopt; }
};

}  // namespace grmaint
