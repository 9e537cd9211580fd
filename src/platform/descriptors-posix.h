// What the POSIX files of the platform layer share: a File's descriptor, and a write that
// finishes what it starts (files and the standard streams alike).
#ifndef QUELMOR_PLATFORM_DESCRIPTORS_POSIX_H_
#define QUELMOR_PLATFORM_DESCRIPTORS_POSIX_H_

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/platform.h"

namespace quelmor::platform {

inline int Fd(File file) {
  return static_cast<int>(file.handle);
}

inline bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace quelmor::platform

#endif  // QUELMOR_PLATFORM_DESCRIPTORS_POSIX_H_
