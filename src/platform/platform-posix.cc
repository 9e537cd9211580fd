// POSIX side of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/platform.h"

namespace quelmor::platform {

const std::string_view kPathSeparators = "/";
const std::string_view kHelpSlashOption = "";
const std::string_view kLineEnd = "\n";
const bool kPathsIgnoreCase = false;

namespace {

int Fd(File file) {
  return static_cast<int>(file.handle);
}

// How long the rest of a multi-byte key sequence (an arrow key sends ESC [ A) may take to arrive
// after its first byte.
constexpr int kKeySequenceMillis = 50;

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::vector<std::string> ExpandBatchArgument(const std::string& argument) {
  return {argument};
}

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Each conversion allocates about a megabyte of buffers, zeroed, and frees it at its end.
  // glibc would hand the freed top of a thread's heap back to the system (madvise) and fault the
  // pages in anew for the next model: some 230 page faults a model, three quarters of the time
  // of a batch of small models. Fixed thresholds far above the buffers' sizes keep them in the
  // heap for the next model (the peak memory stays the same).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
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

namespace {

int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool OpenModelFile(const std::string& path, File* file) {
  const int fd = OpenRetrying(path, O_RDONLY);
  if (fd == -1) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return false;
  }
  file->handle = fd;
  return true;
}

bool NamesSameFile(File file, const std::string& path) {
  struct stat opened;
  struct stat named;
  if (fstat(Fd(file), &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
  return SameFile(opened, named);
}

bool PathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool CreateOutputFile(const std::string& path, File* file) {
  const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd == -1) return false;
  file->handle = fd;
  return true;
}

bool OpenOutputFile(const std::string& path, File* file, bool* created) {
  // Only an open that creates the file exclusively says for certain that this run made it. A
  // few rounds cover a file that another process creates or removes meanwhile.
  for (int round = 0; round < 3; ++round) {
    int fd = OpenRetrying(path, O_WRONLY);
    if (fd != -1) {
      *created = false;
      file->handle = fd;
      return true;
    }
    if (errno != ENOENT) return false;
    fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd == -1 && errno == EEXIST) {
      // An exclusive create refuses a symbolic link even when its target is missing, which
      // the plain open above has just found: create the target through the link.
      struct stat link;
      if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) continue;
      fd = OpenRetrying(path, O_WRONLY | O_CREAT);
    }
    if (fd == -1) return false;
    *created = true;
    file->handle = fd;
    return true;
  }
  return false;
}

bool TruncateFile(File file) {
  struct stat info;
  if (fstat(Fd(file), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return true;
  int result;
  do {
    result = ftruncate(Fd(file), 0);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void DiscardCreatedFile(File file, const std::string& path) {
  // The name the file was created under is the path with every link resolved; it is removed
  // only while it still names the file that is open.
  struct stat opened;
  const bool known = fstat(Fd(file), &opened) == 0;
  char* resolved = realpath(path.c_str(), nullptr);
  close(Fd(file));
  if (resolved == nullptr) return;
  struct stat named;
  if (known && stat(resolved, &named) == 0 && SameFile(opened, named)) unlink(resolved);
  std::free(resolved);
}

bool SeekFile(File file, std::uint64_t offset) {
  return lseek(Fd(file), static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

std::int64_t ReadFile(File file, void* data, std::size_t size) {
  for (;;) {
    ssize_t got = read(Fd(file), data, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

namespace {

bool WriteAll(int fd, const void* data, std::size_t size) {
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

}  // namespace

bool WriteFile(File file, const void* data, std::size_t size) {
  return WriteAll(Fd(file), data, size);
}

bool CloseFile(File file) {
  // A close interrupted by a signal has still released the descriptor on Linux; trying again
  // could close a stranger's.
  return close(Fd(file)) == 0 || errno == EINTR;
}

File StandardInputFile() {
  return File{STDIN_FILENO};
}

bool StdoutIsConsole() {
  return isatty(STDOUT_FILENO) == 1;
}

bool WriteStdout(const void* data, std::size_t size) {
  return WriteAll(STDOUT_FILENO, data, size);
}

PathInfo QueryPath(const std::string& path) {
  PathInfo info;
  struct stat link;
  if (lstat(path.c_str(), &link) != 0) return info;
  info.isLink = S_ISLNK(link.st_mode);
  struct stat target = link;
  if (info.isLink && stat(path.c_str(), &target) != 0) {
    info.kind = PathKind::kOther;  // a link to nothing
    return info;
  }
  info.kind = S_ISREG(target.st_mode)   ? PathKind::kFile
              : S_ISDIR(target.st_mode) ? PathKind::kFolder
                                        : PathKind::kOther;
  info.readOnly = info.kind == PathKind::kFile && access(path.c_str(), W_OK) != 0;
  info.size = static_cast<std::uint64_t>(target.st_size);
  info.device = static_cast<std::uint64_t>(target.st_dev);
  info.fileId = static_cast<std::uint64_t>(target.st_ino);
  return info;
}

bool ListFolder(const std::string& path, std::vector<std::string>* names) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return false;
  names->clear();
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
  closedir(folder);
  return true;
}

namespace {

// The path with its folder's links resolved (a folder reached through a link to it is one
// folder, whatever its spellings); as it is when the folder cannot be resolved.
std::string InResolvedFolder(const std::string& path) {
  const std::size_t name_start = path.find_last_of('/') + 1;
  const std::string folder = name_start == 0 ? std::string(".") : path.substr(0, name_start);
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string in_folder = resolved;
  std::free(resolved);
  if (in_folder.back() != '/') in_folder.push_back('/');
  return in_folder + path.substr(name_start);
}

}  // namespace

std::string LinkedPath(const std::string& path) {
  // As many links as the system itself follows before it gives up (ELOOP).
  constexpr int kMaxLinks = 40;
  std::string current = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return InResolvedFolder(current);
    }
    std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return current;
    target.resize(static_cast<std::size_t>(length));
    const std::size_t folder_end = current.find_last_of('/');
    if (target.empty() || target[0] == '/' || folder_end == std::string::npos) {
      current = target;
    } else {
      current = current.substr(0, folder_end + 1) + target;
    }
  }
  return current;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* here = getcwd(nullptr, 0);
  if (here == nullptr) return path;
  std::string absolute = here;
  std::free(here);
  if (absolute.back() != '/') absolute.push_back('/');
  return absolute + path;
}

bool MakeFolders(const std::string& path) {
  // Each parent in turn, so that a folder made meanwhile by someone else is no failure.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) break;
  }
  return QueryPath(path).kind == PathKind::kFolder;
}

bool CreateNewFile(const std::string& path, File* file, bool* existed) {
  const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL);
  *existed = fd == -1 && errno == EEXIST;
  if (fd == -1) return false;
  file->handle = fd;
  return true;
}

void TakePermissionsOf(const std::string& path, File file) {
  struct stat existing;
  if (stat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return;
  fchmod(static_cast<int>(file.handle), existing.st_mode & 07777);
}

bool RenameFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

bool StderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

bool WriteStderr(const void* data, std::size_t size) {
  return WriteAll(STDERR_FILENO, data, size);
}

namespace {

// A signal handler may do next to nothing safely: it writes the signal's number into this pipe,
// and a thread that waits on the pipe does the work. The pipe and the thread are the only state
// of the watch (module state, because a handler can reach nothing else).
constexpr int kEndRequestSignals[] = {SIGHUP, SIGINT, SIGTERM};
int endRequestPipe[2] = {-1, -1};
std::thread* endWatcher = nullptr;
struct sigaction endActionsBefore[std::size(kEndRequestSignals)];

void ForwardEndRequest(int signal_number) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(signal_number);
  if (write(endRequestPipe[1], &byte, 1) != 1) {
    // Nothing a handler could do about it.
  }
  errno = saved_errno;
}

}  // namespace

void WatchEndRequests(void (*on_end)(void* context), void* context) {
  if (endWatcher != nullptr || pipe(endRequestPipe) != 0) return;
  fcntl(endRequestPipe[0], F_SETFD, FD_CLOEXEC);
  fcntl(endRequestPipe[1], F_SETFD, FD_CLOEXEC);
  endWatcher = new std::thread([on_end, context] {
    unsigned char byte = 0;
    ssize_t got;
    do {
      got = read(endRequestPipe[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1 || byte == 0) return;  // the watch was stopped
    on_end(context);
    // The process ends as the signal would have ended it, so that the caller sees which one.
    const int signal_number = byte;
    signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    kill(getpid(), signal_number);
    _exit(128 + signal_number);
  });
  struct sigaction forwarding = {};
  forwarding.sa_handler = ForwardEndRequest;
  forwarding.sa_flags = SA_RESTART;
  sigemptyset(&forwarding.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndRequestSignals); ++i) {
    sigaction(kEndRequestSignals[i], &forwarding, &endActionsBefore[i]);
  }
}

void StopWatchingEndRequests() {
  if (endWatcher == nullptr) return;
  for (std::size_t i = 0; i < std::size(kEndRequestSignals); ++i) {
    sigaction(kEndRequestSignals[i], &endActionsBefore[i], nullptr);
  }
  const unsigned char stop = 0;
  // A signal that came first has the watcher ending the process: the join never returns then.
  if (write(endRequestPipe[1], &stop, 1) == 1) {
    endWatcher->join();
  } else {
    endWatcher->detach();
  }
  delete endWatcher;
  endWatcher = nullptr;
  close(endRequestPipe[0]);
  close(endRequestPipe[1]);
}

namespace {

// The signals that ask a process to end. The wait takes no key as a signal, but one sent from
// outside (kill, a hang-up) must not leave the terminal without echo: the wait ends, the mode
// is restored, and the signal then ends the process as it would have.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// The one piece of state a signal handler may touch: which ending signal arrived during the
// wait (0: none).
volatile sig_atomic_t endingSignal = 0;

void NoteEndingSignal(int signal_number) {
  endingSignal = signal_number;
}

// Reads one key: its first byte, then whatever of a multi-byte sequence (ESC [ A for an arrow)
// follows closely, so that nothing of it is left for the shell to read. Returns early when an
// ending signal arrives.
void ReadOneKey(int tty) {
  unsigned char key[64];
  ssize_t got = -1;
  while (endingSignal == 0) {
    got = read(tty, key, 1);
    if (got >= 0 || errno != EINTR) break;
  }
  if (got != 1) return;
  struct pollfd wait_for_more = {tty, POLLIN, 0};
  while (endingSignal == 0 && poll(&wait_for_more, 1, kKeySequenceMillis) == 1 &&
         (wait_for_more.revents & POLLIN) != 0) {
    if (read(tty, key, sizeof key) <= 0) break;
  }
}

}  // namespace

void WaitForKeyPress() {
  // The console is the controlling terminal: standard input may be redirected and must neither
  // feed nor end the wait.
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty == -1) return;
  struct termios before;
  if (tcgetattr(tty, &before) != 0) {
    close(tty);
    return;
  }
  struct termios raw = before;
  // Canonical mode, echo, signal keys (Ctrl+C) and flow control (Ctrl+S, Ctrl+Q) off: every key
  // is an ordinary byte for the length of the wait.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  // Handlers without SA_RESTART, so that a signal interrupts the read.
  struct sigaction noting = {};
  noting.sa_handler = NoteEndingSignal;
  sigemptyset(&noting.sa_mask);
  struct sigaction previous[std::size(kEndingSignals)];
  endingSignal = 0;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &noting, &previous[i]);
  }
  if (tcsetattr(tty, TCSANOW, &raw) == 0) ReadOneKey(tty);
  tcsetattr(tty, TCSANOW, &before);
  close(tty);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &previous[i], nullptr);
  }
  if (endingSignal != 0) raise(endingSignal);
}

void ExitProcess(int status) {
  std::exit(status);
}

}  // namespace quelmor::platform
