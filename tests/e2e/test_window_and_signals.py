"""The window of 80x24 that most terminals open with, stops from outside
and a vanished output, each with the terminal's modes checked."""

import contextlib
import os
import shlex
import signal
import subprocess
import termios
import time

import terminal
from kovra import TVER_TRAIN
from steps import (ENTRY_FIELDS, MENU, PAUSE, PROMPT_ROW_UNDER_MENU, TRAIN_NUMBER_PROMPT,
                   at_train_number, end_pause, fill)

FOREGROUND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "foreground.py")
# The program as a job-control shell runs it, in the foreground group of
# its own, so that SIGTSTP really stops it.
AS_A_JOB = f"python3 {shlex.quote(FOREGROUND)} {{program}}"


@contextlib.contextmanager
def opened(path):
    """The terminal at `path`, opened from outside without becoming ours."""
    fd = os.open(path, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        yield fd
    finally:
        os.close(fd)


def tty_modes(path):
    """`stty -g` of the terminal at `path`."""
    with opened(path) as fd:
        return subprocess.run(["stty", "-g"], stdin=fd, capture_output=True, text=True,
                              check=True).stdout


def is_raw(path):
    """No line editing, echo or signal keys: the modes the program sets."""
    with opened(path) as fd:
        lflag = termios.tcgetattr(fd)[3]
    return lflag & (termios.ICANON | termios.ECHO | termios.ISIG) == 0


def wait_for_state(pid, wanted):
    """Waits until the process's state letter in /proc is `wanted`."""
    deadline = time.monotonic() + terminal.DEADLINE_SECONDS
    while True:
        with open(f"/proc/{pid}/stat") as source:
            state = source.read().rsplit(")", 1)[1].split()[0]
        if state == wanted:
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"process {pid} is in state {state}, not {wanted}")
        time.sleep(terminal.POLL_SECONDS)


class WindowTest(terminal.TerminalTest):

    def test_80x24_shows_the_rows_that_hold_the_cursor(self):
        self.write_file("kovra.dat", TVER_TRAIN)
        term = self.start()
        term.resize(80, 24)
        at_train_number(term, "3")
        # Enter alone keeps the field waiting one row further down, until
        # the cursor is on row 25 of the screen.
        for _ in range(24 - PROMPT_ROW_UNDER_MENU):
            term.press("Enter")
        rows = term.wait_until(lambda rows: term.cursor() == (1, 24), "the cursor on row 24")
        self.assertScreen(rows, MENU + ["", TRAIN_NUMBER_PROMPT])
        term.press("Enter")
        rows = term.wait_until(lambda rows: rows[0] == MENU[1], "the screen from row 2 on")
        self.assertScreen(rows, MENU[1:] + ["", TRAIN_NUMBER_PROMPT])
        self.assertEqual(term.cursor(), (1, 24))
        # Typed at row 25, the number scrolls the screen; the details are
        # a new screen from row 1.
        term.type("7")
        term.wait_for("7", row=24)
        term.press("Enter")
        rows = term.wait_for(PAUSE, row=12)
        self.assertRow(rows, 1, "Train information")
        self.assertRow(rows, 3, "Number:      7")
        self.assertEqual(term.cursor(), (26, 12))
        term.resize(80, 23)
        term.wait_for("Please make this window at least 80 columns", row=1)
        term.resize(80, 25)
        term.wait_for(PAUSE, row=12)
        end_pause(term)
        term.type("0")
        self.assertEqual(term.exit_code(), 0)
        self.assertEqual(term.modes_after(), term.modes_before())


class StopTest(terminal.TerminalTest):

    def test_stop_and_continue_at_a_field(self):
        term = self.start(wrapper=AS_A_JOB)
        term.type("2")
        fill(term, ENTRY_FIELDS, ["12"])
        term.wait_for("Destination:", row=4)
        term.type("Твер")
        pid = term.program_pid()
        tty = term.tty()
        self.assertTrue(is_raw(tty))

        term.send_signal(signal.SIGTSTP)
        wait_for_state(pid, "T")
        self.assertEqual(tty_modes(tty), term.modes_before())
        # What the shell writes meanwhile is painted over on the way back.
        with open(tty, "w") as out:
            out.write("\x1b[H\x1b[2J[1]+  Stopped    velmora\r\n$ ")

        term.send_signal(signal.SIGCONT)
        rows = term.wait_until(lambda rows: rows[0] == "Enter train info", "the screen again")
        self.assertScreen(rows, ["Enter train info", "", "Number:          12",
                                 "Destination:     Твер"])
        self.assertEqual(term.cursor(), (22, 4))
        self.assertTrue(is_raw(tty))

        term.type("ь")
        term.press("Enter")
        rows = term.wait_for("Distance [km]:", row=5)
        self.assertRow(rows, 4, "Destination:     Тверь")
        term.press("C-z")  # typed, Ctrl-Z is a key like others: not stored
        term.press("C-c")
        self.assertEqual(term.exit_code(), 255)
        self.assertEqual(term.modes_after(), term.modes_before())

    def test_vanished_output_stops_with_the_write_fault_and_restores_the_terminal(self):
        # The output is a pipe whose reader leaves after the first byte of the
        # menu; the next write, the one that menu key 3 makes, fails.
        code_file = os.path.join(self.root, "program-exit-code")
        gone_file = os.path.join(self.root, "reader-gone")
        wrapper = (f"({{program}}; echo $? > {shlex.quote(code_file)}) | "
                   f"(head -c1 > /dev/null; touch {shlex.quote(gone_file)})")
        term = self.launch(wrapper=wrapper)
        deadline = time.monotonic() + terminal.DEADLINE_SECONDS
        while not os.path.exists(gone_file):
            self.assertLess(time.monotonic(), deadline, "the reader never left")
            time.sleep(terminal.POLL_SECONDS)
        term.type("3")
        term.exit_code()  # the pipeline's, once the program has ended
        with open(code_file) as source:
            self.assertEqual(int(source.read()), 160)
        self.assertEqual(term.modes_after(), term.modes_before())

if __name__ == "__main__":
    terminal.main()
