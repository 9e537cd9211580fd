// Windows side of the platform layer: opening, reading, writing, replacing and removing files.
#include <cwchar>
#include <limits>

#include "platform/handles-win32.h"
#include "platform/platform.h"
#include "platform/wide_text.h"

namespace quelmor::platform {

const std::string_view kLineEnd = "\r\n";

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

namespace {

// The system locale's code page of that kind (0 when it cannot be told).
UINT SystemCodePage(LCTYPE kind) {
  DWORD number = 0;
  if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, kind | LOCALE_RETURN_NUMBER,
                     reinterpret_cast<LPWSTR>(&number), sizeof number / sizeof(WCHAR)) == 0) {
    return 0;
  }
  return number;
}

}  // namespace

std::string ListTextAsUtf8(std::string text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return text;
  }
  if (IsValidUtf8(text)) return text;
  const int size = static_cast<int>(text.size());
  // The text is no UTF-8, whatever the console is set to: then the system's ANSI code page, in
  // which cmd.exe writes without a console (GetConsoleOutputCP gives 0 then), or else its OEM
  // one. The system's, not GetACP(): this program's own is UTF-8 by its manifest.
  UINT code_page = GetConsoleOutputCP();
  if (code_page == 0 || code_page == CP_UTF8) {
    code_page = SystemCodePage(LOCALE_IDEFAULTANSICODEPAGE);
  }
  if (code_page == 0 || code_page == CP_UTF8) code_page = SystemCodePage(LOCALE_IDEFAULTCODEPAGE);
  if (code_page == 0) return text;
  const int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return text;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), length);
  return Utf8FromWide(std::u16string(wide.begin(), wide.end()));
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

}  // namespace quelmor::platform
