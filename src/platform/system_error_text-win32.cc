#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/system_error_text.h"

namespace quelmor::platform {

std::string LastErrorText() {
  const DWORD error = GetLastError();
  // The words of the POSIX build for the same causes, so that a line reads alike on both.
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return "permission denied";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return "no such file or directory";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return "file name too long";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "no space left on device";
    case ERROR_DIRECTORY:
      return "a part of the path is not a folder";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "file exists";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "the file is in use by another program";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "too many open files";
    case ERROR_INVALID_NAME:
      return "the name is not valid here";
    default:
      return "error " + std::to_string(error);
  }
}

}  // namespace quelmor::platform
