// What the Windows files of the platform layer share: a File's handle, the wide form of a path,
// a handle for a path's identity and a write that finishes what it starts.
#ifndef QUELMOR_PLATFORM_HANDLES_WIN32_H_
#define QUELMOR_PLATFORM_HANDLES_WIN32_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <limits>
#include <string>

#include "platform/platform.h"
#include "platform/wide_text.h"

namespace quelmor::platform {

inline HANDLE Handle(File file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

inline File FromHandle(HANDLE handle) {
  return File{reinterpret_cast<std::intptr_t>(handle)};
}

inline std::wstring WidePath(const std::string& path) {
  const std::u16string wide = WideFromUtf8(path);
  return std::wstring(wide.begin(), wide.end());
}

// A handle to any existing file or directory, for its identity only.
inline HANDLE OpenForIdentity(const std::string& path) {
  return CreateFileW(WidePath(path).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

inline bool WriteAll(HANDLE handle, const void* data, std::size_t size) {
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

}  // namespace quelmor::platform

#endif  // QUELMOR_PLATFORM_HANDLES_WIN32_H_
