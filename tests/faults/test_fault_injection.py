"""The built program under system-call faults.

Each run starts the program in tmux at 80x25 with its keys piped in and the
shim of fault_shim.c preloaded, which fails one call: the Nth of one kind
(open, read, write, lseek, fstat, fdatasync, fsync, ftruncate, close, the
locks of fcntl, unlink) with EIO, ENOSPC or EINTR, a lock with ENOLCK (a
file system without locks), or moves only half the bytes of a read or a
write ("short"), or half a write or all of it but its last byte and then
"disk full" ("full", "cut"). A run
without faults first records every call the screen makes; then the fault
runs go through those calls: train entry into a new and into an existing
base, a first and a later booking, the list and a search.

What every run must show:
- the exit code and report that the fault explains: an interrupted call, a
  short transfer, a lock that the file system does not have, and a fault
  met by the look for a file that is there (the create then opens it)
  change nothing at all (exit 0 and the files of the run without faults);
  otherwise the failure report of EIO's, ENOSPC's or the full disk's
  number;
- kovra.dat holds the old base and whole records of the trains typed, in
  their order, and a seat count lowered only with its ticket in the log;
- kovra.txt holds the old log and whole tickets;
- no file that a refused create made, no other file, and every file left
  is a regular one that can be opened again; the side file of a write-back
  that could not be finished or undone may stay, and then the next run of
  the program finishes it (run here: the list), and the files hold up
  after that.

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
import functools
import os
import re
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import terminal  # noqa: E402
from kovra import MOSCOW_TRAIN, TVER_TRAIN, ticket, train_record  # noqa: E402
from steps import runtime_error  # noqa: E402

SHIM = None  # the shim's path, from the command line
EVERY_RUN = False  # --all

FAULTS = {kind: ["eio", "enospc", "eintr"] for kind in
          ("open", "lseek", "fstat", "fdatasync", "fsync", "ftruncate", "close")}
FAULTS["read"] = ["eio", "enospc", "eintr", "short"]
FAULTS["write"] = ["eio", "enospc", "eintr", "short", "full", "cut"]
FAULTS["fcntl"] = ["eio", "enospc", "eintr", "enolck"]
FAULTS["fsync"] = ["eio", "enospc", "eintr", "einval"]  # every fsync is of a folder
FAULTS["unlink"] = ["eio", "eintr"]
ERROR_NUMBER = {"eio": 162, "enospc": 101, "full": 101, "cut": 101}
# The side file of a booking's write-back (write_back.h).
JOURNAL = "kovra.dat-journal"
FINISHING_KEYS = "1 0"  # the list, its pause, Exit
# A create that finds no room for the new name is refused as access denied.
CREATE_ERROR_NUMBER = {"eio": 162, "enospc": 5}
# The calls of a file opened only to see whether it can be (FileExists).
PROBE_KINDS = {"open", "fstat", "close"}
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
RECORD = 35


@dataclasses.dataclass
class Screen:
    """One screen's run: the files it starts from, its keys and what it may
    add to the files."""
    keys: str
    dat: bytes = None  # None: no kovra.dat
    txt: bytes = None  # None: no kovra.txt
    entered: tuple = ()  # records the keys enter, in order
    booked_dat: bytes = None  # kovra.dat once the booking is through
    form: str = None  # shown once the file it writes is open
    form_file: str = None
    records_read: int = None  # a list or search: records its scan reads


SCREENS = {
    "entry into a new base": Screen(ENTRY_KEYS, entered=(KAZAN, OMSK), form="Enter train info",
                                    form_file="kovra.dat"),
    "entry into an existing base": Screen(ENTRY_KEYS, dat=BASE, entered=(KAZAN, OMSK),
                                          form="Enter train info", form_file="kovra.dat"),
    "a first booking": Screen(BOOKING_KEYS, dat=BASE, booked_dat=MOSCOW_TRAIN + TVER_BOOKED,
                              form="Personal data", form_file="kovra.txt"),
    "a later booking": Screen(BOOKING_KEYS, dat=BASE, txt=EARLIER_TICKET,
                              booked_dat=MOSCOW_TRAIN + TVER_BOOKED, form="Personal data",
                              form_file="kovra.txt"),
    "the list": Screen("1 0", dat=BASE, txt=EARLIER_TICKET, records_read=2),
    "a search": Screen("37\r 0", dat=BASE, records_read=2),
}

Call = collections.namedtuple("Call", "kind number target create")


@dataclasses.dataclass
class Outcome:
    exit_code: int
    rows: list
    files: dict  # name: bytes, for every file left in the folder
    modes: dict  # name: st_mode


@functools.cache
def preload():
    """The shim, behind the ASan runtime when the program links it."""
    linked = subprocess.run(["ldd", terminal.BINARY], capture_output=True, text=True).stdout
    asan = re.search(r"libasan\.so\S*\s+=>\s+(\S+)", linked)
    return " ".join(([asan.group(1)] if asan else []) + [SHIM])


def run_program(work, control, keys, environment):
    term = terminal.Terminal(work, control, piped_keys=keys.encode(), environment=environment)
    try:
        return term.exit_code(), term.screen()
    finally:
        term.close()


def run_screen(root, screen, fault=None, trace=None):
    """Runs the program once in a fresh folder under `root`; when it leaves
    the side file of a write-back, once more without faults, to finish it."""
    folder = tempfile.mkdtemp(dir=root)
    work = os.path.join(folder, "work")
    os.mkdir(work)
    for name, data in (("kovra.dat", screen.dat), ("kovra.txt", screen.txt)):
        if data is not None:
            with open(os.path.join(work, name), "wb") as out:
                out.write(data)
    environment = {"LD_PRELOAD": preload()}
    if fault:
        environment["VELMORA_FAULT"] = fault
    if trace:
        environment["VELMORA_FAULT_TRACE"] = trace
    exit_code, rows = run_program(work, os.path.join(folder, "control"), screen.keys, environment)
    if os.path.exists(os.path.join(work, JOURNAL)):
        finished, _ = run_program(work, os.path.join(folder, "finish"), FINISHING_KEYS, {})
        assert finished == 0, f"the run that finishes the write-back ended with {finished}"
        assert not os.path.exists(os.path.join(work, JOURNAL)), "the side file outlived its finish"
    files, modes = {}, {}
    for name in os.listdir(work):
        path = os.path.join(work, name)
        modes[name] = os.lstat(path).st_mode
        if stat.S_ISREG(modes[name]):
            with open(path, "rb") as source:
                files[name] = source.read()
    return Outcome(exit_code, rows, files, modes)


def read_trace(path):
    calls = []
    with open(path) as lines:
        for line in lines:
            kind, number, target, *note = line.split()
            calls.append(Call(kind, int(number), target, note == ["create"]))
    return calls


def classify(calls):
    """The indices of the calls made by looks for a file (an open, closed
    again with nothing read, written, moved, cut or synced between), and of
    the opens that failed in the run without faults, but for those of the
    look for a write-back's side file, which must answer."""
    probes, failed_opens = set(), set()
    sessions = {}  # target: indices of its calls since it was opened
    for index, call in enumerate(calls):
        if call.kind == "open":
            if call.target in sessions:  # opened again, never closed: the open failed
                failed_opens.add(sessions[call.target][0])
            sessions[call.target] = [index]
            continue
        session = sessions.get(call.target)
        if session is None:
            continue
        session.append(index)
        if call.kind == "close":
            del sessions[call.target]
            if all(calls[i].kind in PROBE_KINDS for i in session):
                probes.update(session)
    failed_opens.update(session[0] for session in sessions.values() if len(session) == 1)
    failed_opens = {index for index in failed_opens
                    if not calls[index].target.endswith(JOURNAL)}
    return probes, failed_opens


