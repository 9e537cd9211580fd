// Windows side of the platform layer: what a path names, folders and their listing, wildcards.
#include <optional>
#include <string_view>

#include "platform/handles-win32.h"
#include "platform/platform.h"
#include "platform/system_error_text.h"
#include "platform/wide_text.h"
#include "platform/windows_wildcards.h"

namespace quelmor::platform {

const std::string_view kPathSeparators = "\\/:";
const bool kPathsIgnoreCase = true;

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

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

PathInfo QueryPath(const std::string& path) {
  PathInfo info;
  const std::wstring wide = WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      info.problem = LastErrorText();
    }
    return info;
  }
  info.isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Opened for its identity only, through any link.
  const HANDLE handle = OpenForIdentity(path);
  BY_HANDLE_FILE_INFORMATION about;
  if (handle == INVALID_HANDLE_VALUE) {
    info.kind = PathKind::kOther;
    info.problem = LastErrorText();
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
  // FILETIME counts 100 ns from 1601-01-01, 11,644,473,600 seconds before 1970.
  const std::uint64_t written =
      (static_cast<std::uint64_t>(about.ftLastWriteTime.dwHighDateTime) << 32) |
      about.ftLastWriteTime.dwLowDateTime;
  info.modifiedSeconds = static_cast<std::int64_t>(written / 10000000) - 11644473600;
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

}  // namespace quelmor::platform
