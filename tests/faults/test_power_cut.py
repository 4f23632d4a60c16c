"""Power cuts at every moment of an entry and two bookings.

A run of the program is recorded with strace: every change to kovra.dat,
kovra.txt and the side file kovra.dat-journal (its writes, cuts, creates and
removals) and every sync of a file or of their folder, in order. From the
recording the disk is modelled: what a file held at its last sync is on the
disk, and of what was written to it since, any part may be too; a name made
or removed since the folder's last sync may be there or not. At every
moment between two calls, the states a power cut can leave are:
- none of the unsynced changes, and all of them;
- one file with any of its unsynced changes, each write whole or torn at a
  512-byte sector boundary (the sectors before it written and those after
  it not, or the other way round), while the other files have none of
  theirs, or all;
- a new name gone, or a removed one back, while the rest has none or all.
The program then runs on each state: the list (which must not stop at a
torn record) and a booking of the same train. After that every record is
whole, the trains entered are a first part of those typed, the log is the
old log and whole tickets with the last booking's last, every train's seats
taken equal its whole tickets in the log, both ways, and the side file is
cleared or not there. Where a kill leaves the page cache whole, a power cut
leaves only what was synced: so this tries the booking's invariants 1, 2
and 4 (trains/booking.h), that each write is on the disk before the next
that relies on it, and 5, that nothing of an old torn ticket outlives the
cut that made room for the next, against invariant 8.

usage: test_power_cut.py VELMORA [--all] [unittest options]
Without --all (make test) every third state of each run is tried; with --all
every state (make faults).
"""

import concurrent.futures
import os
import re
import shutil
import struct
import sys
import tempfile
import unittest

import office_check
from office_check import CLEARED_SIDE_FILE, FILES, RECORD

SECTOR = 512
SAMPLE_EVERY = 3  # the states tried without --all: every third
# Changes since a sync of one file whose every subset is tried; of more,
# every first part, and every first part but one.
MOST_SUBSETS = 5
PARALLEL_RUNS = min(8, os.cpu_count() or 1)
# Its seat count lies on both sides of a sector boundary: bytes 13823 and
# 13824 of the base. 256 seats booked to 255 changes both bytes.
BOOKED_INDEX = 394
BASE_TRAINS = 400

BINARY = None
EVERY_STATE = False  # --all


def train(number, seat, dest=b"City"):
    return struct.pack("<HB20sH6BHH", number, len(dest), dest, 100, 0, 1, 0, 8, 0, 9, 10, seat)


def ticket(name, number, passport="Pass", seat="Seat"):
    lines = [f"Name: {name}", f"Passport number: {passport}", f"Train number: {number}",
             "Destination: City", "Departure: 08:00", f"Seat: {seat}", "-" * 36]
    return "".join(line + "\r\n" for line in lines).encode("cp866")


STARTING_BASE = b"".join(train(1000 + i, 256 if i == BOOKED_INDEX else 50)
                         for i in range(BASE_TRAINS))
EARLIER_LOG = ticket("Earlier", 1001)
BOOKED_NUMBER = 1000 + BOOKED_INDEX
ENTERED = (train(55, 12, b"Kazan"), train(56, 5, b"Omsk"))
# Fields of a console line's length: the second booking's side file and
# ticket pass a sector boundary.
LONG = "x" * 120
CUT_KEYS = ("2" + "55\rKazan\r100\r1:00\r8:00\r10\r12\r" + "y"
            + "56\rOmsk\r100\r1:00\r8:00\r10\r5\r" + "n" + " "
            + f"4{BOOKED_NUMBER}\rCut\rPass\rSeat\r" + " "
            + f"4{BOOKED_NUMBER}\r{LONG}\r{LONG}\r{LONG}\r" + " 0")
# The list, with a key for each of its pauses, then a booking.
LIST_PAUSES = (BASE_TRAINS + len(ENTERED)) // 18 + 1
AFTER_KEYS = "1" + " " * LIST_PAUSES + f"4{BOOKED_NUMBER}\rAfter\rPass\rSeat\r" + " 0"
AFTER_TICKET = ticket("After", BOOKED_NUMBER)

CALL = re.compile(r"^\d+ +(\w+)\((.*)\) += (-?\d+)")
ESCAPED = re.compile(r"\\x([0-9a-f]{2})")


def unescape(text):
    return bytes(int(code, 16) for code in ESCAPED.findall(text))


def arguments(text):
    """The arguments of a traced call: descriptors with their paths, hex
    strings, numbers and flags."""
    found = []
    for part in re.finditer(r'(\d+)<([^>]*)>|"((?:\\x[0-9a-f]{2})*)"|([\w|]+)', text):
        fd, path, string, word = part.groups()
        if fd is not None:
            found.append((int(fd), unescape(path).decode()))
        elif string is not None:
            found.append(unescape(string))
        else:
            found.append(word)
    return found


def strace(trace):
    return ["strace", "-f", "-qq", "-xx", "-y", "-s", "65536", "-e", "signal=none", "-o", trace,
            "-e", "trace=openat,read,write,pwrite64,lseek,ftruncate,fdatasync,fsync,unlink,close"]


