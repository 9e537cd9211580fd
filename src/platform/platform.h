// The thin layer between the converter and the operating system: the process, files, paths,
// the console and keys, and the signals that end a process. One source per concern and platform
// (process-posix.cc, files-win32.cc, ...); no platform type appears here.
#ifndef QUELMOR_PLATFORM_PLATFORM_H_
#define QUELMOR_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelmor::platform {

// An open file. The value is the platform's own handle, kept as an integer so that no platform
// header leaks out of this layer.
struct File {
  std::intptr_t handle = -1;
};

// --- The process (process-posix.cc, process-win32.cc).

// The platform's own spelling of a request for help, besides -h and --help: "/?" on Windows,
// empty on POSIX (where "/?" is a path).
extern const std::string_view kHelpSlashOption;

// Called first thing in the process: makes a lost reader of standard output harmless (no
// signal), and makes sure a standard stream that the parent left closed cannot be taken over by
// one of our own files.
void PrepareProcess();

// The process's argument list, program name first, as the platform's start-up splits it; paths
// are UTF-8 on every platform. On POSIX it is argv as handed over.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Called by a run that converts many models one after the other in each thread: memory that a
// conversion frees stays with the process for the next one, instead of going back to the system
// to be taken (and zeroed by it) anew. Changes nothing but speed; glibc only (elsewhere the
// allocator's own rule stands).
void KeepFreedMemoryForReuse();

// The processors this process may run on: those of its affinity where the system tells them
// (a run under `taskset` or a job object's limit), all of the machine's otherwise; at least 1.
unsigned UsableProcessors();

// Asks the system to back `block` (aligned to `size`, a multiple of 2 MiB) with pages of that
// size where it can: one page fault for it instead of hundreds. Nothing on a system without.
void AdviseLargePages(void* block, std::size_t size);

// Ends the process with `status`.
[[noreturn]] void ExitProcess(int status);

// --- Files (files-posix.cc, files-win32.cc).

// The platform's own line end for new texts: "\n" on POSIX, "\r\n" on Windows.
extern const std::string_view kLineEnd;

// Opens an existing regular file for binary reading, positioned at its start. Fails for a
// directory, a missing file or any other error.
bool OpenModelFile(const std::string& path, File* file);

// True when `path` names the very file that `file` has open (same device and file id), also
// through links. False when `path` does not exist.
bool NamesSameFile(File file, const std::string& path);

// Creates a file for binary writing, or truncates an existing one.
bool CreateOutputFile(const std::string& path, File* file);

// Opens a file for binary writing without cutting it, creating it when it does not exist (also
// through a symbolic link whose target does not exist); `*created` tells whether this call
// created it.
bool OpenOutputFile(const std::string& path, File* file, bool* created);

// Cuts an open output to zero length; a device or a pipe is left as it is.
bool TruncateFile(File file);

// Closes a file that OpenOutputFile created under `path` and removes it again: the file itself,
// not the symbolic link it was created through.
void DiscardCreatedFile(File file, const std::string& path);

// Moves the read position to an absolute offset; false when the file cannot be positioned
// (a pipe, for instance).
bool SeekFile(File file, std::uint64_t offset);

// Reads up to `size` bytes. Returns the count read, 0 at the end of the file, -1 on an error.
std::int64_t ReadFile(File file, void* data, std::size_t size);

// Writes all `size` bytes; false when any of them could not be written.
bool WriteFile(File file, const void* data, std::size_t size);

// Closes the file; false when the close reports an error (unwritten data lost).
bool CloseFile(File file);

// Standard input, for reading with ReadFile (never to be closed).
File StandardInputFile();

// The text of a list of paths (--files-from) in UTF-8, the encoding of every path here. On
// POSIX, where a name is bytes, the text as it is. On Windows too when it is valid UTF-8;
// otherwise it is read in the console's code page (the ANSI code page without a console, or
// when the console's is UTF-8), in which cmd.exe writes redirected lines.
std::string ListTextAsUtf8(std::string text);

// Gives the file the permissions of the existing file at `path`, which it is to replace, so
// that the replacement keeps them; nothing when there is none. (Windows: nothing.)
void TakePermissionsOf(const std::string& path, File file);

// Creates a file that must not exist yet, for binary writing; `*existed` tells whether that was
// why it failed.
bool CreateNewFile(const std::string& path, File* file, bool* existed);

