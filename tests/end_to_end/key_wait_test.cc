// The key wait of a failing run, for real: the converter runs as the session leader of a new
// pseudo-terminal, which the test drives from the master side like a user at the keyboard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "binary_runner.h"

namespace quelmor::test {
namespace {

using namespace std::chrono_literals;

// How long the test waits for something that should happen at once before it calls it a hang.
// It bounds a failure, it does not measure speed.
constexpr auto kHang = 10s;

struct Terminal {
  int master = -1;
  int slave = -1;  // the test's own handle on the terminal, for its mode and its input queue
  std::string slaveName;
};

Terminal OpenTerminal() {
  Terminal t;
  t.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0) return t;
  t.slaveName = ptsname(t.master);
  t.slave = open(t.slaveName.c_str(), O_RDWR | O_NOCTTY);
  return t;
}

// Starts the converter with no argument (a usage failure, so it waits for a key) as the leader
// of a session whose controlling terminal is `t`; standard output and error go to the
// terminal, standard input comes from /dev/null so that only the terminal can end the wait.
// With `stdout_file`, standard output goes to that file instead; `no_wait` is the value of
// QUELMOR_NO_WAIT (unset when null); with `argument` the run is given that argument, and
// `second_argument` after it.
pid_t StartFailingRun(const Terminal& t, const ScratchDir& dir, const char* stdout_file = nullptr,
                      const char* no_wait = nullptr, const char* argument = nullptr,
                      const char* second_argument = nullptr) {
  const std::string binary = ConverterPath();
  const std::string output_path =
      stdout_file != nullptr ? (dir.path() / stdout_file).string() : t.slaveName;
  const pid_t child = fork();
  if (child != 0) return child;
  setsid();
  const int tty = open(t.slaveName.c_str(), O_RDWR);
  if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
  const int null_in = open("/dev/null", O_RDONLY);
  const int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(null_in, 0);
  dup2(out, 1);
  close(out);
  dup2(tty, 2);
  close(tty);
  close(null_in);
  close(t.master);
  close(t.slave);
  signal(SIGPIPE, SIG_DFL);
  // SIGQUIT dumps core: none in the folder, and no time spent on one by a machine that hands
  // core dumps to a program of its own.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (chdir(dir.path().c_str()) != 0) _exit(127);
  if (no_wait != nullptr) {
    setenv("QUELMOR_NO_WAIT", no_wait, 1);
  } else {
    unsetenv("QUELMOR_NO_WAIT");
  }
  execl(binary.c_str(), binary.c_str(), argument, second_argument, static_cast<char*>(nullptr));
  _exit(127);
}

// Reads from the master side what arrives within `wait`.
std::string ReadTerminal(int master, std::chrono::milliseconds wait) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return text;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) != 1) return text;
    char chunk[256];
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

// Reads until `expected` has arrived in full (or a hang).
std::string ReadUntil(int master, const std::string& expected) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + kHang;
  while (text.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
    text += ReadTerminal(master, 100ms);
  }
  return text;
}

bool WaitsForAKey(int slave) {
  termios mode{};
  const auto deadline = std::chrono::steady_clock::now() + kHang;
  while (std::chrono::steady_clock::now() < deadline) {
    if (tcgetattr(slave, &mode) == 0 && (mode.c_lflag & ICANON) == 0) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// The child's status once it has ended; kills it after a hang.
int StatusAfterExit(pid_t child, bool* hung) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kHang;
  *hung = false;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      *hung = true;
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  return status;
}

bool StillRunning(pid_t child) {
  int status = 0;
  return waitpid(child, &status, WNOHANG) == 0;
}

// The terminal's mode now, field by field, is the mode it had `before` the run.
void ExpectModeAsBefore(int slave, const termios& before, const std::string& name) {
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0) << name;
  EXPECT_EQ(after.c_iflag, before.c_iflag) << name << ": c_iflag";
  EXPECT_EQ(after.c_oflag, before.c_oflag) << name << ": c_oflag";
  EXPECT_EQ(after.c_cflag, before.c_cflag) << name << ": c_cflag";
  EXPECT_EQ(after.c_lflag, before.c_lflag) << name << ": c_lflag";
  for (std::size_t i = 0; i < NCCS; ++i) {
    EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << name << ": c_cc[" << i << "]";
  }
  EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before)) << name << ": input speed";
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before)) << name << ": output speed";
}

// The message as the terminal shows it: its output processing turns each LF into CR LF.
const std::string kShownUsage = "Usage QUELMOR file.MDL\r\r\n";

