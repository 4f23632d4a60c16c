"""Many windows on one base at once: copies of the built program, each with
its keys piped in, do a random mix of bookings, train entries, lists and
look-ups on one folder at the same time.

With --kills, that many copies are killed (SIGKILL) at a random moment of
their run, as a window is that someone closes by force; once all have
ended, one more copy lists the base, which finishes what a killed one left.

What must hold at the end:
- every copy that was not killed ended with exit code 0;
- each train's free seats are its starting count less the whole tickets
  logged for it, and none went below 0: no seat sold twice, none taken
  without its ticket, killed copies' bookings included;
- every train entered is in the base at most once, whole, after the
  starting trains, which are as they were but for their seats; those of
  copies that were not killed all of them;
- the log is whole tickets only, each one a booking that some copy made;
- the side file, if any, is cleared.

usage: stress.py VELMORA [--copies N] [--operations N] [--seconds S]
                 [--traced N] [--kills N] [--seed N]
With --seconds, copies are started for as long as that, N at a time, each
with --operations operations; otherwise N copies run once. --traced runs
that many copies under strace to find the longest wait for a lock. Prints
the figures: operations a second, the longest run of a copy and, traced,
the longest wait.
"""

import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

RECORD = 35
RULE = "-" * 36
STARTING_TRAINS = 12
PAGE_ROWS = 18
# Trains entered in a whole run at most, so that a list knows how many pages
# it may have to page through, and every number entered is its own.
MOST_ENTRIES = 3000
FIRST_ENTERED_NUMBER = 10000
# Enough pauses for a list of the largest base: those not needed are
# dropped by the menu.
LIST_KEYS = "1" + "x" * ((STARTING_TRAINS + MOST_ENTRIES) // PAGE_ROWS + 2)
# Letters for the numbers in answers: a digit or an Esc would be a menu key
# once a refused booking leaves its answers to the menu, which drops letters.
LETTERS = "abcdefghij"


def train_record(number, dest, seat):
    name = dest.encode("cp866")
    return struct.pack("<HB20sH6BHH", number, len(name), name, 100, 0, 1, 0, 8, 0, 9, 10, seat)


def starting_base():
    # A few trains with few seats, so that some bookings find none.
    seats = [2, 3, 5] + [60000] * (STARTING_TRAINS - 3)
    return {number: seat for number, seat in zip(range(1, STARTING_TRAINS + 1), seats)}


def spelled(number):
    return "".join(LETTERS[int(digit)] for digit in str(number))


class Script:
    """The keys of one copy and the bookings and entries they ask for.
    `entry_numbers` gives the number of each train entered, as long as it
    has one."""

    def __init__(self, copy, operations, rng, entry_numbers):
        self.keys = []
        self.names = set()  # passenger names this copy may have logged
        self.entered = []  # train numbers this copy enters
        for op in range(operations):
            kind = rng.choices(["book", "enter", "list", "details"], [5, 2, 1, 2])[0]
            number = next(entry_numbers, None) if kind == "enter" else None
            if kind == "enter" and number is None:
                kind = "details"
            if kind == "book":
                name = f"N{spelled(copy)}x{spelled(op)}"
                self.names.add(name)
                train = rng.randint(1, STARTING_TRAINS)
                # A refused booking leaves its answers to the pause and the
                # menu: letters and Enter only.
                self.keys.append(f"4{train}\r{name}\rPass\rSeat\rx")
            elif kind == "enter":
                self.entered.append(number)
                self.keys.append(f"2{number}\rCity\r100\r1:00\r8:00\r10\r5\rnx")
            elif kind == "list":
                self.keys.append(LIST_KEYS)
            else:
                self.keys.append(f"3{rng.randint(1, STARTING_TRAINS + 3)}\rx")
        self.keys.append("0")

    def data(self):
        return "".join(self.keys).encode("cp866")


def run_copy(binary, folder, script, trace=None, kill_after=None):
    """Runs one copy; gives its exit code (-9 when killed) and its time."""
    command = [binary]
    environment = dict(os.environ)
    if trace:
        command = ["strace", "-f", "-T", "-e", "trace=fcntl", "-o", trace] + command
        environment["ASAN_OPTIONS"] = "detect_leaks=0"  # the leak check cannot run traced
    started = time.monotonic()
    with subprocess.Popen(command, cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, env=environment) as copy:
        try:
            copy.communicate(script.data(), timeout=kill_after if kill_after else 600)
        except subprocess.TimeoutExpired:
            copy.kill()
            copy.wait()
    return copy.returncode, time.monotonic() - started


# A wait for a lock: the blocking call, on the waiting thread, as long as
# strace's -T says it took.
LOCK_WAIT = re.compile(r"fcntl\(\d+, F_OFD_SETLKW, .*\) = 0 <([\d.]+)>")


def longest_wait(trace):
    """The longest wait for a lock that was taken."""
    with open(trace) as lines:
        return max((float(wait.group(1)) for wait in map(LOCK_WAIT.search, lines) if wait),
                   default=0.0)


def parse_log(log):
    """The tickets of the log as (name, train number); fails on anything
    that is not whole tickets."""
    text = log.decode("cp866")
    assert text == "" or text.endswith("\r\n"), "the log ends in part of a line"
    lines = text.split("\r\n")[:-1]
    assert len(lines) % 7 == 0, f"{len(lines)} lines are no whole tickets"
    tickets = []
    for at in range(0, len(lines), 7):
        ticket = lines[at:at + 7]
        labels = ["Name: ", "Passport number: ", "Train number: ", "Destination: ",
                  "Departure: ", "Seat: "]
        for line, label in zip(ticket, labels):
            assert line.startswith(label), f"a ticket torn or mixed: {ticket}"
        assert ticket[6] == RULE, f"a ticket without its rule: {ticket}"
        assert ticket[1] == "Passport number: Pass" and ticket[5] == "Seat: Seat", ticket
        tickets.append((ticket[0][len("Name: "):], int(ticket[2][len("Train number: "):])))
    return tickets


def check(folder, scripts, seats, killed):
    """Checks the files against the scripts; `killed` are the scripts of
    copies that were killed."""
    with open(os.path.join(folder, "kovra.dat"), "rb") as source:
        base = source.read()
    log_path = os.path.join(folder, "kovra.txt")
    log = open(log_path, "rb").read() if os.path.exists(log_path) else b""
    assert set(os.listdir(folder)) <= {"kovra.dat", "kovra.txt", "kovra.dat-journal"}, \
        os.listdir(folder)
    side_file = os.path.join(folder, "kovra.dat-journal")
    if os.path.exists(side_file):
        with open(side_file, "rb") as source:
            assert source.read(4) in (b"", bytes(4)), "the side file is not cleared"
    assert len(base) % RECORD == 0, "part of a record in the base"
    records = [base[at:at + RECORD] for at in range(0, len(base), RECORD)]
    tickets = parse_log(log)
    names = set().union(*(script.names for script in scripts))
    assert all(name in names for name, _ in tickets), "a ticket nobody booked"
    assert len({name for name, _ in tickets}) == len(tickets), "a booking logged twice"
    booked = collections.Counter(number for _, number in tickets)
    for index, (number, seat) in enumerate(seats.items()):
        left = seat - booked[number]
        assert left >= 0, f"train {number}: {booked[number]} tickets for {seat} seats"
        assert records[index] == train_record(number, f"Train {number}", left), \
            f"train {number}: not {left} seats left"
    entered = [struct.unpack_from("<H", record)[0] for record in records[len(seats):]]
    assert len(set(entered)) == len(entered), "a train entered twice"
    wanted = {number for script in scripts for number in script.entered}
    assert set(entered) <= wanted, "a train nobody entered"
    surely = {number for script in scripts if script not in killed for number in script.entered}
    assert surely <= set(entered), "trains entered lost"
    for record in records[len(seats):]:
        number = struct.unpack_from("<H", record)[0]
        assert record == struct.pack("<HB20sH6BHH", number, 4, b"City", 100, 0, 1, 0, 8, 0, 9,
                                     10, 5), f"train {number} is not whole"
    return len(tickets), len(entered)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--copies", type=int, default=8)
    parser.add_argument("--operations", type=int, default=30)
    parser.add_argument("--seconds", type=float, default=0)
    parser.add_argument("--traced", type=int, default=0)
    parser.add_argument("--kills", type=int, default=0)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    if args.traced and shutil.which("strace") is None:
        sys.exit("strace is missing: the longest wait is measured under it")
    rng = random.Random(args.seed)
    scratch = tempfile.mkdtemp(prefix="velmora-stress-")
    folder = os.path.join(scratch, "office")
    os.mkdir(folder)
    seats = starting_base()
    with open(os.path.join(folder, "kovra.dat"), "wb") as out:
        out.write(b"".join(train_record(n, f"Train {n}", s) for n, s in seats.items()))
    scripts, results, waits, killed = [], [], [], []
    started = time.monotonic()
    deadline = started + args.seconds
    entry_numbers = iter(range(FIRST_ENTERED_NUMBER, FIRST_ENTERED_NUMBER + MOST_ENTRIES))
    with concurrent.futures.ThreadPoolExecutor(args.copies) as pool:
        running = set()
        copy = 0
        while True:
            more = copy < args.copies or time.monotonic() < deadline
            while more and len(running) < args.copies:
                script = Script(copy, args.operations, rng, entry_numbers)
                scripts.append(script)
                trace = (os.path.join(scratch, f"trace-{copy}")
                         if copy < args.traced else None)
                # Every so many copies, one that is killed, at a moment
                # within the run a copy takes here.
                kill_after = None
                if not trace and len(killed) < args.kills and rng.random() < 0.5:
                    kill_after = rng.uniform(0.002, 0.15)
                    killed.append(script)
                running.add(pool.submit(run_copy, args.binary, folder, script, trace, kill_after))
                if trace:
                    waits.append(trace)
                copy += 1
                more = copy < args.copies or time.monotonic() < deadline
            if not running:
                break
            done, running = concurrent.futures.wait(
                running, return_when=concurrent.futures.FIRST_COMPLETED)
            results += [future.result() for future in done]
    elapsed = time.monotonic() - started
    codes = collections.Counter(code for code, _ in results)
    assert codes[0] + codes[-9] == len(results) and codes[0] >= len(results) - len(killed), \
        f"exit codes: {dict(codes)}"
    # A window opening the base finishes what a killed one left.
    lister = Script(len(scripts), 0, rng, iter(()))
    lister.keys = [LIST_KEYS, "0"]
    assert run_copy(args.binary, folder, lister)[0] == 0, "the list after the kills failed"
    tickets, entered = check(folder, scripts, seats, killed)
    operations = sum(len(script.keys) - 1 for script in scripts)
    print(f"{len(scripts)} copies, {args.copies} at a time, {operations} operations in "
          f"{elapsed:.1f} s: {operations / elapsed:.0f} operations a second; "
          f"{tickets} tickets, {entered} trains entered, {codes[-9]} copies killed; "
          f"longest copy {max(seconds for _, seconds in results):.2f} s")
    for trace in waits:
        print(f"longest wait for a lock, traced copy: {longest_wait(trace) * 1000:.1f} ms")
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