def recorded_changes(trace, folder):
    """The changes to the program's files and the syncs, in order:
    ("write", name, offset, bytes), ("cut", name, length), ("create", name),
    ("remove", name), ("sync", name) and ("folder sync",)."""
    changes, positions = [], {}
    with open(trace) as lines:
        for line in lines:
            call = CALL.match(line)
            if not call or int(call.group(3)) < 0:
                continue
            name, result, args = call.group(1), int(call.group(3)), arguments(call.group(2))
            if name in ("openat", "unlink"):
                # The name is the first string: openat's second argument.
                named = unescape(call.group(2).split(",")[name == "openat"])
                path = os.path.basename(named.decode())
                if name == "openat":
                    positions[result] = 0
                if path in FILES and name == "unlink":
                    changes.append(("remove", path))
                elif path in FILES and "O_CREAT" in call.group(2):
                    changes.append(("create", path))
                continue
            fd, path = args[0]
            file = os.path.basename(path)
            if name == "lseek":
                positions[fd] = result
            elif name == "read":
                positions[fd] = positions.get(fd, 0) + result
            elif name == "close":
                positions.pop(fd, None)
            elif name in ("fsync", "fdatasync") and path == folder:
                changes.append(("folder sync",))
            elif file not in FILES:
                continue
            elif name == "write":
                changes.append(("write", file, positions[fd], args[1][:result]))
                positions[fd] += result
            elif name == "pwrite64":
                changes.append(("write", file, int(args[3]), args[1][:result]))
            elif name == "ftruncate":
                changes.append(("cut", file, int(args[1])))
            elif name in ("fsync", "fdatasync"):
                changes.append(("sync", file))
    return changes


def changed(data, change):
    """`data` with a write or cut made to it."""
    if change[0] == "cut":
        return data[:change[2]].ljust(change[2], b"\0")
    _, _, offset, written = change
    data = data.ljust(offset, b"\0")
    return data[:offset] + written + data[offset + len(written):]


