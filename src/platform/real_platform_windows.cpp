/*
 * Gives the Platform interface its Windows form: files in one directory, the console, clocks,
 * random numbers and a directory lock, with process-wide functions for interrupts, identity and
 * free space beside it. A platform joins names to its directory, and its files are opened through
 * one private routine that accepts only plain disk files and returns a File owning the handle.
 * Failed operations become RunFailure exceptions with a portable code, while several queries
 * answer with an empty or fallback value instead. A console event is merely recorded in one shared
 * variable; file reads and writes look at it before each chunk and throw, and interruptSignal
 * reports it.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "platform/ascii_case.h"
#include "platform/random_source.h"
#include "platform/real_platform.h"
#include "platform/standard_output.h"

namespace grmaint {
namespace {

// The console event that interrupted a report, or 0. The handler runs on a
// thread of its own and can reach nothing but a value like this one.
volatile LONG interruptedBy = 0;

// Returning TRUE marks the event as handled, so Ctrl+C does not end the process at once and the
// running code can unwind.
BOOL WINAPI noteInterrupt(DWORD event) {
  // One is added because CTRL_C_EVENT is 0 and would look like no interrupt: Ctrl+C is stored as
  // 1, Ctrl+Break as 2.
  InterlockedExchange(&interruptedBy, static_cast<LONG>(event) + 1);
  return TRUE;
}

// Turns the recorded event into an exception on the working thread. Nothing resets the variable,
// so after an interrupt each further chunk read or written fails as well.
void checkInterrupted() {
  if (interruptedBy != 0) throw RunFailure(FailureCode::ioError, "interrupted");
}

// Folds system errors into the portable codes. A file that another process has locked or opened
// without sharing counts as permissionDenied, and a code not listed becomes ioError.
FailureCode codeForError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FailureCode::notFound;
    case ERROR_DIRECTORY:
    case ERROR_BAD_FILE_TYPE:
      return FailureCode::notAFile;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FailureCode::permissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FailureCode::diskFull;
    default:
      return FailureCode::ioError;
  }
}

// The system's own text for an error code, without its line end.
std::string systemText(DWORD error) {
  char text[512];
  // The text may contain placeholders such as %1. No arguments are supplied for them, so they must
  // be left unexpanded.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, sizeof text, nullptr);
  // Trims from the end, full stop included, so that the text can be set inside a longer message:
  // "Access is denied." and its line end become "Access is denied".
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  // Reached when the system has no text for the code, or when nothing was left after trimming.
  if (length == 0) return "system error " + std::to_string(error);
  return std::string(text, length);
}

// Throws the failure that the system reported as `error` for `operation` on
// `file` (none when it is ""): the message reads "operation file: system
// error N", or begins with `shown` where the operation is told in words of
// its own.
[[noreturn]] void failWithError(const std::string& operation, const std::string& file, DWORD error,
                                const std::string& shown = "") {
  const std::string told = !shown.empty() ? shown
                           : file.empty() ? operation
                                          : operation + " " + file;
  // The message carries just the error number; the system's wording travels separately as the last
  // argument.
  throw RunFailure(codeForError(error), told + ": system error " + std::to_string(error), operation,
                   file, systemText(error));
}

// Splits a 64-bit file position into the two halves Windows expects: 0x100000005 gives Offset 5
// and OffsetHigh 1. With such a position each transfer names its own place and does not depend on
// the file pointer.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

// An open file that owns its handle. Transfers are positional and loop until done, and failures
// are reported under the name the file was opened with.
class WindowsFile final : public File {
 public:
  WindowsFile(HANDLE handle, std::string name, bool append)
      : handle_(handle), name_(std::move(name)), append_(append) {}
  // Closes a handle that close() has not already taken. A failure here goes unreported, so a
  // caller who must know about it calls close() first.
  ~WindowsFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  std::uint64_t size() override {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(handle_, &length)) failWithError("size", name_, GetLastError());
    return static_cast<std::uint64_t>(length.QuadPart);
  }

  // Returns fewer bytes than asked only when the file ends first. For a 100-byte file, 64 bytes
  // asked at offset 80 give 20: the first pass reads 20, the next meets the end and leaves the
  // loop.
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      checkInterrupted();
      OVERLAPPED overlapped = at(offset + done);
      // ReadFile counts in 32 bits, so a request is cut into pieces of at most 1 GiB; 3 GiB takes
      // at least three passes, with an interrupt check before each.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(handle_, buffer + done, chunk, &got, &overlapped)) {
        const DWORD error = GetLastError();
        // A positional read that starts at or past the end fails with this error instead of
        // succeeding with zero bytes, so it is an ordinary end and not a failure.
        if (error == ERROR_HANDLE_EOF) break;
        failWithError("read", name_, error);
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  // Returns only when all the data has been taken, and throws otherwise. An interrupt or error
  // between chunks leaves the earlier chunks in the file.
  void writeAt(std::uint64_t offset, std::string_view data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      checkInterrupted();
      OVERLAPPED overlapped = at(offset + done);
      // An offset with all bits set in both halves tells WriteFile to write at the current end of
      // the file, so in append mode the caller's offset has no effect.
      if (append_) overlapped.Offset = overlapped.OffsetHigh = 0xffffffffu;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
      DWORD put = 0;
      if (!WriteFile(handle_, data.data() + done, chunk, &put, &overlapped)) {
        failWithError("write", name_, GetLastError());
      }
      // A write that takes nothing would take nothing again.
      if (put == 0) failWithError("write", name_, ERROR_WRITE_FAULT);
      done += put;
    }
  }

  // Sets the end of the file directly, without moving the file pointer. A length beyond the
  // present end makes the file longer.
  void truncate(std::uint64_t length) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end)) {
      failWithError("truncate", name_, GetLastError());
    }
  }

  void flush() override {
    if (!FlushFileBuffers(handle_)) failWithError("flush", name_, GetLastError());
  }

  // The first allocated range at or after `offset`; a file that is not
  // sparse is one range. Where the system cannot tell, everything is data.
  DataRegion dataFrom(std::uint64_t offset) override {
    // The fallback is a region without a known end, so a caller treats the rest of the file as
    // data and skips nothing.
    const DataRegion everything{offset, std::numeric_limits<std::uint64_t>::max()};
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(handle_, &length)) return everything;
    const auto end = static_cast<std::uint64_t>(length.QuadPart);
    // An empty region, start equal to end, says that no data follows. The test also keeps end -
    // offset below from wrapping round.
    if (offset >= end) return {offset, offset};
    FILE_ALLOCATED_RANGE_BUFFER asked{};
    asked.FileOffset.QuadPart = static_cast<LONGLONG>(offset);
    asked.Length.QuadPart = static_cast<LONGLONG>(end - offset);
    FILE_ALLOCATED_RANGE_BUFFER found{};
    DWORD bytes = 0;
    // One range is asked for: ERROR_MORE_DATA says that others follow it.
    if (!DeviceIoControl(handle_, FSCTL_QUERY_ALLOCATED_RANGES, &asked, sizeof asked, &found,
                         sizeof found, &bytes, nullptr) &&
        GetLastError() != ERROR_MORE_DATA) {
      return everything;
    }
    if (bytes < sizeof found) return {end, end};  // nothing but holes
    const auto start = static_cast<std::uint64_t>(found.FileOffset.QuadPart);
    // The range is clipped so that it never starts before the question: asked at 10, with a range
    // found at 0 of length 65536, the answer is 10 to 65536.
    return {std::max(start, offset), start + static_cast<std::uint64_t>(found.Length.QuadPart)};
  }

  void close() override {
    // The member is cleared before the handle is closed, so neither a second call nor the
    // destructor closes it again, even when this close fails and throws.
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle)) {
      failWithError("close", name_, GetLastError());
    }
  }

 private:
  HANDLE handle_;
  std::string name_;
  bool append_;
};

// Holds a mutex that the creating thread has already acquired. Windows ties ownership to that
// thread, so the object must be destroyed on it for the release to work.
class WindowsDirectoryLock final : public DirectoryLock {
 public:
  explicit WindowsDirectoryLock(HANDLE mutex) : handle_(mutex) {}
  ~WindowsDirectoryLock() override {
    ReleaseMutex(handle_);
    CloseHandle(handle_);
  }

 private:
  HANDLE handle_;
};

// Serves one directory, given at construction. Names passed to its file methods are taken relative
// to it.
class WindowsPlatform final : public Platform {
 public:
  explicit WindowsPlatform(std::string directory) : directory_(std::move(directory)) {}

  DateTime now() override {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return DateTime{local.wYear, local.wMonth,  local.wDay,
                    local.wHour, local.wMinute, local.wSecond};
  }

  std::chrono::milliseconds monotonicTime() override {
    // Milliseconds since the system started, which changes to the wall clock do not affect; use it
    // for durations and now() for dates.
    return std::chrono::milliseconds(static_cast<std::int64_t>(GetTickCount64()));
  }

  void seedRandom() override {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    // The process id fills the upper half, so two processes that read the same counter value still
    // start from different seeds.
    std::uint64_t seed = static_cast<std::uint64_t>(counter.QuadPart) ^
                         (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32);
    try {
      std::random_device device;
      // Two 32-bit draws fill the 64 bits. If either throws, the assignment does not happen and
      // the seed keeps its earlier value.
      seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
      // No entropy source: the counter and process id have to do.
    }
    random_.seed(seed);
  }
  double randomFraction() override { return random_.fraction(); }

  void clearScreen() override {
    // Only a console is cleared: redirected output is left as it is.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) return;
    // The whole buffer is cleared, scrollback included, not just the visible window: 120 columns
    // by 3000 rows makes 360000 cells.
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterA(out, ' ', cells, COORD{0, 0}, &written);
    // Colours are stored apart from characters, so both are filled. Neither fill moves the cursor,
    // which is why it is set afterwards.
    FillConsoleOutputAttribute(out, info.wAttributes, cells, COORD{0, 0}, &written);
    SetConsoleCursorPosition(out, COORD{0, 0});
  }
  void print(std::string_view text) override { writeBestEffort(stdout, text); }
  void endLine() override { print("\n"); }
  void printError(std::string_view text) override { writeBestEffort(stderr, text); }

  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode) override {
    // Plain reading needs an existing file, and a missing one fails with notFound. The other two
    // modes create the file when it is absent.
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    if (mode == OpenMode::readWrite) {
      access = GENERIC_READ | GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
    } else if (mode == OpenMode::append) {
      // Append access alone gives no right to overwrite existing bytes, nor to read them.
      access = FILE_APPEND_DATA;
      disposition = OPEN_ALWAYS;
    }
    return open(name, access, disposition, mode == OpenMode::append);
  }

  std::unique_ptr<File> openReplacement(const std::string& tempName, const std::string&) override {
    // The new file takes the directory's access rights, as a file copied there
    // would. Whatever stands under the temporary name is removed, not followed.
    const std::string full = path(tempName);
    if (!DeleteFileA(full.c_str())) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) failWithError("delete", tempName, error);
    }
    // CREATE_NEW fails if the name has come into being again since the deletion, so the file
    // handed back is one made by this call.
    return open(tempName, GENERIC_WRITE, CREATE_NEW, false);
  }

  void renameFile(const std::string& from, const std::string& to) override {
    // An existing target is replaced. Copying is not allowed for, so a move to another volume
    // fails, and write-through holds the call back until the move has reached the disk.
    if (!MoveFileExA(path(from).c_str(), path(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      failWithError("rename", to, GetLastError(), "rename " + from + " to " + to);
    }
  }

  void removeFile(const std::string& name) override {
    const std::string full = path(name);
    if (DeleteFileA(full.c_str())) return;
    // Saved at once because the attribute query below can overwrite it; the failure reported is
    // that of the deletion.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(full.c_str());
    // A symbolic link to a directory is removed as a directory entry, never its target.
    const DWORD linkToDirectory = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & linkToDirectory) == linkToDirectory && RemoveDirectoryA(full.c_str())) {
      return;
    }
    failWithError("delete", name, error);
  }

  std::vector<DirectoryEntry> listDirectory() override {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(path("*").c_str(), &found);
    std::vector<DirectoryEntry> entries;
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // No match at all means an empty list, not a failure.
      if (error == ERROR_FILE_NOT_FOUND) return entries;
      failWithError("list", directory_, error);
    }
    do {
      const std::string name = found.cFileName;
      // In this loop continue jumps to the condition, so the search still moves on to the next
      // entry.
      if (name == "." || name == "..") continue;
      EntryType type = EntryType::regularFile;
      // dwReserved0 holds the reparse tag only when the attribute bit is set, so both are tested.
      // Links come before directories because a link to a directory carries the directory bit too.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
          found.dwReserved0 == IO_REPARSE_TAG_SYMLINK) {
        type = EntryType::symbolicLink;
      } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        type = EntryType::directory;
      } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        type = EntryType::other;
      }
      entries.push_back({name, type});
    } while (FindNextFileA(search, &found));
    // The loop ends on failure as well as at the end of the list, and only the error code tells
    // them apart. It is read before FindClose can change it.
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) failWithError("list", directory_, error);
    return entries;
  }

  void syncFile(const std::string& name) override {
    // FlushFileBuffers needs a handle with write access, although nothing is written here.
    const HANDLE handle = CreateFileA(
        path(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // A file that is no longer there has nothing to sync, so this counts as success.
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
      failWithError("sync", name, error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool plain = GetFileInformationByHandle(handle, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    // An entry that is a reparse point, or that cannot be examined, is skipped and counts as
    // synced. The error below matters only when the flush itself failed.
    const bool synced = !plain || FlushFileBuffers(handle);
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!synced) failWithError("sync", name, error);
  }

  bool namesIgnoreCase() const override { return true; }

  std::unique_ptr<DirectoryLock> lockGameDirectory(const LockRequest& request) override {
    // A process holds its current directory open, so the directory itself
    // cannot be opened exclusively; a named mutex for its full path, which
    // leaves nothing in the directory, serves instead.
    char full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(directory_.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) failWithError("lock", directory_, GetLastError());
    std::string name = "Global\\grmaint-";
    // After the namespace prefix a mutex name may not contain a backslash, and letter case must
    // not make two locks of one directory. C:\Games\One becomes Global\grmaint-C:/GAMES/ONE.
    for (DWORD i = 0; i < length; ++i) {
      const char c = full[i];
      name.push_back(c == '\\' ? '/' : asciiUpper(c));
    }
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
      name.replace(0, 6, "Local");  // no right to the global namespace
      mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    }
    if (mutex == nullptr) failWithError("lock", directory_, GetLastError());
    // The first try does not wait, so the waiting callback is called only when another holder is
    // really in the way. It may be empty.
    DWORD waited = WaitForSingleObject(mutex, 0);
    if (waited == WAIT_TIMEOUT) {
      if (request.waiting) request.waiting();
      const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(request.limit);
      waited = WaitForSingleObject(mutex, static_cast<DWORD>(limit.count()));
    }
    if (waited == WAIT_TIMEOUT) {
      CloseHandle(mutex);
      throw RunFailure(FailureCode::lockHeld, "another run holds the game in " + directory_, "lock",
                       directory_, "another run holds the lock");
    }
    // WAIT_ABANDONED: the last holder ended without releasing; the lock is ours.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      // Read before CloseHandle, which may replace it.
      const DWORD error = GetLastError();
      CloseHandle(mutex);
      failWithError("lock", directory_, error);
    }
    return std::make_unique<WindowsDirectoryLock>(mutex);
  }

 private:
  std::string path(const std::string& name) const { return directory_ + "\\" + name; }

  std::unique_ptr<File> open(const std::string& name, DWORD access, DWORD disposition,
                             bool append) {
    const std::string full = path(name);
    // Asked before opening because opening a directory this way fails with access denied, which
    // would be reported as permissionDenied instead of notAFile. A missing file passes, since the
    // open below may create it.
    const DWORD attributes = GetFileAttributesA(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      throw RunFailure(FailureCode::notAFile, name + " is not a file", "open", name,
                       "not a regular file");
    }
    // The reparse point itself is opened, never what it leads to, so that a
    // link planted between the test above and the open is still refused.
    const HANDLE handle = CreateFileA(
        full.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) failWithError("open", name, GetLastError());
    // The handle gets its owner before the checks that follow, so a throw there closes it.
    auto file = std::make_unique<WindowsFile>(handle, name, append);
    BY_HANDLE_FILE_INFORMATION info{};
    // The opened handle itself is examined, which cannot be outdated as the test by name can. The
    // type check also turns away consoles, pipes and other devices.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      throw RunFailure(FailureCode::notAFile, name + " is not a file", "open", name,
                       "not a regular file");
    }
    return file;
  }

  std::string directory_;
  RandomSource random_;
};

}  // namespace

std::unique_ptr<Platform> makeRealPlatform(const std::string& directory) {
  return std::make_unique<WindowsPlatform>(directory);
}

// A process holds its current directory open: entering DIR opens it once,
// and the platform's names are taken from there as they are from ".".
std::unique_ptr<Platform> enterGameDirectory(const std::string& directory) {
  // This changes the directory of the whole process, so relative paths used elsewhere are resolved
  // from the new place too.
  if (!SetCurrentDirectoryA(directory.c_str())) failWithError("open", directory, GetLastError());
  return std::make_unique<WindowsPlatform>(".");
}

// True when the process has no standard output handle: null means none was attached, the other
// value that the query failed.
bool prepareProcess() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return out == nullptr || out == INVALID_HANDLE_VALUE;
}

// Until this has run, Ctrl+C ends the process in the default way and nothing is recorded.
void installInterruptCleanup() { SetConsoleCtrlHandler(noteInterrupt, TRUE); }

// Any recorded event is reported as 2, the number of SIGINT, whichever console event it was.
int interruptSignal() { return interruptedBy == 0 ? 0 : 2; }

// Signal 2 gives exit status 130, as shells report it. _Exit runs no destructors and no atexit
// handlers, so cleanup has to be finished before this call.
void endByInterrupt(int signal) { std::_Exit(128 + signal); }

std::string currentDirectoryName() {
  char path[MAX_PATH * 4];
  const DWORD length = GetCurrentDirectoryA(sizeof path, path);
  // When the buffer is too small the call returns the size it needs, so a length at or above the
  // buffer size means the text was not filled in.
  if (length == 0 || length >= sizeof path) return ".";
  return std::string(path, length);
}

// Windows keeps access control lists, not owners and permission bits: the
// check foresees no permission failure there.
bool hasOwnersAndModes() { return false; }
UserIdentity effectiveUser() { return {}; }
std::optional<UserIdentity> userNamed(const std::string&) { return std::nullopt; }
std::optional<UserIdentity> userWithId(std::uint32_t) { return std::nullopt; }
std::optional<EntryStatus> entryStatus(const std::string&, const std::string&) {
  return std::nullopt;
}
// Two paths lead to the same directory when volume serial number and file index both agree. A path
// that cannot be opened, or that is not a directory, has no identity.
std::optional<FileIdentity> directoryIdentity(const std::string& path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened at all. Links are followed
  // here, unlike in the platform's own open, so a link yields its target's identity.
  const HANDLE handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0 &&
                     (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  // The index comes in two 32-bit halves: high 1 and low 2 make 4294967298.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
bool onReadOnlyMount(const std::string&) { return false; }

std::optional<std::uint64_t> freeBytesFor(const std::string& directory, std::uint32_t) {
  ULARGE_INTEGER available{};
  // The first figure is what the calling user may still use, so a disk quota can make it smaller
  // than the free space of the volume.
  if (!GetDiskFreeSpaceExA(directory.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

}  // namespace grmaint
