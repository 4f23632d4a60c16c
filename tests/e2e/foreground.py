"""Runs a command as a job-control shell runs a job: in a process group of
its own that holds the terminal's foreground, so that a stop signal really
stops it. Waits for it to end, through any stops, and exits with its exit
code, or 128 plus the signal that ended it.

Usage: foreground.py COMMAND [ARGUMENT...]
"""

import os
import signal
import sys


def take_foreground():
    # The calling group may be in the background here: no SIGTTOU for that.
    previous = signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(sys.stdin.fileno(), os.getpgrp())
    signal.signal(signal.SIGTTOU, previous)


def main():
    child = os.fork()
    if child == 0:
        os.setpgid(0, 0)
        take_foreground()
        os.execvp(sys.argv[1], sys.argv[1:])
    _, status = os.waitpid(child, 0)
    take_foreground()
    code = os.waitstatus_to_exitcode(status)
    sys.exit(code if code >= 0 else 128 - code)


if __name__ == "__main__":
    main()
