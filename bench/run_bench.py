"""Runs every performance figure of velmora and prints each as a ratio
against its floor, measured side by side in the same run.

usage: run_bench.py BUILD_DIR   (a build configured with -DVELMORA_BENCH=ON)

The program runs as users run it: the built velmora, its screen a pty of
80x25 (what it draws goes through the real terminal device), its keys typed
there or piped in.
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

BASE_SIZES = (1000, 32767, 200000, 1000000)
REPETITIONS = 3
LIST_REPETITIONS = 5
START_EXIT_RUNS = 300
TERMINAL_RUNS = 100
PAGE_ROWS = 18
RECORD_SIZE = 35
# The goals of the figures, as ratios to their floors.
SCREEN_BYTES_GOAL = 1.05
LIST_GOAL = 1.2
PIPED_START_GOAL = 1.15
TERMINAL_EXIT_GOAL = 1.5
KEY_ANSWER_GOAL = 1.1
PEAK_MEMORY_GOAL = 1.35


def verdict(ratio, goal, at_least=False):
    met = ratio >= goal if at_least else ratio <= goal
    return f"{ratio:5.2f}  {'met' if met else 'MISSED'} (goal {'at least ' if at_least else ''}{goal})"


def base_scan(build):
    """FindTrain against a read(2) loop, per base size, in the process; and
    how much the list allocates per record."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([f"{build}/bench/bench_base_scan",
                        "--base_sizes=" + ",".join(map(str, BASE_SIZES)),
                        f"--benchmark_out={out.name}",
                        "--benchmark_out_format=json", f"--benchmark_repetitions={REPETITIONS}",
                        "--benchmark_report_aggregates_only=true"], check=True,
                       stdout=subprocess.DEVNULL)
        runs = {run["run_name"]: run for run in json.load(out)["benchmarks"]
                if run.get("aggregate_name") == "median"}
    print(f"\nThe base read whole, in the process, median of {REPETITIONS}: time per record of "
          "FindTrain against a plain read(2) loop (floor); the list's heap allocations per "
          "record and how far the peak of heap bytes rose:")
    print(f"{'records':>9} {'floor':>9} {'FindTrain':>10} {'ratio':>6}   list: allocations/record  "
          "heap peak B")
    for size in BASE_SIZES:
        floor, find, view = (runs[f"{name}/{size}"] for name in ("ReadLoop", "FindTrain", "ViewBase"))
        per = [run["per_record"] * 1e9 for run in (floor, find)]
        print(f"{size:>9} {per[0]:>7.0f}ns {per[1]:>8.0f}ns {per[1] / per[0]:>6.2f}   "
              f"{view['allocations_per_record']:>24.3f}  {view['heap_growth_bytes']:>11.0f}")


