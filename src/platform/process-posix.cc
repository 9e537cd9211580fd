// POSIX side of the platform layer: the process's start-up, arguments, allocator and end.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/platform.h"

namespace quelmor::platform {

const std::string_view kHelpSlashOption = "";

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Each conversion allocates about a megabyte of buffers, zeroed, and frees it at its end.
  // glibc would hand the freed top of a thread's heap back to the system (madvise) and fault the
  // pages in anew for the next model, most of the time of a batch of small models (bench/
  // RESULTS.md, "The fix: freed buffers kept for the next model"). Fixed thresholds far above the
  // buffers' sizes keep them in the heap for the next model (the peak memory stays the same).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

unsigned UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

void AdviseLargePages(void* block, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  madvise(block, size, MADV_HUGEPAGE);  // a hint: nothing to do when it is refused
#else
  (void)block, (void)size;
#endif
}

void PrepareProcess() {
  signal(SIGPIPE, SIG_IGN);
  // A closed standard stream would hand its number to the next file we open, and console text
  // would land in the drawing.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int null_fd = open("/dev/null", O_RDWR);
      if (null_fd != -1 && null_fd != fd) close(null_fd);
    }
  }
}

void ExitProcess(int status) {
  std::exit(status);
}

}  // namespace quelmor::platform
