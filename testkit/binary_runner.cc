#include "binary_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace quelmor::test {

namespace fs = std::filesystem;

std::string ConverterPath() {
  if (const char* override_path = getenv("QUELMOR_BINARY")) return override_path;
  return QUELMOR_BINARY;
}

bool ConverterIsTheBuildsOwn() {
  return getenv("QUELMOR_BINARY") == nullptr;
}

bool ConverterIsForWindows() {
  const char* windows = getenv("QUELMOR_BINARY_IS_WINDOWS");
  return windows != nullptr && *windows != '\0';
}

bool NobodyCanRunTheConverter() {
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return false;
  const std::string binary = ConverterPath();
  const pid_t child = fork();
  if (child == 0) {
    const bool dropped =
        setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
    _exit(dropped && access(binary.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ConverterLineEnd() {
  return ConverterIsForWindows() ? "\r\n" : "\n";
}

std::string NativePath(std::string path) {
  if (ConverterIsForWindows()) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

namespace {

// Reads standard output and standard error side by side until both end, so that neither pipe
// can fill and stall the child: the converter writes nothing to standard error, but a wrapper
// such as wine may. Standard output is no longer read, and its end closed, after
// `stdout_stop_after` bytes (-1: never).
void ReadBoth(int out_fd, std::string& out, long stdout_stop_after, int err_fd, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* into[2] = {&out, &err};
  auto stop = [&](int i) {
    close(fds[i].fd);
    fds[i].fd = -1;
  };
  if (stdout_stop_after == 0) stop(0);
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[65536];
      const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        stop(i);
        continue;
      }
      into[i]->append(chunk, static_cast<std::size_t>(got));
      if (i == 0 && stdout_stop_after >= 0 && static_cast<long>(out.size()) >= stdout_stop_after) {
        stop(0);
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
}

}  // namespace

RunResult RunConverter(const fs::path& directory, const std::vector<std::string>& arguments,
                       const RunOptions& options) {
  const std::string binary = ConverterPath();
  std::vector<std::string> argv_storage = {binary};
  argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  const passwd* nobody = nullptr;
  if (options.asUnprivilegedUser && getuid() == 0) {
    nobody = getpwnam("nobody");
    if (nobody == nullptr) throw std::runtime_error("no user nobody");
  }

  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    setsid();  // no controlling terminal: a failing run does not wait for a key
    signal(SIGPIPE, SIG_DFL);
    if (chdir(directory.c_str()) != 0) _exit(127);
    const char* in_path = options.standardInput == nullptr ? "/dev/null" : options.standardInput;
    int null_in = open(in_path, O_RDONLY);
    if (null_in == -1) _exit(127);
    dup2(null_in, 0);
    close(null_in);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[0]);
    close(err_pipe[1]);
    if (options.closeStdout) close(1);
    if (options.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    if (options.failCloseOf != nullptr) {
      setenv("LD_PRELOAD", QUELMOR_FAILING_CLOSE, 1);
      setenv("QUELMOR_FAIL_CLOSE", options.failCloseOf, 1);
      // The sanitizer runtime wants to be loaded first; the preloaded library holds no
      // sanitizer code, so the order does not matter here.
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    }
    if (nobody != nullptr && (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                              setuid(nobody->pw_uid) != 0)) {
      _exit(127);
    }
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);

  RunResult result;
  ReadBoth(out_pipe[0], result.console, options.readerStopsAfter, err_pipe[0], result.errors);

  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return result;
}

}  // namespace quelmor::test