def expected_exit(calls, index, fault, probes, failed_opens):
    """The exit code that a fault at calls[index] explains; None: the run
    must be the same as the one without faults."""
    if fault in ("eintr", "short", "enolck", "einval") or index in failed_opens or index in probes:
        return None
    if calls[index].create:
        number = CREATE_ERROR_NUMBER[fault]
        # A folder that takes no new name for the side file: the booking
        # goes on without it.
        return None if number == 5 and calls[index].target == JOURNAL else number
    return ERROR_NUMBER[fault]


def fault_runs(calls, screen_number):
    """(kind, call number, fault) of every run, or of the sample: each fault
    of each kind once, at a call number that turns with the fault, the kind
    and the screen."""
    counts = collections.Counter(call.kind for call in calls)
    runs = []
    for kind_number, (kind, faults) in enumerate(FAULTS.items()):
        count = counts[kind]
        for fault_number, fault in enumerate(faults):
            numbers = range(1, count + 1)
            if not EVERY_RUN and count:
                numbers = [1 + (screen_number + kind_number + fault_number) % count]
            runs += [(kind, n, fault) for n in numbers]
    return runs


COVERAGE = collections.Counter()  # (kind, fault): runs


class FaultInjectionTest(terminal.TerminalTest):

    def assertFiles(self, screen, outcome):
        files = outcome.files
        self.assertLessEqual(set(outcome.modes), {"kovra.dat", "kovra.txt"}, "another file")
        for name, mode in outcome.modes.items():
            self.assertTrue(stat.S_ISREG(mode) and mode & 0o222, f"{name} cannot be opened again")
        dat, txt = files.get("kovra.dat"), files.get("kovra.txt")
        if screen.dat is None:
            self.assertTrue(dat is None or screen.entered, "kovra.dat made by a screen that reads")
        else:
            self.assertIsNotNone(dat, "kovra.dat went away")
        if dat is not None and screen.booked_dat is None:
            old = screen.dat or b""
            added = dat[len(old):]
            self.assertEqual(dat[:len(old)], old, "the old base changed")
            self.assertEqual(added, b"".join(screen.entered)[:len(added)],
                             "added bytes are not the trains typed, in their order")
            self.assertEqual(len(added) % RECORD, 0, "part of a record")
        if screen.booked_dat is None:
            self.assertEqual(txt, screen.txt, "the log changed")
        else:
            # An empty log is one that was made for a ticket that failed.
            old_log = screen.txt or b""
            self.assertIn(txt, (screen.txt, old_log, old_log + NEW_TICKET),
                          "the log is not the old log and whole tickets")
            self.assertIn(dat, (screen.dat, screen.booked_dat), "the base changed otherwise")
            if dat == screen.booked_dat:
                self.assertEqual(txt, old_log + NEW_TICKET, "a seat taken without its ticket")
        if screen.form and outcome.exit_code != 0 and not any(screen.form in row
                                                              for row in outcome.rows):
            self.assertEqual(files.get(screen.form_file),
                             {"kovra.dat": screen.dat, "kovra.txt": screen.txt}[screen.form_file],
                             f"{screen.form_file} changed though its screen never came")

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
        calls = read_trace(trace)
        self.assertEnding(reference, 0)
        self.assertFiles(screen, reference)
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

        probes, failed_opens = classify(calls)
        nth = collections.defaultdict(list)
        for index, call in enumerate(calls):
            nth[call.kind].append(index)
        runs = fault_runs(calls, list(SCREENS).index(name))
        with concurrent.futures.ThreadPoolExecutor(PARALLEL_RUNS) as pool:
            outcomes = list(pool.map(
                lambda run: run_screen(self.root, screen, fault=f"{run[0]}:{run[1]}:{run[2]}"),
                runs))
        for (kind, n, fault), outcome in zip(runs, outcomes):
            COVERAGE[kind, fault] += 1
            index = nth[kind][n - 1]
            with self.subTest(fault=f"{kind}:{n}:{fault}", call=calls[index]):
                exit_code = expected_exit(calls, index, fault, probes, failed_opens)
                if exit_code is None:
                    self.assertEnding(outcome, 0)
                    self.assertEqual(outcome.files, reference.files)
                else:
                    self.assertEnding(outcome, exit_code)
                self.assertFiles(screen, outcome)
        print(f"{name}: {len(calls)} calls, {len(runs)} fault runs", file=sys.stderr)

    def test_entry_into_a_new_base(self):
        self.run_faults("entry into a new base")

    def test_entry_into_an_existing_base(self):
        self.run_faults("entry into an existing base")

    def test_first_booking(self):
        self.run_faults("a first booking")

    def test_later_booking(self):
        self.run_faults("a later booking")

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


