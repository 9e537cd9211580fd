#!/usr/bin/python3
"""Runs a program on a pseudo-terminal of its own, as a user at the keyboard would, and presses
one key when the program is seen to wait for it: its message has shown and the terminal has been
switched out of line mode with echo off (by the program, or by wine's console, which takes the
terminal over). A key sent earlier would be echoed by the terminal itself, not by the program.

Usage: key-on-terminal.py [--stdin-null] TEXT KEYS LIMIT OUT program args...
  TEXT   what the program shows before it waits
  KEYS   the bytes of the key, as a Python string literal ('x', '\\033[A', '\\r')
  LIMIT  seconds that any one step may take before the run counts as hung
  OUT    file that receives everything the terminal showed

Prints one line per problem found (nothing when the run behaved) and exits 0, or exits 2 when
it could not run the program at all:
- the message did not show, or the terminal never went out of line mode, or the program ended
  before the key (it did not wait);
- the program had ended 0.5 s after it was seen waiting (still no key sent);
- after the key, the program did not end, or did not end with status 1;
- the terminal's mode afterwards differs from its mode before the run.
The caller decides whether the key was echoed from OUT (it knows which byte to look for).
"""

import ast
import os
import select
import sys
import termios
import time
import tty

STILL_WAITING_SECONDS = 0.5


def main(argv):
    stdin_null = False
    if argv and argv[0] == "--stdin-null":
        stdin_null = True
        argv = argv[1:]
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    text = argv[0].encode()
    keys = ast.literal_eval("'" + argv[1] + "'").encode("latin-1")
    limit = float(argv[2])
    out_path = argv[3]
    program = argv[4:]

    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    pid = os.fork()
    if pid == 0:
        try:
            os.setsid()
            os.close(master)
            tty_fd = os.open(os.ttyname(slave), os.O_RDWR)  # becomes the controlling terminal
            os.close(slave)
            stdin = os.open("/dev/null", os.O_RDONLY) if stdin_null else tty_fd
            os.dup2(stdin, 0)
            os.dup2(tty_fd, 1)
            os.dup2(tty_fd, 2)
            os.execvp(program[0], program)
        finally:
            os._exit(127)

    shown = bytearray()
    problems = []
    status = None

    def read_some(seconds):
        ready, _, _ = select.select([master], [], [], seconds)
        if not ready:
            return False
        try:
            got = os.read(master, 65536)
        except OSError:
            return False
        shown.extend(got)
        return len(got) > 0

    def ended():
        nonlocal status
        if status is None:
            got, raw_status = os.waitpid(pid, os.WNOHANG)
            if got == pid:
                status = raw_status
        return status is not None

    def waiting_mode():
        lflag = termios.tcgetattr(slave)[3]
        return not lflag & termios.ICANON and not lflag & termios.ECHO

    def wait_for(condition, seconds):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline:
                return False
            read_some(0.01)
        return True

    def status_text():
        if os.WIFEXITED(status):
            return "status %d" % os.WEXITSTATUS(status)
        return "signal %d" % os.WTERMSIG(status)

    seen_waiting = wait_for(lambda: ended() or (text in shown and waiting_mode()), limit)
    if not seen_waiting or ended():
        if text not in shown:
            problems.append("the message did not show")
        elif ended():
            problems.append("it did not wait (%s before any key)" % status_text())
        else:
            problems.append("the terminal did not leave line mode with echo off")
    else:
        # Not a synchronisation: a run that waits is still waiting, however long this takes.
        wait_for(ended, STILL_WAITING_SECONDS)
        if ended():
            problems.append("it did not wait (%s before any key)" % status_text())
        else:
            os.write(master, keys)
            if not wait_for(ended, limit):
                problems.append("the key did not end the wait")
            elif status_text() != "status 1":
                problems.append("%s after the key, not status 1" % status_text())
    if not ended():
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    # Wine's console hands the terminal back when it ends, which may be a moment after the
    # program has ended.
    if not wait_for(lambda: termios.tcgetattr(slave) == before, limit):
        problems.append("the terminal's mode was not restored")
    while read_some(0):
        pass
    with open(out_path, "wb") as out:
        out.write(shown)
    for problem in problems:
        print(problem)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
