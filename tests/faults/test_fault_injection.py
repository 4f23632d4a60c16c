"""The built program under system-call faults.

Each run starts the program in tmux at 80x25 with its keys piped in and the
shim of fault_shim.c preloaded, which fails one call: the Nth of one kind
(open, read and pread, write and pwrite, lseek, fstat, fstatat, lstat,
readlinkat, fdatasync, fsync, ftruncate, fchmod, close, the locks of
fcntl, unlink) with EIO, ENOSPC or EINTR, a lock with ENOLCK (a file
system without locks) or as held by another window, or moves only half the
bytes of a read or a write ("short"), or half a write or all of it but its
last byte and then "disk full" ("full", "cut"). A run without faults first
records every call the screen makes; then the fault runs go through those
calls: train entry into a new and into an existing base, a first and a
later booking, a booking through links in a folder of the office's group,
the list and a search.

What every run must show:
- the exit code and report that the fault explains: an interrupted call, a
  short transfer, a lock held by another window, a lock refused as by a
  file system without locks at the first lock of a file's handle, and a
  fault met by the look for a file that is there (the create then opens
  it) change nothing at all (exit 0 and the files of the run without
  faults); a folder without room for the side file lets the booking go on
  without one; any other fault ends the program with the failure report of
  EIO's, ENOSPC's or the full disk's number, ENOLCK's after a lock was
  granted through the handle;
- kovra.dat holds the old base and whole records of the trains typed, in
  their order; kovra.txt the old log and whole tickets; a seat count is
  lowered only with its ticket in the log, and a ticket stands without its
  seat taken only while the side file is hot;
- no other file, and every file left is a regular one that can be opened
  again; links stay links.
Then the program runs once more without faults (the list), which finishes a
side file that the run left; after it every train's seats taken equal its
whole tickets in the log, both ways, and the side file is cleared.

The test build links AddressSanitizer dynamically; its runtime is preloaded
before the shim, so that ASan's own wrappers of these calls come first and
hand each call on to the shim, and the program's failure paths still run
under ASan.

usage: test_fault_injection.py VELMORA FAULT_SHIM [--all] [unittest options]
Without --all a fixed sample of the fault runs is made (make test): in each
screen every fault of every kind once, at turning call numbers. With --all
every call number of every kind meets every fault (make faults).
"""

import collections
import concurrent.futures
import dataclasses
import errno
import os
import stat
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import office_check  # noqa: E402
import terminal  # noqa: E402
from kovra import MOSCOW_TRAIN, TVER_TRAIN, ticket, train_record  # noqa: E402
from office_check import CLEARED_SIDE_FILE, SIDE_FILE, cleared  # noqa: E402
from steps import BOOKING_FIELDS, fill, runtime_error, start_booking  # noqa: E402

SHIM = None  # the shim's path, from the command line
EVERY_RUN = False  # --all

FAULTS = {kind: ["eio", "enospc", "eintr"] for kind in
          ("open", "lseek", "fstat", "fdatasync", "ftruncate", "close")}
FAULTS["read"] = ["eio", "enospc", "eintr", "short"]
FAULTS["write"] = ["eio", "enospc", "eintr", "short", "full", "cut"]
FAULTS["fcntl"] = ["eio", "enospc", "eintr", "enolck", "held"]
FAULTS["fsync"] = ["eio", "enospc", "eintr", "einval"]  # every fsync is of a folder
FAULTS.update({kind: ["eio", "eintr"] for kind in ("fstatat", "lstat", "readlinkat", "fchmod",
                                                    "unlink")})
ERROR_NUMBER = {"eio": 162, "enospc": 101, "full": 101, "cut": 101, "enolck": 162}
# A create that finds no room for the new name is refused as access denied.
CREATE_ERROR_NUMBER = {"eio": 162, "enospc": 5}
# What a fault may leave instead of a failure stop: the files of the run
# without faults, or those without the side file.
SAME = "the same"
NO_SIDE_FILE = "without a side file"
FINISHING_KEYS = "1 0"  # the list, its pause, Exit
PARALLEL_RUNS = min(8, os.cpu_count() or 1)

