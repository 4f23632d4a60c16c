"""The office's files as the fault tests read them, the program run on them
with its keys piped in, and what must hold of them once a window has opened
the base again after a failure, a kill or a power cut (the booking's
invariant 8): every train's seats taken equal its whole tickets in the log,
both ways, every record is whole, the log is the old log and whole tickets,
and the side file is cleared or not there."""

import collections
import functools
import os
import re
import subprocess

RECORD = 35
SIDE_FILE = "kovra.dat-journal"
FILES = ("kovra.dat", "kovra.txt", SIDE_FILE)
# A side file that an earlier booking left cleared: its mark written over
# with zeros, the rest as that booking wrote it.
CLEARED_SIDE_FILE = bytes(4) + bytes(range(1, 247))
TICKET = re.compile(rb"Name: [^\r\n]*\r\nPassport number: [^\r\n]*\r\nTrain number: (\d+)\r\n"
                    rb"Destination: [^\r\n]*\r\nDeparture: [^\r\n]*\r\nSeat: [^\r\n]*\r\n-{36}\r\n")


# One call that the fault shim counted (fault_shim.c): its kind, its number
# among them, the name the file was opened by, the errno it failed with or
# None, and its notes.
Call = collections.namedtuple("Call", "kind number target error notes")


def read_trace(path):
    """The calls of a trace that the shim wrote, in order: the Nth of them
    is the call that "call:N" meets."""
    calls = []
    with open(path) as lines:
        for line in lines:
            kind, number, target, outcome, *notes = line.split()
            calls.append(Call(kind, int(number), target, None if outcome == "ok" else int(outcome),
                              notes))
    return calls


def records(base):
    return [base[at:at + RECORD] for at in range(0, len(base), RECORD)]


def train_number(record):
    return int.from_bytes(record[:2], "little")


def seats(record):
    return int.from_bytes(record[RECORD - 2:], "little")


def ticket_trains(text):
    """The train numbers of the whole tickets that `text` is made of, in
    order; None when anything else is in it."""
    numbers, at = [], 0
    while at < len(text):
        found = TICKET.match(text, at)
        if not found:
            return None
        numbers.append(int(found.group(1)))
        at = found.end()
    return numbers


def cleared(side_file):
    """Not there, or telling of no booking: its mark zeros, or too short to
    hold one (made, and never written)."""
    return side_file is None or len(side_file) < 4 or side_file[:4] == bytes(4)


def read_office(folder):
    """The files of the office in `folder` that are there, by name, read
    through a link where a name is one."""
    files = {}
    for name in FILES:
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as source:
                files[name] = source.read()
    return files


def write_office(folder, files):
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


@functools.cache
def asan_runtime(binary):
    """The sanitizer runtime that a test build links, to be preloaded before
    a shim so that its wrappers hand the calls on to the shim; None for a
    build without it."""
    linked = subprocess.run(["ldd", binary], capture_output=True, text=True, check=False).stdout
    found = re.search(r"libasan\.so\S*\s+=>\s+(\S+)", linked)
    return found.group(1) if found else None


def preload(binary, shim):
    return " ".join(filter(None, [asan_runtime(binary), shim]))


def run_piped(binary, folder, keys, environment=None, command=()):
    """Runs the program in `folder` with `keys` piped in and the screen's
    output thrown away; gives its exit code, -9 for a kill. `command` is
    put in front, as strace is."""
    # A leak check after a kill or at a failure stop reports nothing of the
    # files.
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", **(environment or {}))
    done = subprocess.run([*command, binary], cwd=folder, input=keys.encode(),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                          timeout=60, check=False)
    return done.returncode


class OfficeChecks:
    """Assertions for a unittest.TestCase."""

    def assertOfficeHolds(self, start, now, entered=()):
        """`now`, the files once a window opened the base again after
        `start`, hold together: the starting trains unchanged but for their
        counts, then a first part of the trains `entered`, in order; the
        starting log, then whole tickets only; as many seats taken from each
        train as it has new tickets; the side file finished."""
        base = now.get("kovra.dat", b"")
        self.assertEqual(len(base) % RECORD, 0, "part of a record")
        starting, trains = records(start.get("kovra.dat", b"")), records(base)
        self.assertGreaterEqual(len(trains), len(starting), "trains gone")
        numbers = [train_number(record) for record in starting]
        self.assertEqual(len(set(numbers)), len(numbers), "a test base needs one train a number")
        taken = collections.Counter()
        for old, new in zip(starting, trains):
            self.assertEqual(new[:RECORD - 2], old[:RECORD - 2], "a train changed but its count")
            taken[train_number(old)] += seats(old) - seats(new)
        added = trains[len(starting):]
        self.assertEqual(added, list(entered[:len(added)]),
                         "added records are not the trains entered, in their order")
        old_log, log = start.get("kovra.txt", b""), now.get("kovra.txt", b"")
        self.assertEqual(log[:len(old_log)], old_log, "the old log changed")
        tickets = ticket_trains(log[len(old_log):])
        self.assertIsNotNone(tickets, "the log holds more than whole tickets")
        self.assertEqual({number: count for number, count in taken.items() if count},
                         dict(collections.Counter(tickets)),
                         "seats taken by train differ from its new tickets")
        self.assertTrue(cleared(now.get(SIDE_FILE)), "the side file is not finished")