def nth_of(calls, kind, target, occurrence=1):
    """The number, among the calls of `kind`, of the `occurrence`th one on
    `target`."""
    numbers = [call.number for call in calls if call.kind == kind and call.target == target]
    return numbers[occurrence - 1]


class ManyFaultsTest(terminal.TerminalTest):
    """Faults at more than one call: a write that fails part-way and then
    its taking back too, where the failure stop still comes and the next run
    finds the files whole; and file systems that refuse one kind of call
    every time it is made."""

    def trace_of(self, screen):
        trace = os.path.join(self.root, "trace")
        self.assertEqual(run_screen(self.root, screen, trace=trace).exit_code, 0)
        return read_trace(trace)

    def run_then(self, screen, fault, exit_code, torn, next_screen, files):
        """Runs `screen` under `fault`, which must end it with `exit_code`
        and leave the files `torn`; then runs `next_screen` without faults
        on what was left, which must leave `files`."""
        outcome = run_screen(self.root, screen, fault=fault)
        self.assertEqual(outcome.exit_code, exit_code)
        for name, data in torn.items():
            self.assertEqual(outcome.files.get(name), data, name)
        following = dataclasses.replace(next_screen, dat=outcome.files.get("kovra.dat"),
                                        txt=outcome.files.get("kovra.txt"))
        after = run_screen(self.root, following)
        self.assertEqual(after.exit_code, 0)
        self.assertEqual(after.files, files)

    def test_an_entry_cut_short_and_not_taken_back_is_written_over(self):
        screen = SCREENS["entry into an existing base"]
        first_write = nth_of(self.trace_of(screen), "write", "kovra.dat")
        next_entry = Screen("2" + "56\rOmsk\r2700\r2:30\r23:45\r60\r5\r" + "n" + " 0")
        self.run_then(screen, f"write:{first_write}:full,ftruncate:1:eio", 101,
                      {"kovra.dat": BASE + KAZAN[:RECORD // 2]}, next_entry,
                      {"kovra.dat": BASE + OMSK})

    def test_a_ticket_cut_short_and_not_taken_back_is_cut_off_by_the_next(self):
        screen = SCREENS["a later booking"]
        ticket_write = nth_of(self.trace_of(screen), "write", "kovra.txt")
        self.run_then(screen, f"write:{ticket_write}:full,ftruncate:1:eio", 101,
                      {"kovra.dat": BASE,
                       "kovra.txt": EARLIER_TICKET + NEW_TICKET[:len(NEW_TICKET) // 2]},
                      screen,
                      {"kovra.dat": MOSCOW_TRAIN + TVER_BOOKED,
                       "kovra.txt": EARLIER_TICKET + NEW_TICKET})

    def test_a_write_back_cut_short_is_undone(self):
        # 34 of the record's 35 bytes written, then the disk is full: 256
        # free seats would read 511. The old bytes go back over the new.
        base = MOSCOW_TRAIN + train_record(7, "Tver", 167, (2, 30), (23, 45), (2, 15), 15, 256)
        screen = dataclasses.replace(SCREENS["a later booking"], dat=base)
        write_back = nth_of(self.trace_of(screen), "write", "kovra.dat")
        for fault in ("cut", "full"):
            with self.subTest(fault=fault):
                outcome = run_screen(self.root, screen, fault=f"write:{write_back}:{fault}")
                self.assertEqual(outcome.exit_code, 101)
                self.assertEqual(outcome.files, {"kovra.dat": base,
                                                 "kovra.txt": EARLIER_TICKET + NEW_TICKET})

    def test_a_write_back_cut_short_and_not_undone_is_finished_by_the_next_run(self):
        screen = SCREENS["a later booking"]
        calls = self.trace_of(screen)
        write_back = nth_of(calls, "write", "kovra.dat")
        # The half, the rest that finds the disk full, then the undo.
        outcome = run_screen(self.root, screen, fault=f"write:{write_back}:full,"
                                                      f"write:{write_back + 2}:eio")
        self.assertEqual(outcome.exit_code, 101)
        self.assertEqual(outcome.files, {"kovra.dat": MOSCOW_TRAIN + TVER_BOOKED,
                                         "kovra.txt": EARLIER_TICKET + NEW_TICKET})

    def test_a_file_system_that_cannot_sync_a_folder_or_has_no_locks_works(self):
        # Every folder sync refused as not supported; every lock, as on a file
        # system without locks: one window works alone as anywhere.
        for fault in ("fsync:0:einval", "fcntl:0:enolck"):
            for name in ("entry into a new base", "a first booking", "a later booking",
                         "the list"):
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