BASE = MOSCOW_TRAIN + TVER_TRAIN
TVER_BOOKED = train_record(7, "Tver", 167, (2, 30), (23, 45), (2, 15), 15, 299)
KAZAN = train_record(55, "Kazan", 820, (11, 30), (6, 15), (17, 45), 70, 12)
OMSK = train_record(56, "Omsk", 2700, (2, 30), (23, 45), (2, 15), 60, 5)
ENTRY_KEYS = ("2" + "55\rKazan\r820\r11:30\r6:15\r70\r12\r" + "y"
              + "56\rOmsk\r2700\r2:30\r23:45\r60\r5\r" + "n" + " 0")
BOOKING_KEYS = "4" + "7\r" + "Ivan Petrov\r4510 123456\r12A\r" + " 0"
NEW_TICKET = ticket("Ivan Petrov", "4510 123456", 7, "Tver", "23:45", "12A")
EARLIER_TICKET = ticket("Anna Smirnova", "4510 000001", 101, "Moskva", "22:30", "1")
RECORD = office_check.RECORD


@dataclasses.dataclass
class Screen:
    """One screen's run: the files it starts from, its keys and what it may
    add to the files."""
    keys: str
    dat: bytes = None  # None: no kovra.dat
    txt: bytes = None  # None: no kovra.txt
    side_file: bytes = None  # None: no side file
    entered: tuple = ()  # records the keys enter, in order
    booked_dat: bytes = None  # kovra.dat once the booking is through
    form: str = None  # shown once the file it writes is open
    form_file: str = None
    records_read: int = None  # a list or search: records its scan reads
    links: dict = dataclasses.field(default_factory=dict)  # name: the file it links to
    group_folder: bool = False  # a folder of the office's group (2770), a cashier's umask 022

    def files(self):
        named = {"kovra.dat": self.dat, "kovra.txt": self.txt, SIDE_FILE: self.side_file}
        return {name: data for name, data in named.items() if data is not None}


SCREENS = {
    "entry into a new base": Screen(ENTRY_KEYS, entered=(KAZAN, OMSK), form="Enter train info",
                                    form_file="kovra.dat"),
    "entry into an existing base": Screen(ENTRY_KEYS, dat=BASE, entered=(KAZAN, OMSK),
                                          form="Enter train info", form_file="kovra.dat"),
    "a first booking": Screen(BOOKING_KEYS, dat=BASE, booked_dat=MOSCOW_TRAIN + TVER_BOOKED,
                              form="Personal data", form_file="kovra.txt"),
    "a later booking": Screen(BOOKING_KEYS, dat=BASE, txt=EARLIER_TICKET,
                              side_file=CLEARED_SIDE_FILE, booked_dat=MOSCOW_TRAIN + TVER_BOOKED,
                              form="Personal data", form_file="kovra.txt"),
    "a booking through links in the office's folder": Screen(
        BOOKING_KEYS, dat=BASE, txt=EARLIER_TICKET, booked_dat=MOSCOW_TRAIN + TVER_BOOKED,
        form="Personal data", form_file="kovra.txt",
        links={"kovra.dat": "trains.dat", "kovra.txt": "tickets.txt"}, group_folder=True),
    "the list": Screen("1 0", dat=BASE, txt=EARLIER_TICKET, side_file=CLEARED_SIDE_FILE,
                       records_read=2),
    "a search": Screen("37\r 0", dat=BASE, records_read=2),
}

@dataclasses.dataclass
class Outcome:
    exit_code: int
    rows: list
    files: dict  # name: bytes, read through the links
    modes: dict  # name: st_mode, of every name in the folder
    links: dict  # name: what it links to
    finished: dict = None  # the files once the next run has opened the base


