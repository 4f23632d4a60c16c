"""Runs the built velmora in a tmux terminal of 80x25 and reads its screen.

Every Terminal has a tmux server of its own (its own socket), so test files
can run in parallel. The program runs under `sh -c`, which records the
terminal modes (`stty -g`) before and after it and its exit code, in a
control folder beside the program's working folder.
"""

import atexit
import contextlib
import itertools
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from steps import MENU

ROWS = 25
COLUMNS = 80
# Long enough for a sanitizer build on a busy machine; only a hang reaches it.
DEADLINE_SECONDS = 10.0
POLL_SECONDS = 0.02

BINARY = None  # the program under test, from the command line (main())
SCRATCH = None  # the folder of this run's test folders (main())

# Without TMUX, so that tests started inside tmux get servers of their own.
_TMUX_ENV = {name: value for name, value in os.environ.items() if name != "TMUX"}
_TMUX_ENV["LANG"] = "C.UTF-8"
_sockets = itertools.count()
_open_terminals = set()  # whose tmux server may still run


def _numbered(rows):
    return "\n".join(f"{number:2}|{row}" for number, row in enumerate(rows, start=1))


def _tmux(socket, *args):
    return subprocess.run(["tmux", "-L", socket, *args], env=_TMUX_ENV,
                          capture_output=True, text=True, check=False)


def _clean_up():
    for term in list(_open_terminals):
        term.close()
    shutil.rmtree(SCRATCH, ignore_errors=True)


def _on_sigterm(signal_number, frame):
    # ctest ends a test that runs past its TIMEOUT; leave nothing behind.
    _clean_up()
    os._exit(1)


class Terminal:
    """One run of the program in a tmux pane of exactly 80x25."""

    def __init__(self, folder, control, piped_keys=None, file_limit_blocks=None,
                 environment=None, umask=None, wrapper=None):
        """Starts the program in `folder`.

        piped_keys: bytes fed to standard input through a pipe instead of the
        keyboard. file_limit_blocks: `ulimit -f` (512-byte blocks) for the
        program only. environment: variables set for the program only.
        umask: the file mode creation mask, as an octal text. wrapper: a shell
        command line that runs the program where it says {program}.
        """
        self.control = control
        os.makedirs(control, exist_ok=True)
        self.socket = f"velmora-e2e-{os.getpid()}-{next(_sockets)}"
        self.socket_path = ""  # known once the server runs
        program = shlex.quote(BINARY)
        if environment:
            settings = " ".join(shlex.quote(f"{name}={value}")
                                for name, value in environment.items())
            program = f"env {settings} {program}"
        if piped_keys is not None:
            octal = "".join(f"\\{byte:03o}" for byte in piped_keys)
            program = f"printf '{octal}' | {program}"
        if file_limit_blocks is not None:
            program = f"(ulimit -f {file_limit_blocks}; exec {program})"
        if umask is not None:
            program = f"(umask {umask}; {program})"
        if wrapper is not None:
            program = wrapper.format(program=program)
        script = (f"cd {shlex.quote(folder)} && stty -g > {self._file('before')}; "
                  f"{program}; code=$?; stty -g > {self._file('after')}; "
                  f"echo $code > {self._file('exitcode')}; exec sleep 600")
        config = self._file("tmux.conf")
        with open(config, "w") as out:
            out.write(f"set -g default-size {COLUMNS}x{ROWS}\nset -g status off\n")
        _open_terminals.add(self)
        # window-size manual keeps 80x25 whatever attaches; tmux 3.3 refuses
        # it in the config file, so it is set right after the session.
        started = _tmux(self.socket, "-f", config, "new-session", "-d",
                        "-x", str(COLUMNS), "-y", str(ROWS), "-e", "LANG=C.UTF-8",
                        "sh -c " + shlex.quote(script),
                        ";", "set", "-g", "window-size", "manual")
        if started.returncode != 0:
            raise RuntimeError(f"tmux did not start: {started.stderr}")
        self.socket_path = _tmux(self.socket, "display", "-p", "#{socket_path}").stdout.strip()

    def _file(self, name):
        return os.path.join(self.control, name)

    def close(self):
        """Ends the tmux server, the program with it, and removes its socket,
        which tmux leaves behind."""
        _tmux(self.socket, "kill-server")
        if self.socket_path:
            with contextlib.suppress(FileNotFoundError):
                os.unlink(self.socket_path)
        _open_terminals.discard(self)

    def type(self, text):
        """Types the characters of `text` literally (UTF-8 for Cyrillic)."""
        _tmux(self.socket, "send-keys", "-l", text)

    def press(self, *keys):
        """Presses keys by their tmux names: Enter, Escape, C-c, Up, F1, ..."""
        _tmux(self.socket, "send-keys", *keys)

    def send_bytes(self, data):
        """Sends raw bytes to the program, all in one write, as a terminal
        sends the bytes of one key."""
        _tmux(self.socket, "send-keys", "-H", *(f"{byte:02x}" for byte in data))

    def tty(self):
        """The path of the pane's terminal device."""
        return _tmux(self.socket, "display", "-p", "#{pane_tty}").stdout.strip()

    def resize(self, columns, rows):
        """Makes the window `columns` by `rows`, as a user dragging it would."""
        _tmux(self.socket, "resize-window", "-x", str(columns), "-y", str(rows))

    def screen(self):
        """The 25 rows of the screen, trailing blanks stripped."""
        text = _tmux(self.socket, "capture-pane", "-p").stdout
        rows = [row.rstrip() for row in text.split("\n")[:ROWS]]
        return rows + [""] * (ROWS - len(rows))

    def cursor(self):
        """The cursor's column and row, counted from 1."""
        x, y = _tmux(self.socket, "display", "-p", "#{cursor_x} #{cursor_y}").stdout.split()
        return int(x) + 1, int(y) + 1

    def wait_until(self, test, what):
        """Polls the screen until test(rows) holds; returns those rows."""
        deadline = time.monotonic() + DEADLINE_SECONDS
        while True:
            rows = self.screen()
            if test(rows):
                return rows
            if time.monotonic() > deadline:
                ended = self._read("exitcode")
                state = f"ended with {ended.strip()}" if ended else "still running"
                raise AssertionError(
                    f"screen never showed {what} (program {state}):\n{_numbered(rows)}")
            time.sleep(POLL_SECONDS)

    def wait_for(self, text, row=None):
        """Waits until `text` shows on `row` (counted from 1) or on any row;
        its trailing blanks are not looked for, as the screen drops them."""
        text = text.rstrip()
        if row is None:
            return self.wait_until(lambda rows: any(text in r for r in rows), repr(text))
        return self.wait_until(lambda rows: text in rows[row - 1], f"{text!r} on row {row}")

    def _read(self, name):
        try:
            with open(self._file(name)) as source:
                return source.read()
        except FileNotFoundError:
            return ""

    def exit_code(self):
        """Waits for the program to end and gives its exit code as sh saw it."""
        deadline = time.monotonic() + DEADLINE_SECONDS
        while not self._read("exitcode").endswith("\n"):
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end")
            time.sleep(POLL_SECONDS)
        return int(self._read("exitcode"))

    def modes_before(self):
        return self._read("before")

    def modes_after(self):
        """The terminal modes once the program has ended."""
        self.exit_code()
        return self._read("after")

    def program_pid(self):
        """The program's process, a child of the pane's shell or of a
        wrapper that it runs."""
        waiting = [int(_tmux(self.socket, "display", "-p", "#{pane_pid}").stdout)]
        while waiting:
            parent = waiting.pop()
            with contextlib.suppress(FileNotFoundError):
                with open(f"/proc/{parent}/task/{parent}/children") as source:
                    children = [int(child) for child in source.read().split()]
                for child in children:
                    with contextlib.suppress(FileNotFoundError):
                        if os.path.realpath(f"/proc/{child}/exe") == os.path.realpath(BINARY):
                            return child
                waiting += children
        raise AssertionError("the program is not running")

    def send_signal(self, signal_number):
        os.kill(self.program_pid(), signal_number)