TEST(KeyWait, AFailingRunShowsItsMessageAndWaitsForOneKeyWithoutEcho) {
  const struct {
    const char* name;
    std::string key;
  } keys[] = {
      {"a letter", "x"},      {"Enter", "\r"},
      {"Ctrl+C", "\x03"},     {"Ctrl+S", "\x13"},
      {"Ctrl+Q", "\x11"},     {"Ctrl+\\", "\x1c"},
      {"Ctrl+Z", "\x1a"},     {"Esc", "\x1b"},
      {"an arrow", "\x1b[A"}, {"a function key", "\x1b[15~"},
  };
  for (const auto& k : keys) {
    ScratchDir dir;
    Terminal t = OpenTerminal();
    if (t.slave < 0) GTEST_SKIP() << "this machine offers no pseudo-terminal";
    termios before{};
    ASSERT_EQ(tcgetattr(t.slave, &before), 0);
    const pid_t child = StartFailingRun(t, dir);
    ASSERT_GT(child, 0);

    EXPECT_EQ(ReadUntil(t.master, kShownUsage), kShownUsage) << k.name;
    ASSERT_TRUE(WaitsForAKey(t.slave)) << k.name;
    termios waiting{};
    ASSERT_EQ(tcgetattr(t.slave, &waiting), 0);
    for (tcflag_t flag : {ICANON, ECHO, ISIG, IEXTEN}) {
      EXPECT_EQ(waiting.c_lflag & flag, 0u) << k.name << ": local flag " << flag;
    }
    EXPECT_EQ(waiting.c_iflag & IXON, 0u) << k.name << ": flow control";
    // Still waiting a while later, standard input at its end notwithstanding.
    EXPECT_EQ(ReadTerminal(t.master, 100ms), "") << k.name;
    EXPECT_TRUE(StillRunning(child)) << k.name;

    ASSERT_EQ(write(t.master, k.key.data(), k.key.size()), static_cast<ssize_t>(k.key.size()));
    bool hung = false;
    const int status = StatusAfterExit(child, &hung);
    EXPECT_FALSE(hung) << k.name << ": the key did not end the wait";
    EXPECT_TRUE(WIFEXITED(status)) << k.name << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << k.name;

    EXPECT_EQ(ReadTerminal(t.master, 50ms), "") << k.name << ": echoed";
    int unread = -1;
    ASSERT_EQ(ioctl(t.slave, FIONREAD, &unread), 0);
    EXPECT_EQ(unread, 0) << k.name << ": left unread for the shell";
    ExpectModeAsBefore(t.slave, before, k.name);
    close(t.master);
    close(t.slave);
  }
}

// A batch with a failure shows all its lines, then waits for one key, once, at the end.
TEST(KeyWait, AFailedBatchWaitsOnceAtTheEnd) {
  ScratchDir dir;
  Terminal t = OpenTerminal();
  if (t.slave < 0) GTEST_SKIP() << "this machine offers no pseudo-terminal";
  const pid_t child = StartFailingRun(t, dir, nullptr, nullptr, "--batch", "missing.mdl");
  ASSERT_GT(child, 0);
  const std::string totals =
      "1 model: 0 converted, 1 failed, 0 refused; 0 faces, 0 polylines, "
      "0 lines, 0 unrecognised positions\r\n";
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + kHang;
  while (shown.find(totals) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    shown += ReadTerminal(t.master, 100ms);
  }
  EXPECT_NE(
      shown.find("missing.mdl: cannot open inputfile: no such file or directory\r\n" + totals),
      std::string::npos)
      << shown;
  ASSERT_TRUE(WaitsForAKey(t.slave));
  EXPECT_TRUE(StillRunning(child));
  ASSERT_EQ(write(t.master, "x", 1), 1);
  bool hung = false;
  const int status = StatusAfterExit(child, &hung);
  EXPECT_FALSE(hung);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  close(t.master);
  close(t.slave);
}

// Standard output redirected to a file: the run still waits on the terminal, and the message
// reaches the file only when the process ends, after the key.
TEST(KeyWait, WithStandardOutputInAFileTheMessageFollowsTheKey) {
  ScratchDir dir;
  Terminal t = OpenTerminal();
  if (t.slave < 0) GTEST_SKIP() << "this machine offers no pseudo-terminal";
  const pid_t child = StartFailingRun(t, dir, "console.txt");
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitsForAKey(t.slave));
  EXPECT_EQ(dir.Read("console.txt"), "");
  EXPECT_TRUE(StillRunning(child));
  ASSERT_EQ(write(t.master, "k", 1), 1);
  bool hung = false;
  const int status = StatusAfterExit(child, &hung);
  EXPECT_FALSE(hung);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(dir.Read("console.txt"), "Usage QUELMOR file.MDL\r\n");
  EXPECT_EQ(ReadTerminal(t.master, 50ms), "") << "written or echoed on the terminal";
  close(t.master);
  close(t.slave);
}

// A signal from outside during the wait (kill, the terminal hanging up) ends the process as
// that signal does, but not before the terminal has its mode back.
TEST(KeyWait, ASignalDuringTheWaitEndsTheRunWithTheTerminalRestored) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    const std::string name = strsignal(sig);
    ScratchDir dir;
    Terminal t = OpenTerminal();
    if (t.slave < 0) GTEST_SKIP() << "this machine offers no pseudo-terminal";
    termios before{};
    ASSERT_EQ(tcgetattr(t.slave, &before), 0);
    const pid_t child = StartFailingRun(t, dir);
    ASSERT_GT(child, 0);
    EXPECT_EQ(ReadUntil(t.master, kShownUsage), kShownUsage) << name;
    ASSERT_TRUE(WaitsForAKey(t.slave)) << name;

    kill(child, sig);
    bool hung = false;
    const int status = StatusAfterExit(child, &hung);
    EXPECT_FALSE(hung) << name;
    EXPECT_TRUE(WIFSIGNALED(status)) << name;
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, sig) << name;
    ExpectModeAsBefore(t.slave, before, name);
    close(t.master);
    close(t.slave);
  }
}

