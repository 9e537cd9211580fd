// Windows side of the platform layer: Win32 handles and the console API, wide-character paths.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "platform/wide_text.h"
#include "platform/windows_command_line.h"
#include "platform/windows_wildcards.h"

// The runtime's start-up would otherwise be allowed to expand wildcards in argv; the arguments
// are taken from the command line itself anyway, and nothing may be globbed even in argv.
extern "C" {
int _dowildcard = 0;
}

namespace quelmor::platform {

const std::string_view kPathSeparators = "\\/:";
const std::string_view kHelpSlashOption = "/?";
const std::string_view kLineEnd = "\r\n";
const bool kPathsIgnoreCase = true;

namespace {

HANDLE Handle(File file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

File FromHandle(HANDLE handle) {
  return File{reinterpret_cast<std::intptr_t>(handle)};
}

std::wstring WidePath(const std::string& path) {
  const std::u16string wide = WideFromUtf8(path);
  return std::wstring(wide.begin(), wide.end());
}

// A handle to any existing file or directory, for its identity only.
HANDLE OpenForIdentity(const std::string& path) {
  return CreateFileW(WidePath(path).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool WriteAll(HANDLE handle, const void* data, std::size_t size) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > std::numeric_limits<DWORD>::max() / 2
                            ? std::numeric_limits<DWORD>::max() / 2
                            : static_cast<DWORD>(size);
    DWORD put = 0;
    if (!::WriteFile(handle, bytes, chunk, &put, nullptr) || put == 0) return false;
    bytes += put;
    size -= put;
  }
  return true;
}

// Keys that alone change the meaning of another key, or a lock state, and so do not end the wait.
bool IsModifierOrLock(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

bool EndsWait(const INPUT_RECORD& event) {
  if (event.EventType != KEY_EVENT) return false;
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  if (!key.bKeyDown) return false;
  return key.uChar.UnicodeChar != 0 || !IsModifierOrLock(key.wVirtualKeyCode);
}

}  // namespace

void PrepareProcess() {
  // A missing disk or an unreadable medium must fail the open, not raise a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> CommandLineArguments(int, char**) {
  // argv as the runtime built it is in the ANSI code page (a path outside it is lost) and may
  // have been globbed; the command line itself is the process's own UTF-16 text.
  const wchar_t* line = GetCommandLineW();
  std::u16string text;
  for (; line != nullptr && *line != L'\0'; ++line) text.push_back(static_cast<char16_t>(*line));
  std::vector<std::string> arguments;
  for (const std::u16string& argument : SplitWindowsCommandLine(text)) {
    arguments.push_back(Utf8FromWide(argument));
  }
  return arguments;
}

std::vector<std::string> ExpandBatchArgument(const std::string& argument) {
  const std::optional<WildcardArgument> wildcard = FindWildcard(argument);
  if (!wildcard) return {argument};
  // Every entry of the folder, matched by our own rules: the system's matching would also
  // match the short 8.3 alias of a name ("*.mdl" taking "notes.mdlx" through NOTES~1.MDL).
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(WidePath(wildcard->folder + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return {argument};
  std::vector<std::string> names;
  do {
    // Hidden and system entries (desktop.ini, Thumbs.db) are left out, as cmd's own commands
    // leave them out of a wildcard.
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) continue;
    const std::wstring_view name(entry.cFileName);
    names.push_back(Utf8FromWide(std::u16string(name.begin(), name.end())));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::vector<std::string> paths = ExpandWildcard(*wildcard, std::move(names));
  if (paths.empty()) paths.push_back(argument);
  return paths;
}

void KeepFreedMemoryForReuse() {
  // Left to the Windows heap: how it gives free blocks back has not been measured here.
}

bool OpenModelFile(const std::string& path, File* file) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened; the check below says so
  // for certain.
  const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) == FILE_TYPE_DISK &&
      (!GetFileInformationByHandle(handle, &info) ||
       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
    CloseHandle(handle);
    return false;
  }
  *file = FromHandle(handle);
  return true;
}

bool NamesSameFile(File file, const std::string& path) {
  const HANDLE named = OpenForIdentity(path);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION opened_info;
  BY_HANDLE_FILE_INFORMATION named_info;
  const bool same = GetFileInformationByHandle(Handle(file), &opened_info) &&
                    GetFileInformationByHandle(named, &named_info) &&
                    opened_info.dwVolumeSerialNumber == named_info.dwVolumeSerialNumber &&
                    opened_info.nFileIndexHigh == named_info.nFileIndexHigh &&
                    opened_info.nFileIndexLow == named_info.nFileIndexLow;
  CloseHandle(named);
  return same;
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// OPEN_ALWAYS keeps an existing file's attributes, where CREATE_ALWAYS refuses a hidden or
// system file; a read-only file is refused either way.
HANDLE OpenForWriting(const std::string& path, DWORD disposition) {
  return CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool CreateOutputFile(const std::string& path, File* file) {
  const HANDLE handle = OpenForWriting(path, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  *file = FromHandle(handle);
  if (!TruncateFile(*file)) {
    CloseHandle(handle);
    return false;
  }
  return true;
}

bool OpenOutputFile(const std::string& path, File* file, bool* created) {
  HANDLE handle = OpenForWriting(path, OPEN_EXISTING);
  *created = false;
  if (handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    // Nothing was there a moment ago. OPEN_ALWAYS's own answer cannot be trusted to say so:
    // through a symbolic link whose target is missing it may report the file as existing.
    handle = OpenForWriting(path, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) return false;
    *created = true;
  }
  *file = FromHandle(handle);
  return true;
}

bool TruncateFile(File file) {
  // The file is still at its start: its end is set there.
  return GetFileType(Handle(file)) != FILE_TYPE_DISK || SetEndOfFile(Handle(file)) != 0;
}

void DiscardCreatedFile(File file, const std::string& path) {
  // The file's own name, with every link resolved, is the one to remove: removing `path`
  // would remove a symbolic link and leave the file it created.
  std::wstring final_name(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(Handle(file), final_name.data(),
                                           static_cast<DWORD>(final_name.size()), 0);
  if (length >= final_name.size()) {
    final_name.resize(length);
    length = GetFinalPathNameByHandleW(Handle(file), final_name.data(),
                                       static_cast<DWORD>(final_name.size()), 0);
  }
  CloseHandle(Handle(file));
  if (length == 0 || length >= final_name.size()) final_name = WidePath(path);
  final_name.resize(std::wcslen(final_name.c_str()));
  DeleteFileW(final_name.c_str());
}

bool SeekFile(File file, std::uint64_t offset) {
  // On a pipe or a device the file pointer means nothing, and Windows does not always say so.
  if (GetFileType(Handle(file)) != FILE_TYPE_DISK) return false;
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())) return false;
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(Handle(file), distance, nullptr, FILE_BEGIN) != 0;
}

std::int64_t ReadFile(File file, void* data, std::size_t size) {
  const DWORD wanted = size > std::numeric_limits<DWORD>::max() / 2
                           ? std::numeric_limits<DWORD>::max() / 2
                           : static_cast<DWORD>(size);
  DWORD got = 0;
  if (::ReadFile(Handle(file), data, wanted, &got, nullptr)) return got;
  // The writer of a pipe that went away has ended the stream.
  const DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  return -1;
}

bool WriteFile(File file, const void* data, std::size_t size) {
  return WriteAll(Handle(file), data, size);
}

bool CloseFile(File file) {
  return CloseHandle(Handle(file)) != 0;
}

File StandardInputFile() {
  return File{reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE))};
}

bool StdoutIsConsole() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

namespace {

// Text for standard output or error. A console shows bytes in its own code page, in which the
// UTF-8 of a name beyond ASCII (a batch run's lines name the models) comes out garbled; such
// text goes to a console as UTF-16. Anything else, and all text to a file or a pipe, is written
// as the very bytes, so that ASCII text (everything a single run prints) takes the same path
// as ever.
bool WriteText(HANDLE handle, const void* data, std::size_t size) {
  const std::string_view text(static_cast<const char*>(data), size);
  DWORD mode;
  const bool beyond_ascii =
      std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
  if (!beyond_ascii || !GetConsoleMode(handle, &mode)) return WriteAll(handle, data, size);
  const std::u16string wide = WideFromUtf8(text);
  const wchar_t* units = reinterpret_cast<const wchar_t*>(wide.data());
  std::size_t left = wide.size();
  while (left > 0) {
    const DWORD chunk = left > 16384 ? 16384 : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!WriteConsoleW(handle, units, chunk, &put, nullptr) || put == 0) return false;
    units += put;
    left -= put;
  }
  return true;
}

}  // namespace

bool WriteStdout(const void* data, std::size_t size) {
  return WriteText(GetStdHandle(STD_OUTPUT_HANDLE), data, size);
}

PathInfo QueryPath(const std::string& path) {
  PathInfo info;
  const std::wstring wide = WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return info;
  info.isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Opened for its identity only, through any link.
  const HANDLE handle = OpenForIdentity(path);
  BY_HANDLE_FILE_INFORMATION about;
  if (handle == INVALID_HANDLE_VALUE) {
    info.kind = PathKind::kOther;
    return info;
  }
  const bool known = GetFileInformationByHandle(handle, &about) != 0;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  if (!known || type != FILE_TYPE_DISK) {
    info.kind = PathKind::kOther;
    return info;
  }
  info.kind = (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder
                                                                       : PathKind::kFile;
  info.readOnly =
      info.kind == PathKind::kFile && (about.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.size = (static_cast<std::uint64_t>(about.nFileSizeHigh) << 32) | about.nFileSizeLow;
  info.device = about.dwVolumeSerialNumber;
  info.fileId = (static_cast<std::uint64_t>(about.nFileIndexHigh) << 32) | about.nFileIndexLow;
  return info;
}

bool ListFolder(const std::string& path, std::vector<std::string>* names) {
  std::wstring pattern = WidePath(path);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' &&
      pattern.back() != L':') {
    pattern += L'\\';
  }
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  names->clear();
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    names->push_back(Utf8FromWide(std::u16string(name.begin(), name.end())));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

std::string LinkedPath(const std::string& path) {
  // Links are rare on Windows and need rights to make; an output named by one is replaced.
  return path;
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = WidePath(path);
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return Utf8FromWide(std::u16string(full.begin(), full.end()));
}

bool MakeFolders(const std::string& path) {
  // Each parent in turn, skipping a drive ("C:") or a server share's leading separators.
  for (std::size_t end = path.find_first_of("\\/", 1);; end = path.find_first_of("\\/", end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && part.back() != ':' && part.find_first_not_of("\\/") != std::string::npos &&
        !CreateDirectoryW(WidePath(part).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_ACCESS_DENIED) {
      return false;
    }
    if (end == std::string::npos) break;
  }
  return QueryPath(path).kind == PathKind::kFolder;
}

void TakePermissionsOf(const std::string& /*path*/, File /*file*/) {
  // A read-only drawing is never replaced; other attributes are not carried over.
}

bool CreateNewFile(const std::string& path, File* file, bool* existed) {
  // FILE_SHARE_DELETE: an end request may remove it while it is still open.
  const HANDLE handle =
      CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  *existed = handle == INVALID_HANDLE_VALUE &&
             (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  *file = FromHandle(handle);
  return true;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool RemoveFile(const std::string& path) {
  return DeleteFileW(WidePath(path).c_str()) != 0;
}

bool StderrIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool WriteStderr(const void* data, std::size_t size) {
  return WriteText(GetStdHandle(STD_ERROR_HANDLE), data, size);
}

namespace {

// The console calls the handler on a thread of its own; what it needs is kept here, since a
// handler receives nothing else.
struct EndWatch {
  std::mutex lock;
  void (*onEnd)(void* context) = nullptr;
  void* context = nullptr;
};
EndWatch& TheEndWatch() {
  static EndWatch watch;
  return watch;
}

BOOL WINAPI HandleEndRequest(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  EndWatch& watch = TheEndWatch();
  {
    const std::lock_guard<std::mutex> held(watch.lock);
    if (watch.onEnd == nullptr) return FALSE;
    watch.onEnd(watch.context);
  }
  // The status an interrupted console program ends with.
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void WatchEndRequests(void (*on_end)(void* context), void* context) {
  EndWatch& watch = TheEndWatch();
  {
    const std::lock_guard<std::mutex> held(watch.lock);
    watch.onEnd = on_end;
    watch.context = context;
  }
  SetConsoleCtrlHandler(HandleEndRequest, TRUE);
}

void StopWatchingEndRequests() {
  SetConsoleCtrlHandler(HandleEndRequest, FALSE);
  EndWatch& watch = TheEndWatch();
  const std::lock_guard<std::mutex> held(watch.lock);
  watch.onEnd = nullptr;
}

void WaitForKeyPress() {
  // The console's own input, not standard input: a redirected standard input neither feeds nor
  // ends the wait. A process without a console cannot open it and does not wait.
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  DWORD before;
  if (!GetConsoleMode(input, &before)) {
    CloseHandle(input);
    return;
  }
  // Echo, line input and Ctrl+C handling off: Ctrl+C is read as a key like any other.
  const DWORD raw =
      before & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
  // A console made without a window (a process started hidden, by a service or a build agent)
  // has no keyboard that anyone could press: waiting there would never end. The mode is set
  // first so that a key pressed meanwhile is not echoed.
  if (SetConsoleMode(input, raw) && GetConsoleWindow() != nullptr) {
    for (;;) {
      INPUT_RECORD event;
      DWORD count = 0;
      if (!ReadConsoleInputW(input, &event, 1, &count)) break;
      if (count == 1 && EndsWait(event)) break;
    }
  }
  SetConsoleMode(input, before);
  CloseHandle(input);
}

void ExitProcess(int status) {
  std::exit(status);
}

}  // namespace quelmor::platform