def torn_writes(change):
    """The writes that a power cut during `change` can leave: its sectors up
    to a boundary, or those after it."""
    _, name, offset, data = change
    for boundary in range((offset // SECTOR + 1) * SECTOR, offset + len(data), SECTOR):
        cut = boundary - offset
        yield ("write", name, offset, data[:cut])
        yield ("write", name, boundary, data[cut:])


def made(data, changes):
    for change in changes:
        data = changed(data, change)
    return data


def landed(unsynced):
    """The parts of `unsynced`, changes since a file's last sync, that a
    power cut can leave on the disk: every subset, or of many changes every
    first part and every first part but one."""
    count = len(unsynced)
    if count <= MOST_SUBSETS:
        masks = range(2 ** count)
    else:
        masks = {(1 << end) - 1 & ~(1 << left) for end in range(count + 1)
                 for left in range(count + 1)}
    for mask in masks:
        chosen = [change for number, change in enumerate(unsynced) if mask >> number & 1]
        yield chosen
        for number, change in enumerate(chosen):
            if change[0] == "write":
                for torn in torn_writes(change):
                    yield chosen[:number] + [torn] + chosen[number + 1:]


class Disk:
    """The files as the disk holds them: their contents at their last sync,
    the changes since, and the names made or removed since the folder's
    last sync."""

    def __init__(self, files):
        self.synced = dict(files)
        self.unsynced = {name: [] for name in files}
        self.new_names = set()
        self.removed = set()

    def seen(self):
        """The files as the program sees them."""
        return {name: made(self.synced[name], changes) for name, changes in self.unsynced.items()}

    def on_disk(self):
        """What a power cut that no unsynced change reached leaves."""
        files = {name: data for name, data in self.synced.items() if name not in self.new_names}
        return files

    def apply(self, change):
        kind = change[0]
        if kind == "create":
            self.synced[change[1]] = b""
            self.unsynced[change[1]] = []
            self.new_names.add(change[1])
            self.removed.discard(change[1])
        elif kind == "remove":
            self.unsynced.pop(change[1])
            self.removed.add(change[1])
        elif kind == "sync":
            self.synced[change[1]] = self.seen()[change[1]]
            self.unsynced[change[1]] = []
        elif kind == "folder sync":
            for name in self.removed:
                self.synced.pop(name, None)
            self.new_names, self.removed = set(), set()
        else:
            self.unsynced[change[1]].append(change)

    def states(self):
        """Every state a power cut now can leave, as {name: bytes}."""
        backgrounds = (self.on_disk(), self.seen())
        yield from backgrounds
        for name, unsynced in self.unsynced.items():
            for changes in landed(unsynced):
                for background in backgrounds:
                    yield dict(background, **{name: made(self.synced[name], changes)})
        for name in self.new_names | self.removed:
            for background in backgrounds:
                state = dict(background)
                if name in self.removed:
                    state[name] = self.synced[name]
                else:
                    state.pop(name, None)
                yield state


def power_cut_states(starting, changes):
    """(what, files) for every state a power cut can leave, each once."""
    disk, seen = Disk(starting), set()
    for number, change in enumerate([None] + changes):
        if change:
            disk.apply(change)
        what = f"after change {number}: {' '.join(map(str, change[:3]))}" if change else "at start"
        for state in disk.states():
            key = tuple(sorted(state.items()))
            if key not in seen:
                seen.add(key)
                yield what, state


def side_file(index, old, new, ticket_at, text):
    """The side file of a booking, byte by byte as trains/side_file.h has
    it, with its check sum (FNV-1a)."""
    data = (b"VBK1" + struct.pack("<q", index) + old + new
            + struct.pack("<qI", ticket_at, len(text)) + text)
    check = 2166136261
    for byte in data:
        check = (check ^ byte) * 16777619 % 2 ** 32
    return data + struct.pack("<I", check)


# The files each cut run starts from, and the log's whole tickets among
# them before it: a torn ticket is cut off, and one that a side file names
# whole counts as a booking made.
KILLED = ticket("Killed", BOOKED_NUMBER)
BOOKED_BEFORE = STARTING_BASE[:RECORD * BOOKED_INDEX] + train(BOOKED_NUMBER, 255) \
    + STARTING_BASE[RECORD * (BOOKED_INDEX + 1):]
HOT_SIDE_FILE = side_file(BOOKED_INDEX, train(BOOKED_NUMBER, 256), train(BOOKED_NUMBER, 255),
                          len(EARLIER_LOG), KILLED)
# Longer than the first booking's ticket, which is written where it began.
TORN_TICKET = ticket("Torn " + "y" * 100, 1002, "z" * 100)[:300]
STARTS = {
    "a base with a log": ({"kovra.dat": STARTING_BASE, "kovra.txt": EARLIER_LOG}, EARLIER_LOG),
    "a base without a log": ({"kovra.dat": STARTING_BASE}, b""),
    "a log that ends in a torn ticket, and a cleared side file": (
        {"kovra.dat": STARTING_BASE, "kovra.txt": EARLIER_LOG + TORN_TICKET,
         office_check.SIDE_FILE: CLEARED_SIDE_FILE}, EARLIER_LOG),
    "a side file left hot before the count": (
        {"kovra.dat": STARTING_BASE, "kovra.txt": EARLIER_LOG + KILLED,
         office_check.SIDE_FILE: HOT_SIDE_FILE}, EARLIER_LOG),
    "a side file left hot with its ticket torn": (
        {"kovra.dat": STARTING_BASE, "kovra.txt": EARLIER_LOG + KILLED[:100],
         office_check.SIDE_FILE: HOT_SIDE_FILE}, EARLIER_LOG),
    "a side file left hot after the count": (
        {"kovra.dat": BOOKED_BEFORE, "kovra.txt": EARLIER_LOG + KILLED,
         office_check.SIDE_FILE: HOT_SIDE_FILE}, EARLIER_LOG),
}


class PowerCutTest(unittest.TestCase, office_check.OfficeChecks):

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velmora-power-cut-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def folder_with(self, files):
        folder = os.path.realpath(tempfile.mkdtemp(dir=self.root))
        office_check.write_office(folder, files)
        return folder

    def after_cut(self, files):
        """The list and a booking on the state `files`: the exit code and the
        files they leave."""
        folder = self.folder_with(files)
        return office_check.run_piped(BINARY, folder, AFTER_KEYS), office_check.read_office(folder)

    def test_every_power_cut_state(self):
        modelled = 0
        for name, (starting, whole_log) in STARTS.items():
            before = {"kovra.dat": STARTING_BASE, "kovra.txt": whole_log}
            trace = os.path.join(self.root, "trace")
            folder = self.folder_with(starting)
            cut_run = office_check.run_piped(BINARY, folder, CUT_KEYS, command=strace(trace))
            self.assertEqual(cut_run, 0)
            changes = recorded_changes(trace, folder)
            kinds = {change[:2] for change in changes}
            self.assertIn(("write", office_check.SIDE_FILE), kinds, "no side file written")
            self.assertIn(("sync", office_check.SIDE_FILE), kinds)
            states = list(power_cut_states(starting, changes))
            tried = states if EVERY_STATE else states[::SAMPLE_EVERY]
            with concurrent.futures.ThreadPoolExecutor(PARALLEL_RUNS) as pool:
                outcomes = list(pool.map(lambda state: self.after_cut(state[1]), tried))
            for (what, files), (exit_code, after) in zip(tried, outcomes):
                with self.subTest(start=name, state=what, files={
                        file: len(data) for file, data in files.items()}):
                    self.assertEqual(exit_code, 0)
                    self.assertOfficeHolds(before, after, ENTERED)
                    self.assertTrue(after["kovra.txt"].endswith(AFTER_TICKET),
                                    "the last booking is not the last ticket")
            modelled += len(states)
            print(f"{name}: {len(changes)} changes and syncs, {len(states)} states, "
                  f"{len(tried)} tried", file=sys.stderr)
        print(f"{modelled} power cut states modelled", file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BINARY = os.path.abspath(sys.argv.pop(1))
    if "--all" in sys.argv:
        sys.argv.remove("--all")
        EVERY_STATE = True
    unittest.main(verbosity=1)