def make_folder(root, screen):
    """A fresh folder under `root` with the screen's files in it."""
    work = os.path.join(tempfile.mkdtemp(dir=root), "work")
    os.mkdir(work)
    if screen.group_folder:
        os.chmod(work, 0o2770)
    for name, data in screen.files().items():
        with open(os.path.join(work, screen.links.get(name, name)), "wb") as out:
            out.write(data)
    for name, target in screen.links.items():
        os.symlink(target, os.path.join(work, name))
    return work


def look_at(work, exit_code, rows):
    modes = {name: os.lstat(os.path.join(work, name)).st_mode for name in os.listdir(work)}
    links = {name: os.readlink(os.path.join(work, name)) for name, mode in modes.items()
             if stat.S_ISLNK(mode)}
    return Outcome(exit_code, rows, office_check.read_office(work), modes, links)


def run_screen(root, screen, fault=None, trace=None):
    """Runs the program once in a fresh folder under `root`, then, where a
    base is left, the list without faults."""
    work = make_folder(root, screen)
    environment = {"LD_PRELOAD": office_check.preload(terminal.BINARY, SHIM)}
    if fault:
        environment["VELMORA_FAULT"] = fault
    if trace:
        environment["VELMORA_FAULT_TRACE"] = trace
    term = terminal.Terminal(work, os.path.join(work, "..", "control"),
                             piped_keys=screen.keys.encode(), environment=environment,
                             umask="022" if screen.group_folder else None)
    try:
        outcome = look_at(work, term.exit_code(), term.screen())
    finally:
        term.close()
    if "kovra.dat" in outcome.files:
        finished = office_check.run_piped(terminal.BINARY, work, FINISHING_KEYS)
        assert finished == 0, f"the run after it ended with {finished}"
        outcome.finished = office_check.read_office(work)
    return outcome


def link_calls(calls):
    """The indices of the calls that follow links: from an open that meets
    one, the look at the link itself and at its folder, and the read of
    where it points."""
    following = set()
    for index, call in enumerate(calls):
        if (call.kind == "open" and call.error == errno.ELOOP) or (
                index - 1 in following and ("path" in call.notes or (
                    call.kind in ("open", "fstat", "close") and "folder" in call.notes))):
            following.add(index)
    return following


def probe_calls(calls, following):
    """The indices of the calls made by looks for a file: an open, closed
    again with only its look at the file between, with the calls that
    followed links on the way to it."""
    probes = set()
    for index in range(len(calls) - 2):
        opened, looked, closed = calls[index:index + 3]
        if (opened.kind, looked.kind, closed.kind) == ("open", "fstat", "close") and \
                opened.error is None and not opened.notes and \
                opened.target == looked.target == closed.target:
            first = index
            while first - 1 in following:
                first -= 1
            probes.update(range(first, index + 3))
    return probes


def expected_exit(calls, index, fault, probes):
    """The exit code that a fault at calls[index] explains, SAME or
    NO_SIDE_FILE."""
    call = calls[index]
    if fault in ("eintr", "short", "einval", "held") or index in probes:
        return SAME
    if fault == "enolck":
        # No locks on that file system, as long as none was granted.
        first = not any(c.kind == "fcntl" and c.target == call.target for c in calls[:index])
        return SAME if first else ERROR_NUMBER[fault]
    if "create" in call.notes:
        number = CREATE_ERROR_NUMBER[fault]
        return NO_SIDE_FILE if number == 5 and call.target == SIDE_FILE else number
    # A look for a file that is not there finds none whatever the fault, but
    # the look for a side file, which must answer.
    if call.kind == "open" and call.error == errno.ENOENT and call.target != SIDE_FILE:
        return SAME
    return ERROR_NUMBER[fault]


