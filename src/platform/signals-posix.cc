// POSIX side of the platform layer: the watch for the signals that ask the process to end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <thread>

#include "platform/platform.h"

namespace quelmor::platform {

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

}  // namespace quelmor::platform
