// Loaded into the converter (LD_PRELOAD) by the end-to-end tests to make the close of one
// output fail, as a close that finds the disk full or the network share gone does: the file is
// closed, but the call reports EIO. The file's name comes in QUELMOR_FAIL_CLOSE.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern "C" int close(int fd) {
  using CloseFunction = int (*)(int);
  static const auto kRealClose = reinterpret_cast<CloseFunction>(dlsym(RTLD_NEXT, "close"));
  const char* failing = getenv("QUELMOR_FAIL_CLOSE");
  bool fail = false;
  if (failing != nullptr) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
    if (size > 0) {
      target[size] = '\0';
      const char* slash = strrchr(target, '/');
      fail = strcmp(slash != nullptr ? slash + 1 : target, failing) == 0;
    }
  }
  const int result = kRealClose(fd);
  if (!fail) return result;
  errno = EIO;
  return -1;
}
