"""Runs every performance figure of velmora and prints each as a ratio
against its floor, measured side by side in the same run.

usage: run_bench.py BUILD_DIR   (a build configured with -DVELMORA_BENCH=ON)
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BASE_SIZES = (1000, 32767, 200000, 1000000)
REPETITIONS = 3
# Lists the sample base (three pages), looks up train 752, exits.
STRACE_KEYS = "1   3752\r 0"
START_EXIT_RUNS = 300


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
    """Bytes sent to the terminal against the characters put on the screen."""
    lines = subprocess.run([f"{build}/bench/bench_screen_bytes"], check=True,
                           capture_output=True, text=True).stdout.splitlines()
    print("\nBytes sent to the terminal against the characters put on the screen (floor):")
    for drawing in map(json.loads, lines):
        ratio = drawing["bytes"] / drawing["characters"]
        target = ""
        if drawing["drawing"] == "full list page over the menu":
            target = f"target 1.25: {'met' if ratio <= 1.25 else 'MISSED'}"
        elif drawing["drawing"] == "one typed key":
            target = f"target < 16 bytes: {'met' if drawing['bytes'] < 16 else 'MISSED'}"
        print(f"  {drawing['drawing']:<30} {drawing['bytes']:>5} bytes / {drawing['characters']:>4} "
              f"characters = {ratio:.2f}  {target}".rstrip())
        print(f"  {'':<30} (their UTF-8 {drawing['utf8_bytes']}, blanks {drawing['blank_bytes']}, "
              f"escape sequences {drawing['escape_bytes']})")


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
          f" ({counts['drawing_writes']} statements changed the screen)")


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


def main():
    build = os.path.abspath(sys.argv[1])
    base_scan(build)
    screen_bytes(build)
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([f"{build}/velmora-sample", folder], check=True, stdout=subprocess.DEVNULL)
        write_calls(build, folder)
        start_exit(build, folder)


if __name__ == "__main__":
    main()