def fault_runs(calls, screen_number):
    """(kind, call number, fault) of every run, or of the sample: each fault
    of each kind once, at a call number that turns with the fault, the kind
    and the screen."""
    runs = []
    for kind_number, (kind, faults) in enumerate(FAULTS.items()):
        for fault_number, fault in enumerate(faults):
            # Only a lock that is tried can be found held.
            numbers = [call.number for call in calls if call.kind == kind and
                       (fault != "held" or not {"unlock", "wait"} & set(call.notes))]
            if not EVERY_RUN and numbers:
                numbers = [numbers[(screen_number + kind_number + fault_number) % len(numbers)]]
            runs += [(kind, n, fault) for n in numbers]
    return runs


COVERAGE = collections.Counter()  # (kind, fault): runs


class FaultInjectionTest(terminal.TerminalTest, office_check.OfficeChecks):

    def assertFiles(self, screen, outcome):
        """What holds of the files right after the run, before the next one."""
        files = outcome.files
        allowed = set(office_check.FILES) | set(screen.links.values())
        self.assertLessEqual(set(outcome.modes), allowed, "another file")
        self.assertEqual(outcome.links, screen.links, "a link changed")
        for name, mode in outcome.modes.items():
            if name not in screen.links:
                self.assertTrue(stat.S_ISREG(mode) and mode & 0o222,
                                f"{name} cannot be opened again")
        dat, txt = files.get("kovra.dat"), files.get("kovra.txt")
        if screen.entered:
            old = screen.dat or b""
            added = (dat or old)[len(old):]
            self.assertEqual((dat or old)[:len(old)], old, "the old base changed")
            self.assertEqual(added, b"".join(screen.entered)[:len(added)],
                             "added bytes are not the trains typed, in their order")
            self.assertEqual(len(added) % RECORD, 0, "part of a record")
            self.assertEqual(txt, screen.txt, "the log changed")
        elif screen.booked_dat is None:
            self.assertEqual(files, screen.files(), "a screen that reads changed the files")
        else:
            # An empty log is one that was made for a ticket that failed.
            old_log = screen.txt or b""
            self.assertIn(txt, (screen.txt, old_log, old_log + NEW_TICKET),
                          "the log is not the old log and whole tickets")
            self.assertIn(dat, (screen.dat, screen.booked_dat), "the base changed otherwise")
            if dat == screen.booked_dat:
                self.assertEqual(txt, old_log + NEW_TICKET, "a seat taken without its ticket")
            elif txt == old_log + NEW_TICKET:
                self.assertFalse(cleared(files.get(SIDE_FILE)),
                                 "a ticket without its seat, and no side file to finish it")
        if screen.form and outcome.exit_code != 0 and not any(screen.form in row
                                                              for row in outcome.rows):
            self.assertEqual(files.get(screen.form_file), screen.files().get(screen.form_file),
                             f"{screen.form_file} changed though its screen never came")

    def assertFinished(self, screen, outcome):
        """What holds once the next run has opened the base."""
        if outcome.finished is not None:
            self.assertOfficeHolds(screen.files(), outcome.finished, screen.entered)

    def assertEnding(self, outcome, exit_code):
        self.assertEqual(outcome.exit_code, exit_code)
        if exit_code == 0:
            self.assertEqual(outcome.rows[0], "Good bye")
        else:
            report = runtime_error(exit_code)
            self.assertTrue(any(report.search(row) for row in outcome.rows),
                            "no failure report:\n" + "\n".join(outcome.rows))

    def run_faults(self, name):
        screen = SCREENS[name]
        trace = os.path.join(self.root, "trace")
        reference = run_screen(self.root, screen, trace=trace)
        calls = office_check.read_trace(trace)
        self.assertEnding(reference, 0)
        self.assertFiles(screen, reference)
        self.assertFinished(screen, reference)
        expected_dat = screen.booked_dat or (screen.dat or b"") + b"".join(screen.entered)
        self.assertEqual(reference.files.get("kovra.dat"), expected_dat)
        if screen.records_read is not None:
            # One read per record, and the end known without asking the
            # system but once, under the reader's lock, from the first open
            # of the base to its close.
            on_base = [call.kind for call in calls if call.target == "kovra.dat"]
            scan = collections.Counter(on_base[:on_base.index("close") + 1])
            self.assertEqual(scan["read"], screen.records_read)
            self.assertEqual(scan["lseek"], 0)
            self.assertEqual(scan["fstat"], 2)  # the open's look at the file, and the length

        following = link_calls(calls)
        probes = probe_calls(calls, following)
        nth = collections.defaultdict(list)
        for index, call in enumerate(calls):
            nth[call.kind].append(index)
        runs = fault_runs(calls, list(SCREENS).index(name))
        with concurrent.futures.ThreadPoolExecutor(PARALLEL_RUNS) as pool:
            outcomes = list(pool.map(
                lambda run: run_screen(self.root, screen, fault=f"{run[0]}:{run[1]}:{run[2]}"),
                runs))
        without_side_file = {name: data for name, data in reference.files.items()
                             if name != SIDE_FILE}
        for (kind, n, fault), outcome in zip(runs, outcomes):
            COVERAGE[kind, fault] += 1
            index = nth[kind][n - 1]
            with self.subTest(fault=f"{kind}:{n}:{fault}", call=calls[index]):
                exit_code = expected_exit(calls, index, fault, probes)
                if exit_code in (SAME, NO_SIDE_FILE):
                    self.assertEnding(outcome, 0)
                    self.assertEqual(outcome.files,
                                     reference.files if exit_code == SAME else without_side_file)
                else:
                    self.assertEnding(outcome, exit_code)
                self.assertFiles(screen, outcome)
                self.assertFinished(screen, outcome)
        print(f"{name}: {len(calls)} calls, {len(runs)} fault runs", file=sys.stderr)

    def test_entry_into_a_new_base(self):
        self.run_faults("entry into a new base")

    def test_entry_into_an_existing_base(self):
        self.run_faults("entry into an existing base")

    def test_first_booking(self):
        self.run_faults("a first booking")

    def test_later_booking(self):
        self.run_faults("a later booking")

    def test_booking_through_links_in_the_offices_folder(self):
        self.run_faults("a booking through links in the office's folder")

    def test_list(self):
        self.run_faults("the list")

    def test_search(self):
        self.run_faults("a search")

    @classmethod
    def tearDownClass(cls):
        kinds = sorted({kind for kind, _ in COVERAGE})
        print(f"{sum(COVERAGE.values())} fault runs ({'every call' if EVERY_RUN else 'sample'}): "
              + "; ".join(f"{kind} " + ",".join(f"{fault} {COVERAGE[kind, fault]}"
                                                 for fault in FAULTS[kind]
                                                 if COVERAGE[kind, fault])
                          for kind in kinds), file=sys.stderr)


