#include <cerrno>
#include <cstring>

#include "platform/system_error_text.h"

namespace quelmor::platform {

std::string LastErrorText() {
  const int error = errno;
  // The causes a batch meets most, in the words the Windows build uses too.
  switch (error) {
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENOENT:
      return "no such file or directory";
    case ENAMETOOLONG:
      return "file name too long";
    case ENOSPC:
    case EDQUOT:
      return "no space left on device";
    case EISDIR:
      return "is a folder";
    case ENOTDIR:
      return "a part of the path is not a folder";
    case EEXIST:
      return "file exists";
    case EROFS:
      return "read-only file system";
    case EMFILE:
    case ENFILE:
      return "too many open files";
    case EIO:
      return "input/output error";
    default:
      break;
  }
  std::string text = std::strerror(error);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

}  // namespace quelmor::platform