// QUELMOR_NO_WAIT set to anything but empty or 0: the message as always, status 1, and no wait
// although the terminal is there; empty or 0 leave the wait in place.
TEST(KeyWait, QuelmorNoWaitSkipsTheWait) {
  const struct {
    const char* value;
    bool waits;
  } cases[] = {{"1", false}, {"yes", false}, {"0", true}, {"", true}};
  for (const auto& c : cases) {
    const std::string name = std::string("QUELMOR_NO_WAIT='") + c.value + "'";
    ScratchDir dir;
    Terminal t = OpenTerminal();
    if (t.slave < 0) GTEST_SKIP() << "this machine offers no pseudo-terminal";
    termios before{};
    ASSERT_EQ(tcgetattr(t.slave, &before), 0);
    const pid_t child = StartFailingRun(t, dir, nullptr, c.value);
    ASSERT_GT(child, 0);
    EXPECT_EQ(ReadUntil(t.master, kShownUsage), kShownUsage) << name;
    if (c.waits) {
      ASSERT_TRUE(WaitsForAKey(t.slave)) << name;
      EXPECT_TRUE(StillRunning(child)) << name;
      ASSERT_EQ(write(t.master, "k", 1), 1);
    }
    bool hung = false;
    const int status = StatusAfterExit(child, &hung);
    EXPECT_FALSE(hung) << name << (c.waits ? ": the key did not end the wait" : ": it waited");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << name;
    ExpectModeAsBefore(t.slave, before, name);
    close(t.master);
    close(t.slave);
  }
}

// With standard output in a file as well, QUELMOR_NO_WAIT=1 still leaves the message there.
TEST(KeyWait, QuelmorNoWaitWithStandardOutputInAFile) {
  ScratchDir dir;
  Terminal t = OpenTerminal();
  if (t.slave < 0) GTEST_SKIP() << "this machine offers no pseudo-terminal";
  const pid_t child = StartFailingRun(t, dir, "console.txt", "1");
  ASSERT_GT(child, 0);
  bool hung = false;
  const int status = StatusAfterExit(child, &hung);
  EXPECT_FALSE(hung) << "it waited";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(dir.Read("console.txt"), "Usage QUELMOR file.MDL\r\n");
  EXPECT_EQ(ReadTerminal(t.master, 50ms), "");
  close(t.master);
  close(t.slave);
}

// The options answer at once on a terminal too: no wait, status 0, the terminal untouched.
TEST(KeyWait, TheOptionsNeverWait) {
  for (const char* option : {"-h", "--help", "--version"}) {
    ScratchDir dir;
    Terminal t = OpenTerminal();
    if (t.slave < 0) GTEST_SKIP() << "this machine offers no pseudo-terminal";
    termios before{};
    ASSERT_EQ(tcgetattr(t.slave, &before), 0);
    const pid_t child = StartFailingRun(t, dir, nullptr, nullptr, option);
    ASSERT_GT(child, 0);
    bool hung = false;
    const int status = StatusAfterExit(child, &hung);
    EXPECT_FALSE(hung) << option << ": it waited";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << option;
    // What the run wrote may reach the master side a moment after it ended: the wait is for its
    // first bytes to arrive, not for a fixed time.
    const std::string first = std::string(option) == "--version" ? "quelmor " : "Usage: quelmor";
    const std::string shown = ReadUntil(t.master, first);
    EXPECT_EQ(shown.substr(0, first.size()), first) << option;
    ExpectModeAsBefore(t.slave, before, option);
    close(t.master);
    close(t.slave);
  }
}

// Without a controlling terminal there is no keyboard to wait for: the run ends at once, and
// standard input, though open and silent, is not read instead.
TEST(KeyWait, WithoutATerminalTheRunDoesNotWait) {
  ScratchDir dir;
  int silent_input[2];
  ASSERT_EQ(pipe(silent_input), 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const std::string binary = ConverterPath();
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    dup2(silent_input[0], 0);
    dup2(out[1], 1);
    close(silent_input[0]);
    close(silent_input[1]);
    close(out[0]);
    close(out[1]);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(silent_input[0]);
  close(out[1]);
  bool hung = false;
  const int status = StatusAfterExit(child, &hung);
  EXPECT_FALSE(hung) << "the run waited for a key with no terminal";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadTerminal(out[0], 100ms), "Usage QUELMOR file.MDL\r\n");
  close(silent_input[1]);
  close(out[0]);
}

}  // namespace
}  // namespace quelmor::test
