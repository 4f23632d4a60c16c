"""Runs every performance figure of velmora and prints each as a ratio
against its floor, measured side by side in the same run.

usage: run_bench.py BUILD_DIR   (a build configured with -DVELMORA_BENCH=ON)

The program runs as users run it: the built velmora, its keys piped in or
typed, and what it draws written to a pipe or to a pty of 80x25, where it
goes through the real terminal device. Every figure that the way out makes
a difference to is measured both ways. The program and its floor take
turns (A B A B), so that both see the same machine, and the medians are
compared.
"""
import fcntl
import json
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

SEARCH_SIZES = (1000, 100000, 1000000)
LIST_SIZES = (1000, 100000, 1000000)
ANSWERED_SIZES = (1000, 100000)
MEMORY_SIZES = (200000, 1000000)
OUTPUTS = ("pipe", "pty")
REPETITIONS = 3
MEMORY_REPETITIONS = 7  # the C library's pages that come with a fault move a peak by 100 KiB
LIST_REPETITIONS = 5
ENTRY_TRAINS = 100
ENTRY_REPETITIONS = 5
START_EXIT_RUNS = 300
TERMINAL_RUNS = 100
KEY_BATCHES = 5
KEY_RUNS = 40  # in each batch
INSTRUCTION_RECORDS = 10000
PAGE_ROWS = 18
RECORD_SIZE = 35
# The goals of the figures, as ratios to their floors.
SEARCH_GOAL = 1.05
SCREEN_BYTES_GOAL = 1.05
LIST_GOALS = {"pipe": 1.2, "pty": 1.05}
KEY_ANSWER_GOAL = 1.1
ENTRY_GOAL = 1.1
ENTRY_WRITES_GOAL = 2
START_EXIT_GOAL = 1.1
TERMINAL_EXIT_GOAL = 1.5
PEAK_MEMORY_GOAL = 1.3


def verdict(ratio, goal, at_least=False):
    met = ratio >= goal if at_least else ratio <= goal
    return f"{ratio:5.2f}  {'met' if met else 'MISSED'} (goal {'at least ' if at_least else ''}{goal})"