def screen_changes(build, folder):
    """Bytes and write(2) calls of each screen change on the terminal,
    against the fewest bytes any drawing could send."""
    lines = subprocess.run([f"{build}/bench/bench_screen_changes", f"{build}/velmora", folder],
                           check=True, capture_output=True, text=True).stdout.splitlines()
    print("\nEach screen change on an 80x25 terminal: bytes sent against the fewest that any "
          f"drawing could send (floor), and write(2) calls; goal {SCREEN_BYTES_GOAL} and 1 write:")
    for change in map(json.loads, lines):
        ratio = change["bytes"] / change["fewest"] if change["fewest"] else 1.0
        met = ratio <= SCREEN_BYTES_GOAL and change["writes"] == 1 and change["followed"]
        print(f"  {change['change']:<42} {change['bytes']:>5} / {change['fewest']:>5} = "
              f"{ratio:5.2f} in {change['writes']} write(2)  {'met' if met else 'MISSED'}"
              + ("" if change["followed"] else "  (the terminal could not follow it)"))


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
    comes, on an 80x25 pty, or with `on_pipe` on a pipe."""

    def __init__(self, command, folder, on_pipe=False, env=None):
        if on_pipe:
            self.master, slave = os.pipe()
        else:
            self.master, slave = pty.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        # The screen's side read at once, by a program that only copies.
        self.reader = subprocess.Popen(["cat"], stdin=self.master, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        read_end, self.keys = os.pipe()
        self.start = time.perf_counter()
        self.process = subprocess.Popen(command, stdin=read_end, stdout=slave,
                                        stderr=subprocess.DEVNULL, cwd=folder, env=env)
        os.close(read_end)
        os.close(slave)

    def type(self, keys):
        """Pipes `keys` in, from a thread of their own: the pipe holds less."""
        writer = threading.Thread(target=os.write, args=(self.keys, keys))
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


def wait_for_keys(runs):
    """Waits until each of `runs` (PipedKeys) has sat waiting for a key for
    0.1 s."""
    quiet = 0
    while quiet < 5:
        states = []
        for run in runs:
            with open(f"/proc/{run.process.pid}/stat") as source:
                states.append(source.read().rsplit(")", 1)[1].split()[0])
        quiet = quiet + 1 if all(state == "S" for state in states) else 0
        time.sleep(0.02)


def run_piped(command, folder, keys, on_pipe=False, env=None):
    """The seconds from start to exit of `command` with `keys` piped in."""
    run = PipedKeys(command, folder, on_pipe, env)
    writer = run.type(keys)
    writer.join()
    return run.end()


def list_on_terminal(build, sample, root):
    """The whole list on the terminal, keys piped in, per record, against a C
    program that reads the same records and writes the same rows a page in
    one write; and the peak memory after the largest list, waiting at the
    menu, against a C program that only waits for a key."""
    times = {size: {"velmora": [], "floor": []} for size in BASE_SIZES}
    for size in BASE_SIZES:
        folder = os.path.join(root, f"list-{size}")
        make_base(sample, folder, size)
        pages = size // PAGE_ROWS
        runs = {"velmora": (f"{build}/velmora", b"1" + b" " * (pages + 1) + b"0"),
                "floor": (f"{build}/bench/bench_list_floor", b" " * pages)}
        for _ in range(LIST_REPETITIONS):  # alternated, so both see the same machine
            for name, (program, keys) in runs.items():
                times[size][name].append(run_piped([program], folder, keys) / size)
    print(f"\nThe list on the terminal, keys piped in, median of {LIST_REPETITIONS}: time per record "
          "against a C program that reads the same records and writes the same rows, a page in "
          "one write (floor):")
    for size in BASE_SIZES:
        velmora, floor = (statistics.median(times[size][name]) * 1e9 for name in ("velmora", "floor"))
        print(f"{size:>9} records: velmora {velmora:>6.0f} ns, floor {floor:>6.0f} ns, ratio "
              f"{verdict(velmora / floor, LIST_GOAL)}")
    largest = BASE_SIZES[-1]
    peaks = {"velmora": [], "floor": []}
    for _ in range(REPETITIONS):
        listed = PipedKeys([f"{build}/velmora"], os.path.join(root, f"list-{largest}"))
        listed.type(b"1" + b" " * (largest // PAGE_ROWS + 1)).join()
        listed.wait_for_key()
        peaks["velmora"].append(listed.peak_kib())
        listed.type(b"0").join()
        listed.end()
        waiting = PipedKeys([f"{build}/bench/bench_wait_floor"], root)
        waiting.wait_for_key()
        peaks["floor"].append(waiting.peak_kib())
        waiting.type(b" ").join()
        waiting.end()
    velmora, bare = (statistics.median(peaks[name]) for name in ("velmora", "floor"))
    print(f"\nPeak resident memory after listing {largest:,} records with the keys piped in, waiting "
          f"at the menu, median of {REPETITIONS}: velmora {velmora:.0f} KiB, floor (a C program "
          f"that waits for a key) {bare:.0f} KiB, ratio {verdict(velmora / bare, PEAK_MEMORY_GOAL)}")


def system_calls(command, folder, keys):
    """The system calls of a run of `command` with `keys` piped in: the total
    and those of each name, as strace -c counts them."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as log:
        subprocess.run(["strace", "-f", "-c", "-o", log.name, *command], input=keys,
                       stdout=subprocess.DEVNULL, cwd=folder, check=True)
        counts = {}
        for line in log:
            fields = line.split()
            if len(fields) >= 5 and re.fullmatch(r"[0-9.]+", fields[0]):
                counts[fields[-1]] = int(fields[3])
    return sum(value for name, value in counts.items() if name != "total"), counts


def start_exit(build, folder):
    """`printf 0 | velmora` against a C program that only starts and exits,
    times and system calls."""
    programs = {"velmora": f"{build}/velmora", "floor": f"{build}/bench/bench_start_exit_floor"}
    times = {name: [] for name in programs}
    for _ in range(START_EXIT_RUNS):  # alternated, so both see the same machine
        for name, program in programs.items():
            start = time.perf_counter()
            subprocess.run([program], input=b"0", stdout=subprocess.DEVNULL, cwd=folder, check=True)
            times[name].append(time.perf_counter() - start)
    velmora, floor = (statistics.median(times[name]) * 1e3 for name in programs)
    print(f"\nStart to exit with 0 piped in, median of {START_EXIT_RUNS} runs: velmora "
          f"{velmora:.2f} ms, floor (a C program that only starts and exits) {floor:.2f} ms, "
          f"ratio {verdict(velmora / floor, PIPED_START_GOAL)}")
    if shutil.which("strace") is None:
        print("  strace is missing (apt-get install strace): system calls not counted")
        return
    (total, counts), (floor_total, _) = (system_calls([program], folder, b"0")
                                         for program in programs.values())
    print(f"  system calls: velmora {total}, floor {floor_total}; rt_sigaction "
          f"{counts.get('rt_sigaction', 0)}, write {counts.get('write', 0)}, "
          f"ppoll {counts.get('ppoll', 0)}, read {counts.get('read', 0)}")


