// POSIX side of the platform layer: the watch for the signals that ask the process to end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace quelmor::platform {

namespace {

// A signal handler may do next to nothing safely: it writes the signal's number into this pipe,
// and a thread that waits on the pipe does the work. The pipe and the thread are the only state
// of the watch (module state, because a handler can reach nothing else).
int endRequestPipe[2] = {-1, -1};
std::thread* endWatcher = nullptr;
// The signals taken over, and what they did before (by signal number).
bool endRequestTaken[NSIG] = {};
struct sigaction endActionsBefore[NSIG];

// Every signal whose default action ends the process and that comes from outside it: the
// terminal's (SIGHUP, SIGINT, SIGQUIT), kill's, the timers', the limits of CPU time and file
// size, and the real-time ones. Not the faults that a thread raises on itself (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), which a handler cannot defer, nor SIGPIPE,
// which PrepareProcess ignores.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1,
                              SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
#if defined(SIGPOLL)
  signals.push_back(SIGPOLL);
#endif
#if defined(SIGPWR)
  signals.push_back(SIGPWR);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) signals.push_back(number);
#endif
  return signals;
}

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
    // To this thread, which does not block it: its default action is taken before raise
    // returns. (Sent to the process, it could be taken by another thread after this one had
    // gone on to the exit below: a signal that dumps core, SIGQUIT, takes a while.)
    raise(signal_number);
    _exit(128 + signal_number);
  });
  struct sigaction forwarding = {};
  forwarding.sa_handler = ForwardEndRequest;
  forwarding.sa_flags = SA_RESTART;
  sigemptyset(&forwarding.sa_mask);
  for (const int number : EndingSignals()) {
    if (number <= 0 || number >= NSIG ||
        sigaction(number, nullptr, &endActionsBefore[number]) != 0) {
      continue;
    }
    // A signal that the parent had ignored (nohup, a file-size limit meant to fail writes)
    // stays ignored.
    if (endActionsBefore[number].sa_handler == SIG_IGN) continue;
    endRequestTaken[number] = sigaction(number, &forwarding, nullptr) == 0;
  }
}

void StopWatchingEndRequests() {
  if (endWatcher == nullptr) return;
  for (int number = 1; number < NSIG; ++number) {
    if (endRequestTaken[number]) sigaction(number, &endActionsBefore[number], nullptr);
    endRequestTaken[number] = false;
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
