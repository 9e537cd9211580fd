// POSIX side of the platform layer: the standard streams and the wait for a key on the terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "platform/descriptors-posix.h"
#include "platform/platform.h"

namespace quelmor::platform {

bool StdoutIsConsole() {
  return isatty(STDOUT_FILENO) == 1;
}

bool WriteStdout(const void* data, std::size_t size) {
  return WriteAll(STDOUT_FILENO, data, size);
}

bool StderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

bool WriteStderr(const void* data, std::size_t size) {
  return WriteAll(STDERR_FILENO, data, size);
}

namespace {

// How long the rest of a multi-byte key sequence (an arrow key sends ESC [ A) may take to arrive
// after its first byte.
constexpr int kKeySequenceMillis = 50;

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

// Waits until the terminal has a byte to read (true), `millis` pass (-1: no limit) or an ending
// signal arrives. The ending signals are blocked outside this wait, and ppoll lets them in (as
// far as the mask from before lets them in) only while it waits: one that came between a look
// at endingSignal and a blocking read would leave the read waiting for a key all the same.
bool WaitForInput(int tty, int millis, const sigset_t& waiting_mask) {
  struct pollfd wanted = {tty, POLLIN, 0};
  const struct timespec limit = {millis / 1000, (millis % 1000) * 1000000L};
  for (;;) {
    if (endingSignal != 0) return false;
    const int ready = ppoll(&wanted, 1, millis < 0 ? nullptr : &limit, &waiting_mask);
    if (ready == 1) return endingSignal == 0 && (wanted.revents & POLLIN) != 0;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Reads one key: its first byte, then whatever of a multi-byte sequence (ESC [ A for an arrow)
// follows closely, so that nothing of it is left for the shell to read. Returns early when an
// ending signal arrives.
void ReadOneKey(int tty, const sigset_t& waiting_mask) {
  unsigned char key[64];
  if (!WaitForInput(tty, -1, waiting_mask) || read(tty, key, 1) != 1) return;
  while (WaitForInput(tty, kKeySequenceMillis, waiting_mask)) {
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
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
  sigset_t mask_before;
  sigprocmask(SIG_BLOCK, &ending, &mask_before);
  endingSignal = 0;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &noting, &previous[i]);
  }
  if (tcsetattr(tty, TCSANOW, &raw) == 0) ReadOneKey(tty, mask_before);
  tcsetattr(tty, TCSANOW, &before);
  close(tty);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &previous[i], nullptr);
  }
  // A signal that came after the wait is pending: it takes the action it had before the wait
  // here, the terminal restored, as the one noted during the wait does through raise.
  sigprocmask(SIG_SETMASK, &mask_before, nullptr);
  if (endingSignal != 0) raise(endingSignal);
}

}  // namespace quelmor::platform
