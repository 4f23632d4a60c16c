"""Runs every performance figure of velmora and prints each as a ratio
against its floor, measured side by side in the same run.

usage: run_bench.py BUILD_DIR   (a build configured with -DVELMORA_BENCH=ON)
"""
import fcntl
import json
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

BASE_SIZES = (1000, 32767, 200000, 1000000)
REPETITIONS = 3
# Lists the sample base (three pages), looks up train 752, exits.
STRACE_KEYS = "1   3752\r 0"
START_EXIT_RUNS = 300
SCREEN_BYTES_TARGET = 1.1
# Interleaved runs for the memory and the answer to a key, in a terminal.
TERMINAL_RUNS = 100


def base_scan(build):
    """FindTrain and the list against a read(2) loop, per base size."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([f"{build}/bench/bench_base_scan",
                        "--base_sizes=" + ",".join(map(str, BASE_SIZES)),
                        f"--benchmark_out={out.name}",
                        "--benchmark_out_format=json", f"--benchmark_repetitions={REPETITIONS}",
                        "--benchmark_report_aggregates_only=true"], check=True)
        runs = {run["run_name"]: run for run in json.load(out)["benchmarks"]
                if run.get("aggregate_name") == "median"}
    print(f"\nWhole base, median of {REPETITIONS}: time per record against a plain read(2) loop "
          "(floor), and how far the peaks of heap bytes and resident KiB rose:")
    print(f"{'records':>9} {'floor':>9} {'FindTrain':>10} {'ratio':>6} {'ViewBase':>10} {'ratio':>6}"
          "   heap B floor/find/view   RSS KiB floor/find/view")
    for size in BASE_SIZES:
        floor, find, view = (runs[f"{name}/{size}"] for name in ("ReadLoop", "FindTrain", "ViewBase"))
        per = [run["per_record"] * 1e9 for run in (floor, find, view)]
        heap, rss = ("/".join(f"{run[counter]:.0f}" for run in (floor, find, view))
                     for counter in ("heap_growth_bytes", "rss_growth_kib"))
        print(f"{size:>9} {per[0]:>7.0f}ns {per[1]:>8.0f}ns {per[1] / per[0]:>6.2f} "
              f"{per[2]:>8.0f}ns {per[2] / per[0]:>6.2f}   {heap:<24} {rss}")
    for name in ("ReadLoop", "FindTrain", "ViewBase"):
        small, large = (runs[f"{name}/{size}"]["per_record"] for size in (BASE_SIZES[0], BASE_SIZES[-1]))
        print(f"{name}: time per record at {BASE_SIZES[-1]:,} records against {BASE_SIZES[0]:,}: "
              f"{large / small:.2f}")


def screen_bytes(build):
    """Bytes sent to the terminal against the fewest that would do."""
    lines = subprocess.run([f"{build}/bench/bench_screen_bytes"], check=True,
                           capture_output=True, text=True).stdout.splitlines()
    print("\nBytes sent for each screen change against the fewest that any drawing could send"
          f" (floor); target {SCREEN_BYTES_TARGET}:")
    for drawing in map(json.loads, lines):
        ratio = drawing["bytes"] / drawing["fewest"] if drawing["fewest"] else 1.0
        verdict = "met" if ratio <= SCREEN_BYTES_TARGET else "MISSED"
        if drawing["drawing"] == "Backspace at a field":
            verdict = ("met" if drawing["bytes"] <= 4 and drawing["writes"] == 1
                       else "MISSED") + " (at most 4 bytes in one write)"
        print(f"  {drawing['drawing']:<32} {drawing['bytes']:>5} / {drawing['fewest']:>5} = "
              f"{ratio:5.2f} in {drawing['writes']:>2} write(2)  {verdict}")


def write_calls(build, folder):
    """write(2) calls of the built program per console write statement."""
    if shutil.which("strace") is None:
        print("\nstrace is missing (apt-get install strace): write calls not counted")
        return
    counts = json.loads(subprocess.run([f"{build}/bench/bench_screen_bytes", "--statements",
                                        STRACE_KEYS], check=True, capture_output=True,
                                       text=True).stdout)
    log = os.path.join(folder, "strace.log")
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=write", "-e", "signal=none", "-o", log,
                    f"{build}/velmora"], input=STRACE_KEYS.encode(), stdout=subprocess.DEVNULL,
                   cwd=folder, check=True)
    with open(log) as lines:
        writes = sum("write(1, " in line for line in lines)
    print(f"\nwrite(2) calls to the terminal per write statement (keys {STRACE_KEYS!r} piped in): "
          f"{writes} / {counts['statements']} = {writes / counts['statements']:.2f}"
          f" (on the drawing console: {counts['drawing_writes']} writes that sent bytes)")


def start_exit(build, folder):
    """`printf 0 | velmora` against a C program that only starts and exits."""
    programs = {"velmora": f"{build}/velmora", "floor": f"{build}/bench/bench_start_exit_floor"}
    times = {name: [] for name in programs}
    for _ in range(START_EXIT_RUNS):  # alternated, so both see the same machine
        for name, program in programs.items():
            start = time.perf_counter()
            subprocess.run([program], input=b"0", stdout=subprocess.DEVNULL, cwd=folder, check=True)
            times[name].append(time.perf_counter() - start)
    velmora, floor = (statistics.median(times[name]) * 1e3 for name in programs)
    print(f"\nStart to exit, median of {START_EXIT_RUNS} runs: velmora {velmora:.2f} ms, "
          f"floor {floor:.2f} ms, ratio {velmora / floor:.2f}")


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
        if not os.read(master, 65536):
            return


def end(pid, master):
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(master)


def peak_memory(build, folder):
    """The peak resident memory of velmora waiting at its menu, against the
    raw-mode echo program waiting for a key."""
    programs = {"velmora": f"{build}/velmora", "floor": f"{build}/bench/bench_raw_echo_floor"}
    peaks = {name: [] for name in programs}
    for _ in range(TERMINAL_RUNS):
        for name, program in programs.items():
            pid, master = spawn_in_terminal(program, folder)
            time.sleep(0.02)
            drain(master)
            with open(f"/proc/{pid}/status") as status:
                line = next(line for line in status if line.startswith("VmHWM:"))
            peaks[name].append(int(line.split()[1]))
            end(pid, master)
    velmora, floor = (statistics.median(peaks[name]) for name in programs)
    print(f"\nPeak resident memory waiting for a key, median of {TERMINAL_RUNS}: velmora at its "
          f"menu {velmora:.0f} KiB, floor {floor:.0f} KiB, ratio {velmora / floor:.2f}")


def key_answer(build, folder):
    """From a key to the first byte of the answer: velmora's menu key 1 to the
    first byte of the list, against the raw-mode echo program's echo."""
    def answer(master, key):
        os.write(master, key)
        start = time.perf_counter()
        select.select([master], [], [])
        return time.perf_counter() - start

    times = {"velmora": [], "floor": []}
    velmora, velmora_master = spawn_in_terminal(f"{build}/velmora", folder)
    floor, floor_master = spawn_in_terminal(f"{build}/bench/bench_raw_echo_floor", folder)
    drain(velmora_master)
    for _ in range(TERMINAL_RUNS):  # alternated, so both see the same machine
        times["velmora"].append(answer(velmora_master, b"1"))
        for page_key in b"   ":  # the list's two full pages, then the menu's pause
            drain(velmora_master)
            os.write(velmora_master, bytes([page_key]))
        drain(velmora_master)
        times["floor"].append(answer(floor_master, b"1"))
        drain(floor_master)
    end(velmora, velmora_master)
    end(floor, floor_master)
    key, echo = (statistics.median(times[name]) * 1e6 for name in ("velmora", "floor"))
    print(f"\nA key to the first byte of the answer, median of {TERMINAL_RUNS}: menu key 1 to the "
          f"list {key:.0f} us, floor (raw-mode echo) {echo:.0f} us, ratio {key / echo:.2f}")


def main():
    build = os.path.abspath(sys.argv[1])
    base_scan(build)
    screen_bytes(build)
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([f"{build}/velmora-sample", folder], check=True, stdout=subprocess.DEVNULL)
        write_calls(build, folder)
        start_exit(build, folder)
        peak_memory(build, folder)
        key_answer(build, folder)


if __name__ == "__main__":
    main()