def nth_of(calls, kind, target, note=None, after=None):
    """The number, among the calls of `kind`, of the first one on `target`
    (with `note`, after the call `after`)."""
    start = 0 if after is None else calls.index(after)
    return next(call.number for call in calls[start:] if call.kind == kind
                and call.target == target and (note is None or note in call.notes))


def side_file_create(calls):
    return next(call for call in calls if call.target == SIDE_FILE and "create" in call.notes)


def without_side_file(trace, count_fault):
    """The side file's create refused for want of room, and `count_fault` at
    the count's write as the booking makes it then."""
    no_room = f"open:{side_file_create(trace()).number}:enospc"
    return f"{no_room},{count_fault.format(nth_of(trace(no_room), 'write', 'kovra.dat'))}"


# The later booking's Tver with 256 free seats: its count's two bytes both
# change when it is lowered to 255, so a write cut short leaves 511.
TVER_256 = train_record(7, "Tver", 167, (2, 30), (23, 45), (2, 15), 15, 256)
TVER_255 = train_record(7, "Tver", 167, (2, 30), (23, 45), (2, 15), 15, 255)
TVER_511 = TVER_255[:RECORD - 1] + TVER_256[RECORD - 1:]
LATER_256 = dataclasses.replace(SCREENS["a later booking"], dat=MOSCOW_TRAIN + TVER_256,
                                booked_dat=MOSCOW_TRAIN + TVER_255)
