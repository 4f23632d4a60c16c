"""A booking killed at every one of its file system calls.

The booking runs with its keys piped in and the shim of fault_shim.c
preloaded, which kills the program (SIGKILL) right before its Nth call of
any kind, for every N that the booking makes without faults. The program
then runs again without faults: the list, which finishes what the kill
left, and another booking of the same train. After it:
- every record is whole, and the trains are as they were but for their
  seat counts;
- the log is the old log and whole tickets only, the second booking's last;
- every train's seats taken equal its whole tickets in the log, both ways;
- the side file is cleared, or not there.
A kill between any two calls tries the order of the commit (the booking's
invariants 1 and 2 in trains/booking.h: the side file before the ticket,
the ticket before the count) and its finishing (invariant 6: the second
booking finishes nothing twice), against invariant 8.

The bookings killed: a first one (no log, no side file), a first one after
an earlier log, a later one (the side file of an earlier booking there,
cleared), and later ones that first finish what a kill left: a ticket
logged and its count not yet written, and a ticket cut short and not taken
back.

usage: test_kill.py VELMORA FAULT_SHIM [--all] [unittest options]
Without --all (make test) the kills come at every call that changes or
syncs a file and at every fourth other call; with --all at every call
(make faults).
"""

import concurrent.futures
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import office_check  # noqa: E402
from kovra import MOSCOW_TRAIN, TVER_TRAIN, ticket  # noqa: E402
from office_check import CLEARED_SIDE_FILE, SIDE_FILE  # noqa: E402

BINARY = None  # from the command line
SHIM = None
EVERY_CALL = False  # --all
PARALLEL_RUNS = min(8, os.cpu_count() or 1)
KILLED = -9  # the exit of a process that SIGKILL ended, as subprocess gives it

BASE = MOSCOW_TRAIN + TVER_TRAIN
EARLIER_LOG = ticket("Anna Smirnova", "4510 000001", 101, "Moskva", "22:30", "1")
BOOKING_KEYS = "4" + "7\r" + "Ivan Petrov\r4510 123456\r12A\r" + " 0"
# The list, its pause, and a booking of the same train.
NEXT_KEYS = "1 " + "4" + "7\r" + "Olga Sokolova\r4510 654321\r3C\r" + " 0"
NEXT_TICKET = ticket("Olga Sokolova", "4510 654321", 7, "Tver", "23:45", "3C")
# The kinds of call that change a file or sync one.
CHANGES = {"write", "ftruncate", "fdatasync", "fsync", "unlink", "fchmod"}


def first_call(calls, kind, target):
    """The number among all calls (call:N) of the first of `kind` on
    `target`."""
    return next(index for index, call in enumerate(calls, start=1)
                if call.kind == kind and call.target == target)


def kind_number(calls, kind, target):
    """The number among its kind of the first call of `kind` on `target`."""
    return calls[first_call(calls, kind, target) - 1].number


# Each booking killed: the files it starts from, and the faults of an
# earlier booking, given the calls of its run without faults, that made
# them from those files (None: as they are).
CASES = {
    "a first booking": ({"kovra.dat": BASE}, None),
    "a first booking after an earlier log": ({"kovra.dat": BASE, "kovra.txt": EARLIER_LOG}, None),
    "a later booking": ({"kovra.dat": BASE, "kovra.txt": EARLIER_LOG,
                         SIDE_FILE: CLEARED_SIDE_FILE}, None),
    "a booking after one killed before its count": (
        {"kovra.dat": BASE, "kovra.txt": EARLIER_LOG, SIDE_FILE: CLEARED_SIDE_FILE},
        lambda calls: f"call:{first_call(calls, 'write', 'kovra.dat')}:kill"),
    "a booking after one killed with its ticket cut short": (
        {"kovra.dat": BASE, "kovra.txt": EARLIER_LOG, SIDE_FILE: CLEARED_SIDE_FILE},
        lambda calls: f"write:{kind_number(calls, 'write', 'kovra.txt')}:full,ftruncate:1:kill"),
}


class KillTest(unittest.TestCase, office_check.OfficeChecks):

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velmora-kill-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def booking(self, files, fault=None, trace=None):
        """Runs the booking on `files` in a folder of its own; gives its exit
        code and the folder."""
        folder = tempfile.mkdtemp(dir=self.root)
        office_check.write_office(folder, files)
        environment = {"LD_PRELOAD": office_check.preload(BINARY, SHIM)}
        if fault:
            environment["VELMORA_FAULT"] = fault
        if trace:
            environment["VELMORA_FAULT_TRACE"] = trace
        return office_check.run_piped(BINARY, folder, BOOKING_KEYS, environment), folder

    def calls_of(self, files):
        trace = os.path.join(tempfile.mkdtemp(dir=self.root), "trace")
        exit_code, _ = self.booking(files, trace=trace)
        self.assertEqual(exit_code, 0)
        return office_check.read_trace(trace)

    def killed_then_next(self, files, number):
        """The booking killed at call `number`, then the next run: its exit
        code and the files it leaves."""
        killed, folder = self.booking(files, fault=f"call:{number}:kill")
        self.assertEqual(killed, KILLED, f"call {number} was not reached")
        return office_check.run_piped(BINARY, folder, NEXT_KEYS), office_check.read_office(folder)

    def test_a_booking_killed_at_every_call(self):
        kills = 0
        for name, (start, earlier_faults) in CASES.items():
            files = start
            if earlier_faults:
                exit_code, folder = self.booking(start, fault=earlier_faults(self.calls_of(start)))
                self.assertEqual(exit_code, KILLED, "the earlier booking was not killed")
                files = office_check.read_office(folder)
                self.assertNotEqual(files, start, "the earlier booking left nothing to finish")
            calls = self.calls_of(files)
            numbers = [number for number, call in enumerate(calls, start=1)
                       if EVERY_CALL or call.kind in CHANGES or "create" in call.notes
                       or number % 4 == 0]
            with concurrent.futures.ThreadPoolExecutor(PARALLEL_RUNS) as pool:
                outcomes = list(pool.map(lambda number: self.killed_then_next(files, number),
                                         numbers))
            for number, (exit_code, after) in zip(numbers, outcomes):
                with self.subTest(booking=name, killed_at=number, call=calls[number - 1]):
                    self.assertEqual(exit_code, 0)
                    self.assertOfficeHolds(start, after)
                    self.assertTrue(after["kovra.txt"].endswith(NEXT_TICKET),
                                    "the next booking is not the last ticket")
            kills += len(numbers)
            print(f"{name}: {len(calls)} calls, killed at {len(numbers)}", file=sys.stderr)
        print(f"{kills} kills ({'every call' if EVERY_CALL else 'sample'})", file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    BINARY = os.path.abspath(sys.argv.pop(1))
    SHIM = os.path.abspath(sys.argv.pop(1))
    if "--all" in sys.argv:
        sys.argv.remove("--all")
        EVERY_CALL = True
    unittest.main(verbosity=2)