// Gives the closed file `from` the name `to` in one step, replacing a file of that name.
bool RenameFile(const std::string& from, const std::string& to);

// Removes a file (not a folder); false when it could not.
bool RemoveFile(const std::string& path);

// --- Paths and folders (paths-posix.cc, paths-win32.cc).

// Characters that end a directory part in a path: "/" on POSIX, "\\/:" on Windows.
extern const std::string_view kPathSeparators;

// True where the file system takes two names that differ only in case for one file (Windows).
extern const bool kPathsIgnoreCase;

// The paths that one MODEL or FOLDER argument of a batch run stands for; only batch mode calls
// this, a single run takes its argument as it is. On Windows, where the shell hands `*` and `?`
// over as typed, an argument whose last part holds them is expanded (windows_wildcards.h): the
// matching entries of its folder, hidden and system ones left out, sorted by name; the argument
// itself, unchanged, when nothing matches or the folder cannot be listed, so that it fails as a
// model that cannot be opened. On POSIX, where the shell has expanded them already, the
// argument itself.
std::vector<std::string> ExpandBatchArgument(const std::string& argument);

// True when something exists under `path` (a file, a directory, a link even to nothing).
bool PathExists(const std::string& path);

enum class PathKind : std::uint8_t { kMissing, kFile, kFolder, kOther };

// What a path names, with symbolic links followed; `isLink` tells whether the path itself is
// one, `readOnly` whether it is a file that this process may not write (by its permissions;
// Windows: by its read-only attribute). `device` and `fileId` together tell one file from
// another (as NamesSameFile compares).
struct PathInfo {
  PathKind kind = PathKind::kMissing;
  bool isLink = false;
  bool readOnly = false;
  std::uint64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t fileId = 0;
  // When it was last written, in seconds since 1970-01-01 UTC (the epoch of system_clock).
  std::int64_t modifiedSeconds = 0;
  // Why the path could not be looked up, or a link's target not reached, in the words of every
  // other cause (LastErrorText: "file name too long", "permission denied", "no such file or
  // directory" for a link to nothing); empty when it was, or when nothing is there.
  std::string problem;
};
PathInfo QueryPath(const std::string& path);

// The names in a folder, "." and ".." left out, in no particular order; false when it cannot
// be read.
bool ListFolder(const std::string& path, std::vector<std::string>* names);

// The path with its symbolic links followed to the name that a write through it reaches, also
// when that file does not exist yet: links in its folder too, which then comes absolute. (Windows:
// the path itself.)
std::string LinkedPath(const std::string& path);

// The path made absolute against the current directory; lexically only, links untouched.
std::string AbsolutePath(const std::string& path);

// Creates the folder and any missing parents; true when it exists as a folder afterwards.
bool MakeFolders(const std::string& path);

// --- The console and keys (console-posix.cc, console-win32.cc).

// True when standard output is a console or terminal (then it is written unbuffered).
bool StdoutIsConsole();

// Writes all `size` bytes to standard output; false when they could not all be written.
bool WriteStdout(const void* data, std::size_t size);

// True when standard error is a terminal or console.
bool StderrIsTerminal();

// Writes all `size` bytes to standard error.
bool WriteStderr(const void* data, std::size_t size);

// Waits for one key press on the console's own keyboard, not on standard input, with echo, line
// input and the interrupt key switched off for the wait, and restores the console's mode
// afterwards. Returns at once when the process has no console.
void WaitForKeyPress();

// --- The signals that end a process (signals-posix.cc, signals-win32.cc).

// From now on, a request to end the process (on POSIX every signal from outside whose default
// action ends it, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, the real-time ones
// and the others, but none that was ignored when the watch began; Ctrl+C, Ctrl+Break, a closed
// console window, a log-off and a shut-down on Windows) calls `on_end(context)` on a thread of
// its own, where locks may be taken, and then ends the process as that request ends it
// (POSIX: the signal's own default action; Windows: the status of an interrupted program).
// StopWatchingEndRequests undoes this.
void WatchEndRequests(void (*on_end)(void* context), void* context);
void StopWatchingEndRequests();

}  // namespace quelmor::platform

#endif  // QUELMOR_PLATFORM_PLATFORM_H_