NEXT_ENTRY_KEYS = "2" + "56\rOmsk\r2700\r2:30\r23:45\r60\r5\r" + "n" + " 0"
HALF_TICKET = NEW_TICKET[:len(NEW_TICKET) // 2]

# Faults at more than one call, or at calls that only a failure makes, with
# the files they leave and those after the next run without faults: (the
# screen, the faults given the calls of its runs (without faults or under
# some), the exit
# code, the files it leaves, the keys of the next run, the files after it).
# A side file left hot is cleared by the next run.
LATER_FAULTS = [
    ("an entry cut short and not taken back, then the next entry", "entry into an existing base",
     lambda trace: f"write:{nth_of(trace(), 'write', 'kovra.dat')}:full,ftruncate:1:eio", 101,
     {"kovra.dat": BASE + KAZAN[:RECORD // 2]}, NEXT_ENTRY_KEYS, {"kovra.dat": BASE + OMSK}),
    ("an entry cut short and not taken back, then the list", "entry into an existing base",
     lambda trace: f"write:{nth_of(trace(), 'write', 'kovra.dat')}:full,ftruncate:1:eio", 101,
     {"kovra.dat": BASE + KAZAN[:RECORD // 2]}, FINISHING_KEYS, {"kovra.dat": BASE}),
    ("a ticket cut short and taken back", "a later booking",
     lambda trace: f"write:{nth_of(trace(), 'write', 'kovra.txt')}:full", 101,
     {"kovra.dat": BASE, "kovra.txt": EARLIER_TICKET}, FINISHING_KEYS,
     {"kovra.dat": BASE, "kovra.txt": EARLIER_TICKET}),
    # The calls before the ticket's are those of the run without faults, so
    # its take-back's sync has the number of the ticket's own.
    ("a ticket cut short, taken back, and the sync of the cut refused", "a later booking",
     lambda trace: (f"write:{nth_of(trace(), 'write', 'kovra.txt')}:full,"
                    f"fdatasync:{nth_of(trace(), 'fdatasync', 'kovra.txt')}:eio"), 101,
     {"kovra.dat": BASE, "kovra.txt": EARLIER_TICKET}, FINISHING_KEYS,
     {"kovra.dat": BASE, "kovra.txt": EARLIER_TICKET}),
    ("a ticket cut short and not taken back, then the list", "a later booking",
     lambda trace: f"write:{nth_of(trace(), 'write', 'kovra.txt')}:full,ftruncate:1:eio", 101,
     {"kovra.dat": BASE, "kovra.txt": EARLIER_TICKET + HALF_TICKET}, FINISHING_KEYS,
     {"kovra.dat": BASE, "kovra.txt": EARLIER_TICKET}),
    ("a ticket cut short and not taken back, then the booking again", "a later booking",
     lambda trace: f"write:{nth_of(trace(), 'write', 'kovra.txt')}:full,ftruncate:1:eio", 101,
     {"kovra.dat": BASE, "kovra.txt": EARLIER_TICKET + HALF_TICKET}, BOOKING_KEYS,
     {"kovra.dat": MOSCOW_TRAIN + TVER_BOOKED, "kovra.txt": EARLIER_TICKET + NEW_TICKET}),
    # 34 of the record's 35 bytes, then the disk is full: 256 seats read
    # 511 until the next run writes the count the side file names.
    ("a count cut short with the side file hot", LATER_256,
     lambda trace: f"write:{nth_of(trace(), 'write', 'kovra.dat')}:cut", 101,
     {"kovra.dat": MOSCOW_TRAIN + TVER_511, "kovra.txt": EARLIER_TICKET + NEW_TICKET},
     FINISHING_KEYS, {"kovra.dat": MOSCOW_TRAIN + TVER_255,
                      "kovra.txt": EARLIER_TICKET + NEW_TICKET}),
    ("half a count with the side file hot", LATER_256,
     lambda trace: f"write:{nth_of(trace(), 'write', 'kovra.dat')}:full", 101,
     {"kovra.dat": MOSCOW_TRAIN + TVER_256, "kovra.txt": EARLIER_TICKET + NEW_TICKET},
     FINISHING_KEYS, {"kovra.dat": MOSCOW_TRAIN + TVER_255,
                      "kovra.txt": EARLIER_TICKET + NEW_TICKET}),
    # Without a side file nobody could finish the count: the old one goes
    # back, and the ticket stays without its seat, as such a folder has it.
    ("a count cut short without a side file is undone",
     dataclasses.replace(LATER_256, side_file=None),
     lambda trace: without_side_file(trace, "write:{}:cut"), 101,
     {"kovra.dat": MOSCOW_TRAIN + TVER_256, "kovra.txt": EARLIER_TICKET + NEW_TICKET},
     FINISHING_KEYS, {"kovra.dat": MOSCOW_TRAIN + TVER_256,
                      "kovra.txt": EARLIER_TICKET + NEW_TICKET}),
    # The new side file's name is not on the disk, and the empty file stays:
    # a side file that tells of nothing, which the next booking uses.
    ("a side file made and then not removed", "a first booking",
     lambda trace: f"fsync:{nth_of(trace(), 'fsync', '.', after=side_file_create(trace()))}:eio,"
                   "unlink:1:eio", 162,
     {"kovra.dat": BASE, "kovra.txt": b"", SIDE_FILE: b""}, BOOKING_KEYS,
     {"kovra.dat": MOSCOW_TRAIN + TVER_BOOKED, "kovra.txt": NEW_TICKET}),
    # A regular side file that this window may not open, whatever a look at
    # it says, is never gone past.
    ("a side file this window may not read", "a later booking",
     lambda trace: f"open:{nth_of(trace(), 'open', SIDE_FILE)}:eacces", 5,
     {"kovra.dat": BASE, "kovra.txt": EARLIER_TICKET}, None, None),
    ("a side file this window may not read, and cannot look at", "a later booking",
     lambda trace: f"open:{nth_of(trace(), 'open', SIDE_FILE)}:eacces,lstat:1:eio", 5,
     {"kovra.dat": BASE, "kovra.txt": EARLIER_TICKET}, None, None),
]


class ManyFaultsTest(terminal.TerminalTest, office_check.OfficeChecks):
    """Faults at more than one call, or at a call that only a failure
    makes, where the failure stop still comes and the next run finds the
    files whole; and file systems that refuse one kind of call every time
    it is made."""

    def trace_of(self, screen, fault=None):
        trace = os.path.join(self.root, f"trace-{len(os.listdir(self.root))}")
        self.assertEqual(run_screen(self.root, screen, fault=fault, trace=trace).exit_code, 0)
        return office_check.read_trace(trace)

    def test_faults_then_the_next_run(self):
        for what, screen, faults, exit_code, left, next_keys, finished in LATER_FAULTS:
            with self.subTest(what):
                screen = SCREENS[screen] if isinstance(screen, str) else screen
                work = make_folder(self.root, screen)
                term = self.launch_in(work, screen,
                                      faults(lambda fault=None: self.trace_of(screen, fault)))
                self.assertEqual(term.exit_code(), exit_code)
                files = office_check.read_office(work)
                self.assertEqual({name: files.get(name) for name in left}, left)
                if next_keys is None:
                    self.assertEqual(files, screen.files(), "a file changed")
                    continue
                self.assertEqual(office_check.run_piped(terminal.BINARY, work, next_keys), 0)
                files = office_check.read_office(work)
                self.assertEqual({name: files.get(name) for name in finished}, finished)
                self.assertTrue(cleared(files.get(SIDE_FILE)), "the side file is not finished")

    def launch_in(self, work, screen, fault):
        environment = {"LD_PRELOAD": office_check.preload(terminal.BINARY, SHIM),
                       "VELMORA_FAULT": fault}
        term = terminal.Terminal(work, os.path.join(work, "..", "control"),
                                 piped_keys=screen.keys.encode(), environment=environment)
        self.addCleanup(term.close)
        return term

    def test_a_wait_for_a_held_train(self):
        # Another window holds the train: the wait in the kernel's queue
        # takes it once let go of (here at once); one that a signal
        # interrupts is made again; one that the kernel refuses is a failure.
        screen = SCREENS["a later booking"]
        hold = nth_of(self.trace_of(screen), "fcntl", "kovra.dat") + 1  # after the search's
        wait = nth_of(self.trace_of(screen, f"fcntl:{hold}:held"), "fcntl", "kovra.dat", "wait")
        reference = run_screen(self.root, screen)
        for also, exit_code in (("", 0), (f",fcntl:{wait}:eintr", 0), (f",fcntl:{wait}:eio", 162)):
            with self.subTest(also):
                outcome = run_screen(self.root, screen, fault=f"fcntl:{hold}:held{also}")
                self.assertEqual(outcome.exit_code, exit_code)
                self.assertEqual(outcome.files, reference.files if exit_code == 0
                                 else screen.files())

    def test_one_lock_refused_after_one_was_granted_sells_no_seat_twice(self):
        # One window is at the "Personal data" screen of train 7; the other's
        # hold on it meets one ENOLCK, as from a kernel out of lock memory,
        # after the search's lock was granted: a failure, never a file
        # system without locks on which it could book at once.
        screen = SCREENS["a later booking"]
        hold = nth_of(self.trace_of(screen), "fcntl", "kovra.dat") + 1  # after the search's
        work = make_folder(self.root, screen)
        first = terminal.Terminal(work, os.path.join(work, "..", "control-first"))
        self.addCleanup(first.close)
        first.wait_for("0. Exit", row=10)
        start_booking(first, "7")
        second = self.launch_in(work, screen, f"fcntl:{hold}:enolck")
        second.wait_until(lambda rows: second.exit_code() is not None, "the second window's end")
        self.assertEqual(second.exit_code(), 162)
        fill(first, BOOKING_FIELDS, ["Anna", "1", "1"])
        files = office_check.read_office(work)
        self.assertEqual(files["kovra.dat"], MOSCOW_TRAIN + TVER_BOOKED)
        self.assertEqual(files["kovra.txt"],
                         EARLIER_TICKET + ticket("Anna", "1", 7, "Tver", "23:45", "1"))

    def test_a_file_system_that_cannot_sync_a_folder_or_has_no_locks_works(self):
        # Every folder sync refused as not supported; every lock, as on a file
        # system without locks: one window works alone as anywhere.
        for fault in ("fsync:0:einval", "fcntl:0:enolck"):
            for name in ("entry into a new base", "a first booking", "a later booking",
                         "a booking through links in the office's folder", "the list"):
                with self.subTest(fault=fault, screen=name):
                    screen = SCREENS[name]
                    reference = run_screen(self.root, screen)
                    outcome = run_screen(self.root, screen, fault=fault)
                    self.assertEqual(outcome.exit_code, 0)
                    self.assertEqual(outcome.files, reference.files)


if __name__ == "__main__":
    SHIM = os.path.abspath(sys.argv.pop(2))
    if "--all" in sys.argv:
        sys.argv.remove("--all")
        EVERY_RUN = True
    terminal.main()
