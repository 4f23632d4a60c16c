"""Power cuts at every moment of an entry and a booking.

A run of the program is recorded with strace: every write, cut, create and
removal of kovra.dat, kovra.txt and the side file kovra.dat-journal, in
order. From the recording, every state that a power cut can leave is built:
the files after each recorded change, and after each write torn at a
512-byte sector boundary (the sectors before it written and those after it
not, or the other way round). The program then runs on each state, enters
a train and books one, and after that:
- every record is whole; the starting trains are as they were but for the
  booked one, whose count is the old or the new one, less the last booking;
- the trains that the cut run entered are there whole, in their order, a
  first part of them, before the last entry's;
- the log is the old log, the cut run's ticket or nothing of it, and the
  last booking's ticket: a torn ticket never stays;
- a count taken off means that its ticket is in the log;
- no side file is left.

usage: test_power_cut.py VELMORA [unittest options]
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

RECORD = 35
SECTOR = 512
# Its seat count lies on both sides of a sector boundary: bytes 13823 and
# 13824 of the base. 256 seats booked to 255 changes both bytes.
BOOKED_INDEX = 394
BASE_TRAINS = 400
FILES = ("kovra.dat", "kovra.txt", "kovra.dat-journal")

BINARY = None


def train(number, seat, dest=b"City"):
    return struct.pack("<HB20sH6BHH", number, len(dest), dest, 100, 0, 1, 0, 8, 0, 9, 10, seat)


def ticket(name, number):
    lines = [f"Name: {name}", "Passport number: Pass", f"Train number: {number}",
             "Destination: City", "Departure: 08:00", "Seat: Seat", "-" * 36]
    return "".join(line + "\r\n" for line in lines).encode("cp866")


STARTING_BASE = b"".join(train(1000 + i, 256 if i == BOOKED_INDEX else 50)
                         for i in range(BASE_TRAINS))
EARLIER_LOG = ticket("Earlier", 1001)
BOOKED_NUMBER = 1000 + BOOKED_INDEX
ENTERED = [train(55, 12, b"Kazan"), train(56, 5, b"Omsk")]
CUT_KEYS = ("2" + "55\rKazan\r100\r1:00\r8:00\r10\r12\r" + "y" + "56\rOmsk\r100\r1:00\r8:00\r10\r5\r"
            + "n" + " " + f"4{BOOKED_NUMBER}\rCut\rPass\rSeat\r" + " 0")
LAST_ENTRY = train(7, 300, b"Tver")
AFTER_KEYS = ("2" + "7\rTver\r100\r1:00\r8:00\r10\r300\r" + "n" + " "
              + f"4{BOOKED_NUMBER}\rAfter\rPass\rSeat\r" + " 0")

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
            found.append((int(fd), os.path.basename(unescape(path).decode())))
        elif string is not None:
            found.append(unescape(string))
        else:
            found.append(word)
    return found


def run(folder, keys, trace=None):
    command = [BINARY]
    if trace:
        command = ["strace", "-f", "-qq", "-xx", "-y", "-s", "65536", "-e", "signal=none", "-o", trace,
                   "-e", "trace=openat,write,ftruncate,unlink,lseek"] + command
    environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")  # no leak check traced
    done = subprocess.run(command, cwd=folder, input=keys.encode(), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, env=environment, timeout=60, check=False)
    return done.returncode


def recorded_changes(trace):
    """The changes to the program's files, in order: ("write", name, offset,
    bytes), ("cut", name, length), ("create", name) and ("remove", name)."""
    changes, positions = [], {}
    with open(trace) as lines:
        for line in lines:
            call = CALL.match(line)
            if not call:
                continue
            name, text, result = call.group(1), call.group(2), int(call.group(3))
            args = arguments(text)
            if result < 0:
                continue
            if name == "openat":
                path = os.path.basename(unescape(text.split(",")[1]).decode())
                if path in FILES:
                    positions[path] = 0
                    if "O_CREAT" in text:
                        changes.append(("create", path))
            elif name == "unlink":
                path = os.path.basename(unescape(text).decode())
                if path in FILES:
                    changes.append(("remove", path))
            elif isinstance(args[0], tuple) and args[0][1] in FILES:
                path = args[0][1]
                if name == "lseek":
                    positions[path] = result
                elif name == "write":
                    changes.append(("write", path, positions[path], args[1][:result]))
                    positions[path] += result
                elif name == "ftruncate":
                    changes.append(("cut", path, int(args[1])))
    return changes


def apply(files, change):
    kind, name = change[0], change[1]
    if kind == "create":
        files.setdefault(name, b"")
    elif kind == "remove":
        files.pop(name, None)
    elif kind == "cut":
        files[name] = files[name][:change[2]].ljust(change[2], b"\0")
    else:
        _, _, offset, data = change
        old = files.get(name, b"")
        if len(old) < offset:
            old = old.ljust(offset, b"\0")
        files[name] = old[:offset] + data + old[offset + len(data):]


def torn_writes(change):
    """The writes that a power cut during `change` can leave: its sectors up
    to a boundary, or those after it."""
    _, name, offset, data = change
    boundaries = [b for b in range((offset // SECTOR + 1) * SECTOR, offset + len(data), SECTOR)]
    for boundary in boundaries:
        cut = boundary - offset
        yield ("write", name, offset, data[:cut])
        yield ("write", name, boundary, data[cut:])


def power_cut_states(starting, changes):
    """(what, files) for every state a power cut can leave."""
    files = dict(starting)
    yield "before any change", dict(files)
    for number, change in enumerate(changes, start=1):
        if change[0] == "write":
            for torn in torn_writes(change):
                state = dict(files)
                apply(state, torn)
                yield f"change {number} torn: {torn[1]} at {torn[2]}, {len(torn[3])} bytes", state
        apply(files, change)
        yield f"after change {number}: {change[0]} {change[1]}", dict(files)


class PowerCutTest(unittest.TestCase):

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velmora-power-cut-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def folder_with(self, files):
        folder = tempfile.mkdtemp(dir=self.root)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
        return folder

    def run_on_every_state(self, starting):
        trace = os.path.join(self.root, "trace")
        self.assertEqual(run(self.folder_with(starting), CUT_KEYS, trace), 0)
        changes = recorded_changes(trace)
        kinds = {(change[0], change[1]) for change in changes}
        self.assertIn(("write", "kovra.dat-journal"), kinds, "the booking wrote no side file")
        self.assertIn(("remove", "kovra.dat-journal"), kinds)
        states = list(power_cut_states(starting, changes))
        torn_counts = sum("torn: kovra.dat at" in what for what, _ in states)
        self.assertGreater(torn_counts, 0, "no write-back was torn at a sector boundary")
        for what, files in states:
            with self.subTest(state=what):
                folder = self.folder_with(files)
                self.assertEqual(run(folder, AFTER_KEYS), 0)
                self.assertFilesHoldUp(folder, starting.get("kovra.txt", b""))

    def assertFilesHoldUp(self, folder, earlier_log):
        self.assertEqual(sorted(os.listdir(folder)), ["kovra.dat", "kovra.txt"])
        with open(os.path.join(folder, "kovra.dat"), "rb") as source:
            base = source.read()
        with open(os.path.join(folder, "kovra.txt"), "rb") as source:
            log = source.read()
        self.assertEqual(len(base) % RECORD, 0, "part of a record")
        records = [base[i:i + RECORD] for i in range(0, len(base), RECORD)]
        starting = [STARTING_BASE[i:i + RECORD] for i in range(0, len(STARTING_BASE), RECORD)]
        booked = records[BOOKED_INDEX]
        self.assertIn(booked, (train(BOOKED_NUMBER, 255), train(BOOKED_NUMBER, 254)),
                      "the count is neither the old nor the new one, less the last booking")
        self.assertEqual(records[:BOOKED_INDEX] + records[BOOKED_INDEX + 1:BASE_TRAINS],
                         starting[:BOOKED_INDEX] + starting[BOOKED_INDEX + 1:])
        added = records[BASE_TRAINS:]
        self.assertEqual(added[-1], LAST_ENTRY)
        self.assertEqual(added[:-1], ENTERED[:len(added) - 1], "entered trains lost or torn")
        cut_ticket = ticket("Cut", BOOKED_NUMBER)
        after = ticket("After", BOOKED_NUMBER)
        self.assertIn(log, (earlier_log + after, earlier_log + cut_ticket + after))
        if booked == train(BOOKED_NUMBER, 254):
            self.assertEqual(log, earlier_log + cut_ticket + after, "a seat taken without ticket")

    def test_a_base_with_a_log(self):
        self.run_on_every_state({"kovra.dat": STARTING_BASE, "kovra.txt": EARLIER_LOG})

    def test_a_base_without_a_log(self):
        self.run_on_every_state({"kovra.dat": STARTING_BASE})


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