class TerminalTest(unittest.TestCase):
    """A test with a fresh working folder and terminals that are always closed."""

    def setUp(self):
        self.root = tempfile.mkdtemp(dir=SCRATCH)
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.folder = os.path.join(self.root, "work")
        os.mkdir(self.folder)
        self.runs = itertools.count()

    def launch(self, **options):
        """Starts the program in the working folder; see Terminal."""
        control = os.path.join(self.root, f"control-{next(self.runs)}")
        term = Terminal(self.folder, control, **options)
        self.addCleanup(term.close)
        return term

    def start(self, **options):
        """Starts the program and waits for its menu."""
        term = self.launch(**options)
        term.wait_for(MENU[-1], row=len(MENU))
        return term

    def path(self, name):
        return os.path.join(self.folder, name)

    def write_file(self, name, data):
        with open(self.path(name), "wb") as out:
            out.write(data)

    def read_file(self, name):
        with open(self.path(name), "rb") as source:
            return source.read()

    def assertRow(self, rows, number, wanted):
        """Row `number` (from 1) is the text `wanted`, trailing blanks aside,
        or matches the compiled pattern `wanted` whole."""
        row = rows[number - 1]
        matches = (wanted.fullmatch(row) is not None if isinstance(wanted, re.Pattern)
                   else row == wanted.rstrip())
        if not matches:
            self.fail(f"row {number} is {row!r}, expected {wanted!r}; screen:\n"
                      + _numbered(rows))

    def assertScreen(self, rows, expected):
        """All 25 rows as assertRow has them; `expected` gives the top rows,
        and the rows below it are empty."""
        want = list(expected) + [""] * (ROWS - len(expected))
        for number, wanted in enumerate(want, start=1):
            self.assertRow(rows, number, wanted)


def main():
    """Runs the file's tests against the program named on the command line."""
    global BINARY, SCRATCH
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} PATH_TO_VELMORA [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    SCRATCH = tempfile.mkdtemp(prefix="velmora-e2e-")
    atexit.register(_clean_up)
    signal.signal(signal.SIGTERM, _on_sigterm)
    result = unittest.main(exit=False, verbosity=2).result
    passed = result.wasSuccessful()
    # A failed subtest stands for the test it is part of; the test's id is
    # __main__.CLASS.METHOD, and unittest takes CLASS.METHOD.
    failed = dict.fromkeys(getattr(test, "test_case", test).id().removeprefix("__main__.")
                           for test, _ in result.failures + result.errors)
    for name in failed:
        print(f"rerun it alone: python3 {sys.argv[0]} {BINARY} {name}")
    print(f"{os.path.basename(sys.argv[0])}: {result.testsRun} tests run, "
          f"{'all passed' if passed else 'FAILED'}")
    sys.exit(0 if passed else 1)
