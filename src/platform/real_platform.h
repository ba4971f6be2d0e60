// The platform of the shipped program: local time, a real generator, the
// process's standard output, and the files of one directory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ownership.h"
#include "platform/platform.h"

namespace grmaint {

// `directory` is where the game's files live; the shipped program passes ".".
// It is opened once, at the first use, and every name after is taken
// relative to that descriptor.
std::unique_ptr<Platform> makeRealPlatform(const std::string& directory);

// The game directory a program is told to work in (grmaint -C DIR): opened
// once, made the process's current directory through that descriptor, so
// that what names the current directory (messages, the preview's look at the
// entries) names the same one, and the platform over the same descriptor,
// which it then treats exactly as makeRealPlatform(".") treats its own.
// Throws the RunFailure that names `directory` when it cannot be opened or
// entered.
std::unique_ptr<Platform> enterGameDirectory(const std::string& directory);

// Readies the process for the real platform, once at start and harmless to
// repeat: SIGPIPE and SIGXFSZ are ignored (a closed pipe or a file-size limit
// becomes an error that the program handles), and a closed standard stream
// is held open on the null device so that no file the program opens takes
// its place. Returns whether standard output was closed.
bool prepareProcess();

// Writes `text` on standard output and flushes it, for what a program shows
// as its whole answer (a help text, a report), whose loss must not pass for
// success. Returns the reason when not all of it got out, "" when it did;
// `outputClosed` is what prepareProcess returned.
std::string writeStandardOutput(std::string_view text, bool outputClosed);

// Makes SIGINT, SIGTERM and SIGHUP stop the file operations that follow with
// a failure instead of ending the process at once, so that the caller can
// clean up; interruptSignal() then tells the signal, and endByInterrupt ends
// the process as that signal would have.
void installInterruptCleanup();
int interruptSignal();
[[noreturn]] void endByInterrupt(int signal);

// The current directory's full path as messages name it, "." when the system
// cannot tell it.
std::string currentDirectoryName();

// Whether the system keeps owners and permission bits that tell who may do
// what (POSIX); where it does not, the functions below give nothing.
bool hasOwnersAndModes();

// The process's effective user with its groups.
UserIdentity effectiveUser();

// The user of that name, or of that id, with the groups the user database
// gives it; nothing when there is no such user.
std::optional<UserIdentity> userNamed(const std::string& name);
std::optional<UserIdentity> userWithId(std::uint32_t uid);

// The entry `name` of `directory` ("." for the directory itself); nothing
// when it is not there or cannot be looked at.
std::optional<EntryStatus> entryStatus(const std::string& directory, const std::string& name);

// The identity of the directory that `path` names, its links followed;
// nothing when it is not there or cannot be looked at.
std::optional<FileIdentity> directoryIdentity(const std::string& path);

// Whether `directory` lies on a file system mounted read-only.
bool onReadOnlyMount(const std::string& directory);

// The bytes that a process working as `uid` may still write on the file
// system of `directory`: on POSIX the blocks free to others than root
// (statvfs f_bavail), or all free blocks (f_bfree) for root, who may use the
// blocks kept for it; on Windows what the caller may use, its quota
// included. Nothing when the system cannot tell.
std::optional<std::uint64_t> freeBytesFor(const std::string& directory, std::uint32_t uid);

}  // namespace grmaint
