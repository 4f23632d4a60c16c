"""The window of 80x24 that most terminals open with, stops from outside,
a vanished output and closed standard descriptors, each with the
terminal's modes checked."""

import contextlib
import os
import shlex
import signal
import subprocess
import termios
import time

import terminal
from kovra import TVER_TRAIN
from steps import (BOOKING_FIELDS, ENTRY_FIELDS, MENU, PAUSE, PROMPT_ROW_UNDER_MENU,
                   TRAIN_NUMBER_PROMPT, at_train_number, end_pause, fill, runtime_error,
                   start_booking)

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
        term.wait_for("Please make this window at least 80 columns wide and 24 rows high.", row=1)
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

    def test_vanished_output_ends_the_program_at_once_at_the_menu_and_at_a_field(self):
        # The output is a pipe whose reader takes the first byte of the menu
        # and leaves when told, while the program waits at the menu or at
        # the train number field: the program ends with the write fault at
        # once, without another key.
        for place, keys in (("the menu", ""), ("a field", "3")):
            with self.subTest(place=place):
                files = {name: os.path.join(self.root, f"{place}-{name}".replace(" ", "-"))
                         for name in ("code", "got", "leave")}
                quoted = {name: shlex.quote(path) for name, path in files.items()}
                wrapper = (f"({{program}}; echo $? > {quoted['code']}) | "
                           f"(head -c1 > /dev/null; touch {quoted['got']}; "
                           f"while [ ! -e {quoted['leave']} ]; do sleep 0.02; done)")
                term = self.launch(wrapper=wrapper)
                wait_for_file(files["got"])
                pid = term.program_pid()
                if keys:
                    writes = write_calls(pid)
                    term.type(keys)
                    wait_until(lambda: write_calls(pid) > writes, "the field drawn")
                open(files["leave"], "w").close()
                wait_for_file(files["code"], written=True)
                with open(files["code"]) as source:
                    self.assertEqual(int(source.read()), 160)
                self.assertEqual(term.modes_after(), term.modes_before())
                term.close()


class DescriptorsTest(terminal.TerminalTest):

    def test_closed_standard_input_or_output_stops_with_103_and_changes_nothing(self):
        for closed, shown in (("<&-", [runtime_error(103)]), (">&-", [])):
            with self.subTest(closed=closed):
                term = self.launch(wrapper="{program} " + closed)
                self.assertEqual(term.exit_code(), 103)
                self.assertScreen(term.screen(), shown)
                self.assertEqual(term.modes_after(), term.modes_before())
                term.close()

    def test_no_file_takes_a_closed_standard_error(self):
        self.write_file("kovra.dat", TVER_TRAIN)
        term = self.start(wrapper="{program} 2>&-")
        start_booking(term, "7")
        fill(term, BOOKING_FIELDS, [])
        pid = term.program_pid()
        self.assertEqual(os.readlink(f"/proc/{pid}/fd/2"), "/dev/null")
        for fd in (0, 1):
            self.assertEqual(os.readlink(f"/proc/{pid}/fd/{fd}"), term.tty())
        fill(term, BOOKING_FIELDS, ["Ivan", "4510 1", "1"])
        end_pause(term)
        term.type("0")
        self.assertEqual(term.exit_code(), 0)
        self.assertIn(b"Name: Ivan\r\n", self.read_file("kovra.txt"))


def wait_until(test, what):
    """Polls `test` until it holds."""
    deadline = time.monotonic() + terminal.DEADLINE_SECONDS
    while not test():
        if time.monotonic() > deadline:
            raise AssertionError(f"never saw {what}")
        time.sleep(terminal.POLL_SECONDS)


def wait_for_file(path, written=False):
    """Waits until the file at `path` exists, and with `written` holds something."""
    wait_until(lambda: os.path.exists(path) and (not written or os.path.getsize(path) > 0), path)


def write_calls(pid):
    """The write(2) calls the process has made so far."""
    with open(f"/proc/{pid}/io") as source:
        return int(next(line for line in source if line.startswith("syscw:")).split()[1])


if __name__ == "__main__":
    terminal.main()