def spawn_in_terminal(program, folder):
    """Starts `program` in `folder` on a new 80x25 terminal; gives its pid and
    the terminal's master end."""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execv(program, [program])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, master


def drain(master, quiet=0.05):
    """Reads what the program sends until it has been quiet for `quiet` s."""
    while select.select([master], [], [], quiet)[0]:
        try:
            if not os.read(master, 65536):
                return
        except OSError:
            return


def terminal_exit(build, folder):
    """From start to exit on a terminal with the key 0 typed at once,
    against a C program that puts the terminal in raw mode and ends at the
    key 0."""
    programs = {"velmora": f"{build}/velmora", "floor": f"{build}/bench/bench_raw_echo_floor"}
    times = {name: [] for name in programs}
    for _ in range(TERMINAL_RUNS):
        for name, program in programs.items():
            start = time.perf_counter()
            pid, master = spawn_in_terminal(program, folder)
            os.write(master, b"0")
            drain(master, quiet=0.001)
            os.waitpid(pid, 0)
            times[name].append(time.perf_counter() - start)
            os.close(master)
    velmora, floor = (statistics.median(times[name]) * 1e3 for name in programs)
    print(f"\nStart to exit on a terminal, the key 0 typed at once, median of {TERMINAL_RUNS}: "
          f"velmora {velmora:.2f} ms, floor (a raw-mode C program that ends at 0) {floor:.2f} ms, "
          f"ratio {verdict(velmora / floor, TERMINAL_EXIT_GOAL)}")


def end(pid, master):
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(master)


def key_answer(build, folder):
    """From a menu key to the first byte of the next screen, against the
    raw-mode echo program's echo: key 3 (the train number prompt) and key
    1 (a full list page)."""
    def answer(master, key, last=None):
        """The time to the first byte, and with `last`, to the screen's
        last text."""
        os.write(master, key)
        start = time.perf_counter()
        select.select([master], [], [])
        first = time.perf_counter() - start
        if last is None:
            return first
        seen = b""
        while last not in seen:
            select.select([master], [], [])
            seen = seen[-len(last):] + os.read(master, 65536)
        times["1 whole"].append(time.perf_counter() - start)
        return first

    times = {"3": [], "1": [], "1 whole": [], "floor": []}
    velmora, velmora_master = spawn_in_terminal(f"{build}/velmora", folder)
    floor, floor_master = spawn_in_terminal(f"{build}/bench/bench_raw_echo_floor", folder)
    drain(velmora_master)
    for _ in range(TERMINAL_RUNS):  # alternated, so both see the same machine
        times["3"].append(answer(velmora_master, b"3"))
        for key in b"0\r ":  # no train carries 0; then the menu's pause
            drain(velmora_master)
            os.write(velmora_master, bytes([key]))
        drain(velmora_master)
        times["1"].append(answer(velmora_master, b"1", b"continue"))
        for page_key in b"   ":  # the list's two full pages, then the menu's pause
            drain(velmora_master)
            os.write(velmora_master, bytes([page_key]))
        drain(velmora_master)
        times["floor"].append(answer(floor_master, b"1"))
        drain(floor_master)
    end(velmora, velmora_master)
    end(floor, floor_master)
    echo = statistics.median(times["floor"]) * 1e6
    print(f"\nA menu key to the first byte of the next screen, median of {TERMINAL_RUNS}, against a "
          f"raw-mode C program's echo of a key ({echo:.0f} us):")
    for key, screen in (("3", "the train number prompt"), ("1", "a full list page")):
        answered = statistics.median(times[key]) * 1e6
        print(f"  key {key}, {screen}: {answered:.0f} us, ratio "
              f"{verdict(answered / echo, KEY_ANSWER_GOAL)}")
    whole = statistics.median(times["1 whole"]) * 1e6
    print(f"  key 1, to the last byte of the full list page: {whole:.0f} us, ratio {whole / echo:.2f}")


def main():
    build = os.path.abspath(sys.argv[1])
    base_scan(build)
    with tempfile.TemporaryDirectory() as root:
        sample = os.path.join(root, "sample")
        os.mkdir(sample)
        subprocess.run([f"{build}/velmora-sample", sample], check=True, stdout=subprocess.DEVNULL)
        screen_changes(build, sample)
        list_on_terminal(build, sample, root)
        start_exit(build, sample)
        terminal_exit(build, sample)
        key_answer(build, sample)


if __name__ == "__main__":
    main()