def base_scan(build):
    """FindTrain against a read(2) loop, per base size, in the process; and
    how much the list allocates per record."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([f"{build}/bench/bench_base_scan",
                        "--base_sizes=" + ",".join(map(str, SEARCH_SIZES)),
                        f"--benchmark_out={out.name}",
                        "--benchmark_out_format=json", f"--benchmark_repetitions={REPETITIONS}",
                        "--benchmark_report_aggregates_only=true"], check=True,
                       stdout=subprocess.DEVNULL)
        runs = {run["run_name"]: run for run in json.load(out)["benchmarks"]
                if run.get("aggregate_name") == "median"}
    print(f"\nFindTrain, the base read whole in the process, median of {REPETITIONS}: time per "
          "record against a plain read(2) loop of 35-byte records (floor); the list's heap "
          "allocations per record and how far the peak of heap bytes rose:")
    print(f"{'records':>9} {'floor':>9} {'FindTrain':>10} {'ratio':>6}                       "
          "list: allocations/record  heap peak B")
    for size in SEARCH_SIZES:
        floor, find, view = (runs[f"{name}/{size}"] for name in ("ReadLoop", "FindTrain", "ViewBase"))
        per = [run["per_record"] * 1e9 for run in (floor, find)]
        print(f"{size:>9} {per[0]:>7.0f}ns {per[1]:>8.0f}ns {verdict(per[1] / per[0], SEARCH_GOAL)}"
              f"   {view['allocations_per_record']:>10.3f}  {view['heap_growth_bytes']:>11.0f}")


def screen_changes(build, sample, root):
    """Bytes and write(2) calls of each screen change, on a pty and on a
    pipe, against the fewest bytes any drawing could send."""
    print("\nEach screen change of a session: bytes sent against the fewest that any drawing could "
          f"send (floor), and write(2) calls; goal {SCREEN_BYTES_GOAL} and 1 write:")
    results = {}
    for output in OUTPUTS:
        folder = os.path.join(root, f"changes-{output}")
        shutil.copytree(sample, folder)  # the bookings change the base and make a log
        lines = subprocess.run([f"{build}/bench/bench_screen_changes", f"{build}/velmora", folder,
                                output], check=True, capture_output=True, text=True).stdout
        results[output] = [json.loads(line) for line in lines.splitlines()]
    print(f"  {'':<42} {'pipe':<27} {'pty':<27}")
    for changes in zip(*results.values()):
        cells = []
        met = True
        for change in changes:
            ratio = change["bytes"] / change["fewest"] if change["fewest"] else 1.0
            met = (met and ratio <= SCREEN_BYTES_GOAL and change["writes"] == 1
                   and change["followed"])
            cells.append(f"{change['bytes']:>5} / {change['fewest']:>5} = {ratio:4.2f} "
                         f"in {change['writes']}"
                         + ("" if change["followed"] else " (not followed)"))
        print(f"  {changes[0]['change']:<42} {cells[0]:<27} {cells[1]:<27} "
              f"{'met' if met else 'MISSED'}")


def make_base(sample, folder, records):
    """A kovra.dat of `records` records in `folder`: the sample trains over
    and over, as the in-process benchmarks make it."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(sample, "kovra.dat"), "rb") as source:
        trains = source.read()
    whole = trains * (records * RECORD_SIZE // len(trains) + 1)
    with open(os.path.join(folder, "kovra.dat"), "wb") as out:
        out.write(whole[:records * RECORD_SIZE])


class PipedKeys:
    """`command` run in `folder` with keys piped in and its output read as it
    comes, on an 80x25 pty, or with `on_pipe` on a pipe, by a program that
    only copies it away."""

    def __init__(self, command, folder, on_pipe=False, env=None):
        if on_pipe:
            self.master, slave = os.pipe()
        else:
            self.master, slave = pty.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.reader = subprocess.Popen(["cat"], stdin=self.master, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        read_end, self.keys = os.pipe()
        self.start = time.perf_counter()
        self.process = subprocess.Popen(command, stdin=read_end, stdout=slave,
                                        stderr=subprocess.DEVNULL, cwd=folder, env=env)
        os.close(read_end)
        os.close(slave)

    def type(self, keys):
        """Pipes `keys` in, from a thread of their own: the pipe holds less.
        A program may end without reading them all."""
        def write():
            try:
                os.write(self.keys, keys)
            except BrokenPipeError:
                pass
        writer = threading.Thread(target=write)
        writer.start()
        return writer

    def wait_for_key(self):
        """Waits until the program has sat waiting for a key for 0.1 s."""
        wait_for_keys([self])

    def peak_kib(self):
        with open(f"/proc/{self.process.pid}/status") as source:
            return int(next(line for line in source if line.startswith("VmHWM:")).split()[1])

    def end(self):
        """Closes the keys and waits for the end; gives the seconds from the
        start."""
        os.close(self.keys)
        code = self.process.wait()
        elapsed = time.perf_counter() - self.start
        os.close(self.master)
        self.reader.wait()
        if code != 0:
            raise RuntimeError(f"{self.process.args[0]} ended with {code}")
        return elapsed


def process_state(pid):
    with open(f"/proc/{pid}/stat") as source:
        return source.read().rsplit(")", 1)[1].split()[0]


def wait_for_keys(runs):
    """Waits until each of `runs` (PipedKeys) has sat waiting for a key for
    0.1 s."""
    quiet = 0
    while quiet < 5:
        states = [process_state(run.process.pid) for run in runs]
        quiet = quiet + 1 if all(state == "S" for state in states) else 0
        time.sleep(0.02)


def run_piped(command, folder, keys, on_pipe=False, env=None):
    """The seconds from start to exit of `command` with `keys` piped in."""
    run = PipedKeys(command, folder, on_pipe, env)
    run.type(keys).join()
    return run.end()


def alternated(runs, repetitions, measure):
    """The median of `measure(name, run)` for each of `runs`, taken in turns."""
    values = {name: [] for name in runs}
    for _ in range(repetitions):
        for name, run in runs.items():
            values[name].append(measure(name, run))
    return {name: statistics.median(found) for name, found in values.items()}


def list_keys(size):
    return b"1" + b" " * (size // PAGE_ROWS + 1) + b"0"


def whole_list(build, sample, root):
    """The whole list with its keys piped in, per record, against a C program
    that reads the same records and writes the same rows, a page in one
    write; to a pipe and on a pty."""
    print(f"\nThe list of the whole base, keys piped in, median of {LIST_REPETITIONS}: time per "
          "record against a C program that reads the same records and writes the same rows, a page "
          "in one write (floor):")
    for size in LIST_SIZES:
        folder = os.path.join(root, f"list-{size}")
        make_base(sample, folder, size)
        for output in OUTPUTS:
            runs = {"velmora": ([f"{build}/velmora"], list_keys(size)),
                    "floor": ([f"{build}/bench/bench_list_floor"], b" " * (size // PAGE_ROWS))}
            per = alternated(runs, LIST_REPETITIONS, lambda name, run: run_piped(
                run[0], folder, run[1], output == "pipe") / size)
            print_list_figure(size, output, per)
    print("  Keys piped in ahead are taken with no drawing of their own, so velmora draws the "
          "pages in between only where it catches up with them. With each pause answered as its "
          "page comes, every page drawn, the same round trip for both:")
    for size in ANSWERED_SIZES:
        folder = os.path.join(root, f"list-{size}")
        pages = size // PAGE_ROWS
        for output in OUTPUTS:
            runs = {"velmora": ([f"{build}/velmora"], b"1", [b" "] * pages + [b" 0"]),
                    "floor": ([f"{build}/bench/bench_list_floor"], b"", [b" "] * pages)}
            per = alternated(runs, LIST_REPETITIONS,
                             lambda name, run: answered_run(*run, folder, output) / size)
            print_list_figure(size, output, per)


def print_list_figure(size, output, per_record):
    velmora, floor = per_record["velmora"] * 1e9, per_record["floor"] * 1e9
    print(f"{size:>9} records, {output:>4}: velmora {velmora:>6.0f} ns, floor {floor:>6.0f} ns, "
          f"ratio {verdict(velmora / floor, LIST_GOALS[output])}")


def answered_run(command, first, answers, folder, output):
    """The seconds from start to exit of `command`, given `first` and then,
    each time it has drawn and sleeps waiting for a key, the next of
    `answers` at once."""
    if output == "pty":
        screen, writes_to = pty.openpty()
        fcntl.ioctl(writes_to, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    else:
        screen, writes_to = os.pipe()
    keys_read, keys = os.pipe()
    start = time.perf_counter()
    process = subprocess.Popen(command, stdin=keys_read, stdout=writes_to,
                               stderr=subprocess.DEVNULL, cwd=folder)
    os.close(keys_read)
    os.close(writes_to)
    os.write(keys, first)
    answered, drawn = 0, False
    while True:
        if select.select([screen], [], [], 0)[0]:
            try:
                chunk = os.read(screen, 65536)
            except OSError:  # a pty whose program has ended
                chunk = b""
            if not chunk:
                break
            drawn = True
        elif drawn and answered < len(answers) and process_state(process.pid) == "S":
            os.write(keys, answers[answered])
            answered, drawn = answered + 1, False
    code = process.wait()
    elapsed = time.perf_counter() - start
    os.close(keys)
    os.close(screen)
    if code != 0 or answered != len(answers):
        raise RuntimeError(f"{command[0]} ended with {code} after {answered} answers")
    return elapsed


def peak_memory(build, sample, root):
    """The peak resident memory waiting at the menu, and after the list of a
    large base with its keys piped in, against a C program that waits for
    a key; to a pipe and on a pty."""
    for size in MEMORY_SIZES:
        make_base(sample, os.path.join(root, f"list-{size}"), size)
    print(f"\nPeak resident memory, median of {MEMORY_REPETITIONS}, against a C program that waits "
          "for a key (floor):")
    for output in OUTPUTS:
        def floor_peak():
            waiting = PipedKeys([f"{build}/bench/bench_wait_floor"], root, output == "pipe")
            waiting.wait_for_key()
            peak = waiting.peak_kib()
            waiting.type(b" ").join()
            waiting.end()
            return peak

        def velmora_peak(size):
            folder = os.path.join(root, f"list-{size}") if size else root
            running = PipedKeys([f"{build}/velmora"], folder, output == "pipe")
            if size:
                running.type(list_keys(size)[:-1]).join()
            running.wait_for_key()
            peak = running.peak_kib()
            running.type(b"0").join()
            running.end()
            return peak

        for size in (0, *MEMORY_SIZES):
            peaks = alternated({"velmora": size, "floor": None}, MEMORY_REPETITIONS,
                               lambda name, size: velmora_peak(size) if name == "velmora"
                               else floor_peak())
            what = f"after listing {size:,} records" if size else "at the menu"
            print(f"  {output:>4}, {what:<32} velmora {peaks['velmora']:>5.0f} KiB, floor "
                  f"{peaks['floor']:>5.0f} KiB, ratio "
                  f"{verdict(peaks['velmora'] / peaks['floor'], PEAK_MEMORY_GOAL)}")


def entry_keys(trains):
    keys = b"2"
    for n in range(trains):
        keys += f"{1000 + n}\rKazan\r820\r11:30\r6:15\r70\r12\r".encode()
        keys += b"y" if n + 1 < trains else b"n"
    return keys + b" 0"


def system_calls(command, folder, keys, on_pipe=True, only=None):
    """The system calls of a run of `command` with `keys` piped in, its
    output on a pipe or a pty, as strace -c counts them: the total and those
    of each name; with `only`, the count of the calls of that name whose
    first argument is 1 (the screen) instead."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as log:
        traced = ["strace", "-f", "-o", log.name]
        traced += ["-e", f"trace={only}"] if only else ["-c"]
        run_piped(traced + command, folder, keys, on_pipe)
        if only:
            return sum(1 for line in log if re.search(rf"\b{only}\(1,", line))
        counts = {}
        for line in log:
            fields = line.split()
            if len(fields) >= 5 and re.fullmatch(r"[0-9.]+", fields[0]):
                counts[fields[-1]] = int(fields[3])
    return sum(value for name, value in counts.items() if name != "total"), counts


def train_entry(build, root):
    """Entering trains with the keys piped in against a C program that
    appends each record and syncs it; the terminal writes per record."""
    print(f"\nEntering {ENTRY_TRAINS} trains into a new base, keys piped in, median of "
          f"{ENTRY_REPETITIONS}: time per record against a C program that makes the base and "
          "appends each record with an fdatasync (floor), and the writes to the screen per record:")
    folder = os.path.join(root, "entry")
    os.makedirs(folder, exist_ok=True)
    keys = entry_keys(ENTRY_TRAINS)
    runs = {"velmora": [f"{build}/velmora"],
            "floor": [f"{build}/bench/bench_entry_floor", str(ENTRY_TRAINS)]}

    def measure(output, command):
        if os.path.exists(os.path.join(folder, "kovra.dat")):
            os.remove(os.path.join(folder, "kovra.dat"))
        return run_piped(command, folder, keys, output == "pipe") / ENTRY_TRAINS

    for output in OUTPUTS:
        per = alternated(runs, ENTRY_REPETITIONS, lambda name, command: measure(output, command))
        os.remove(os.path.join(folder, "kovra.dat"))
        writes = system_calls(runs["velmora"], folder, keys, output == "pipe", "write") / ENTRY_TRAINS
        os.remove(os.path.join(folder, "kovra.dat"))
        velmora, floor = per["velmora"] * 1e6, per["floor"] * 1e6
        print(f"  {output:>4}: velmora {velmora:>6.1f} us, floor {floor:>6.1f} us, ratio "
              f"{verdict(velmora / floor, ENTRY_GOAL)}; {writes:.2f} writes to the screen a "
              f"record, {'met' if writes <= ENTRY_WRITES_GOAL else 'MISSED'} "
              f"(goal {ENTRY_WRITES_GOAL})")


def start_exit(build, folder):
    """`printf 0 | velmora` against a C program that only starts and exits,
    times and system calls; to a pipe and on a pty."""
    print(f"\nStart to exit with 0 piped in, median of {START_EXIT_RUNS} runs, against a C program "
          "that only starts and exits (floor):")
    runs = {"velmora": [f"{build}/velmora"], "floor": [f"{build}/bench/bench_start_exit_floor"]}
    for output in OUTPUTS:
        times = alternated(runs, START_EXIT_RUNS,
                           lambda name, command: run_piped(command, folder, b"0", output == "pipe"))
        (total, counts), (floor_total, _) = (system_calls(command, folder, b"0", output == "pipe")
                                             for command in runs.values())
        print(f"  {output:>4}: velmora {times['velmora'] * 1e3:.2f} ms, floor "
              f"{times['floor'] * 1e3:.2f} ms, ratio "
              f"{verdict(times['velmora'] / times['floor'], START_EXIT_GOAL)}; system calls "
              f"{total} against {floor_total} (rt_sigaction {counts.get('rt_sigaction', 0)}, "
              f"write {counts.get('write', 0)}, read {counts.get('read', 0)}, "
              f"mmap {counts.get('mmap', 0)}, mprotect {counts.get('mprotect', 0)})")


def spawn_in_terminal(command, folder):
    """Starts `command` in `folder` on a new 80x25 terminal; gives its pid, the
    end its keys are typed at and the end its screen is read from."""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execv(command[0], command)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, master, master


def spawn_on_pipes(command, folder):
    keys_read, keys = os.pipe()
    screen, screen_write = os.pipe()
    """Starts `command` in `folder` with its keys and its screen on pipes;
    gives its pid, the end its keys are written to and the end its screen
    is read from."""
    actions = [(os.POSIX_SPAWN_DUP2, keys_read, 0), (os.POSIX_SPAWN_DUP2, screen_write, 1)]
    cwd = os.getcwd()
    os.chdir(folder)
    try:
        pid = os.posix_spawn(command[0], command, {}, file_actions=actions)
    finally:
        os.chdir(cwd)
    os.close(keys_read)
    os.close(screen_write)
    return pid, keys, screen


def drain(screen, quiet=0.05):
    """Reads what the program sends until it has been quiet for `quiet` s."""
    while select.select([screen], [], [], quiet)[0]:
        try:
            if not os.read(screen, 65536):
                return
        except OSError:
            return


def end(pid, *ends):
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    for fd in set(ends):
        os.close(fd)


def terminal_exit(build, folder):
    """From start to exit on a terminal with the key 0 typed at once,
    against a C program that puts the terminal in raw mode and ends at the
    key 0."""
    runs = {"velmora": [f"{build}/velmora"], "floor": [f"{build}/bench/bench_raw_echo_floor"]}

    def measure(name, command):
        start = time.perf_counter()
        pid, keys, screen = spawn_in_terminal(command, folder)
        os.write(keys, b"0")
        drain(screen, quiet=0.001)
        os.waitpid(pid, 0)
        elapsed = time.perf_counter() - start
        os.close(screen)
        return elapsed

    times = alternated(runs, TERMINAL_RUNS, measure)
    print(f"\nStart to exit on a terminal, the key 0 typed at once, median of {TERMINAL_RUNS}: "
          f"velmora {times['velmora'] * 1e3:.2f} ms, floor (a raw-mode C program that ends at 0) "
          f"{times['floor'] * 1e3:.2f} ms, ratio "
          f"{verdict(times['velmora'] / times['floor'], TERMINAL_EXIT_GOAL)}")


def key_answer(build, folder):
    """From a menu key to the first byte of the next screen: key 1 (a full
    list page) against a raw-mode C program that writes the same page at
    the key, and key 3 (the train number prompt) against one that echoes
    the key; on a pty and on pipes, in batches, so that how steady it is
    shows."""
    def first_byte(keys, screen, key, last=None):
        """The time from `key` to the first byte of the answer; with `last`,
        what is sent is read up to it."""
        os.write(keys, key)
        start = time.perf_counter()
        select.select([screen], [], [])
        first = time.perf_counter() - start
        seen = b""
        while last is not None and last not in seen:
            select.select([screen], [], [])
            seen = seen[-len(last):] + os.read(screen, 65536)
        return first

    print(f"\nA menu key to the first byte of the next screen, medians of {KEY_BATCHES} batches of "
          f"{KEY_RUNS}, against a raw-mode C program that answers the key (floor):")
    for output in OUTPUTS:
        spawn = spawn_in_terminal if output == "pty" else spawn_on_pipes
        programs = {name: spawn(command, folder) for name, command in
                    (("velmora", [f"{build}/velmora"]),
                     ("page", [f"{build}/bench/bench_list_floor", "at-key"]),
                     ("echo", [f"{build}/bench/bench_raw_echo_floor"]))}
        velmora_keys, velmora_screen = programs["velmora"][1:]
        drain(velmora_screen)
        ratios = {"1": [], "3": []}
        for _ in range(KEY_BATCHES):
            times = {"1": [], "3": [], "page": [], "echo": []}
            for _ in range(KEY_RUNS):  # alternated, so all see the same machine
                times["3"].append(first_byte(velmora_keys, velmora_screen, b"3"))
                for key in b"0\r ":  # no train carries 0; then the menu's pause
                    drain(velmora_screen)
                    os.write(velmora_keys, bytes([key]))
                drain(velmora_screen)
                times["1"].append(first_byte(velmora_keys, velmora_screen, b"1", b"continue"))
                for key in b"   ":  # the list's two full pages, then the menu's pause
                    drain(velmora_screen)
                    os.write(velmora_keys, bytes([key]))
                drain(velmora_screen)
                for floor, key in (("page", b"1"), ("echo", b"3")):
                    keys, screen = programs[floor][1:]
                    times[floor].append(first_byte(keys, screen, key))
                    drain(screen)
            medians = {name: statistics.median(found) for name, found in times.items()}
            ratios["1"].append(medians["1"] / medians["page"])
            ratios["3"].append(medians["3"] / medians["echo"])
        for pid, keys, screen in programs.values():
            end(pid, keys, screen)
        for key, screen in (("1", "a full list page"), ("3", "the train number prompt")):
            worst = max(ratios[key])
            print(f"  {output:>4}, key {key}, {screen}: {min(ratios[key]):.2f} to {worst:.2f}, "
                  f"median {verdict(statistics.median(ratios[key]), KEY_ANSWER_GOAL)}"
                  f"{'' if worst <= KEY_ANSWER_GOAL else ', not steadily'}")


def instructions(command, folder, keys):
    """The instructions that `command` runs with `keys` piped in, as
    valgrind's callgrind counts them: the same in every run."""
    with tempfile.NamedTemporaryFile(suffix=".callgrind") as out:
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out.name}",
                        *command], input=keys, cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out.name, encoding="utf-8") as log:
            return int(next(line for line in log if line.startswith("summary:")).split()[1])


def drawing_instructions(build, sample):
    """The instructions of drawing each screen change of a session, in the
    process (bench_drawing_cost): [(what, instructions)], in order."""
    with tempfile.TemporaryDirectory() as dumps:
        subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no",
                        f"--callgrind-out-file={dumps}/drawing",
                        f"{build}/bench/bench_drawing_cost", sample],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        counted = []
        for name in os.listdir(dumps):
            with open(os.path.join(dumps, name), encoding="utf-8") as dump:
                text = dump.read()
            change = re.search(r"^desc: Trigger: Client Request: (\d+) (.*)$", text, re.M)
            if change:
                summary = int(re.search(r"^summary: (\d+)", text, re.M).group(1))
                counted.append((int(change.group(1)), change.group(2), summary))
    return [(change, summary) for _, change, summary in sorted(counted)]


def instruction_counts(build, sample, root):
    """The instructions of the list per record, of a start to exit, and of
    drawing each screen change, counted (valgrind), against their floors."""
    folder = os.path.join(root, f"list-{INSTRUCTION_RECORDS}")
    make_base(sample, folder, INSTRUCTION_RECORDS)
    velmora = instructions([f"{build}/velmora"], folder, list_keys(INSTRUCTION_RECORDS))
    bare = instructions([f"{build}/velmora"], folder, b"0")
    floor = instructions([f"{build}/bench/bench_list_floor"], folder,
                         b" " * (INSTRUCTION_RECORDS // PAGE_ROWS))
    start = instructions([f"{build}/bench/bench_start_exit_floor"], folder, b"0")
    drawn = drawing_instructions(build, sample)
    page = dict(drawn)["list page over a list page"]
    listed = (velmora - bare) / INSTRUCTION_RECORDS
    print(f"\nInstructions, as callgrind counts them: the list of {INSTRUCTION_RECORDS:,} records "
          f"to a pipe, {listed:.0f} a record with its keys piped in ahead (the pages in between "
          f"not drawn), {listed + page / PAGE_ROWS:.0f} with every page drawn (a list page over "
          f"a list page, below), against the floor's {(floor - start) / INSTRUCTION_RECORDS:.0f}; "
          f"start to exit with 0 piped in {bare:,} against {start:,} (ratio {bare / start:.2f})")
    print("  drawing each screen change of the list and the menu, in the process:")
    for change, summary in drawn:
        print(f"    {change:<42} {summary:>8,}")


def main():
    build = os.path.abspath(sys.argv[1])
    base_scan(build)
    with tempfile.TemporaryDirectory() as root:
        sample = os.path.join(root, "sample")
        os.mkdir(sample)
        subprocess.run([f"{build}/velmora-sample", sample], check=True, stdout=subprocess.DEVNULL)
        screen_changes(build, sample, root)
        whole_list(build, sample, root)
        peak_memory(build, sample, root)
        train_entry(build, root)
        start_exit(build, sample)
        terminal_exit(build, sample)
        key_answer(build, sample)
        instruction_counts(build, sample, root)


if __name__ == "__main__":
    main()
