"""What binding every symbol at start (-z now, for full RELRO) costs velmora.

Runs velmora as built, which binds every symbol at start, and its twin that
binds each at its first call (-z lazy), built in the same build, their runs
alternated, and prints the medians of each and their ratio:
- the time from start to exit with `0` (Exit) piped in;
- the peak resident memory while it waits at the menu;
- the dynamic linker's own count (LD_DEBUG=statistics) of the cycles it
  spent relocating before the program's first instruction, with the
  symbols it looked up by then and by the exit.

Usage: bind_now.py BUILD
"""

import os
import re
import select
import statistics
import sys
import tempfile
import time

RUNS = 1000
SHORT_RUNS = 100  # of the figures that take a wait or a log
LOADER_FIGURES = {
    "relocation cycles": r"time needed for relocation: (\d+) cycles",
    "symbols at start": r"(?<!final )number of relocations: (\d+)",
    "symbols by exit": r"final number of relocations: (\d+)",
}


def spawn(program, stdin, stdout, environment=None):
    """PROGRAM started in the current folder on the file numbers given."""
    actions = [(os.POSIX_SPAWN_DUP2, stdin, 0), (os.POSIX_SPAWN_DUP2, stdout, 1)]
    return os.posix_spawn(program, [program], environment or {}, file_actions=actions)


def wait(program, pid):
    _, status = os.waitpid(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{program} ended with exit code {os.waitstatus_to_exitcode(status)}")


def start_to_exit(program, keys, environment=None):
    """Milliseconds from the start of PROGRAM with the file KEYS as its
    input to its exit."""
    with open(keys, "rb") as stdin, open(os.devnull, "wb") as stdout:
        start = time.perf_counter()
        pid = spawn(program, stdin.fileno(), stdout.fileno(), environment)
        wait(program, pid)
        return (time.perf_counter() - start) * 1e3


def peak_memory(program):
    """PROGRAM's peak resident memory in KiB once it has drawn the menu and
    waits for a key; then it is given Exit."""
    keys_read, keys = os.pipe()
    screen, screen_write = os.pipe()
    pid = spawn(program, keys_read, screen_write)
    os.close(keys_read)
    os.close(screen_write)
    select.select([screen], [], [])
    while select.select([screen], [], [], 0.02)[0]:  # the menu, until quiet
        os.read(screen, 65536)
    with open(f"/proc/{pid}/status", encoding="utf-8") as status:
        kib = int(next(line for line in status if line.startswith("VmHWM:")).split()[1])
    os.write(keys, b"0")
    os.close(keys)
    while os.read(screen, 65536):
        pass
    os.close(screen)
    wait(program, pid)
    return kib


def loader_figures(program, keys):
    """The dynamic linker's figures of one run of PROGRAM (LOADER_FIGURES)."""
    start_to_exit(program, keys, {"LD_DEBUG": "statistics", "LD_DEBUG_OUTPUT": "ld-debug"})
    [log] = [name for name in os.listdir() if name.startswith("ld-debug.")]  # ld-debug.PID
    with open(log, encoding="utf-8") as file:
        text = file.read()
    os.remove(log)
    return {figure: int(re.search(pattern, text).group(1))
            for figure, pattern in LOADER_FIGURES.items()}


def medians(measure, programs, runs):
    """The median of each figure that MEASURE gives for a run of a program,
    over RUNS runs of each program, as {figure: {program's name: median}};
    the programs' runs alternate, so that all see the same machine."""
    results = {}
    for _ in range(runs):
        for name, program in programs.items():
            for figure, value in measure(program).items():
                results.setdefault(figure, {}).setdefault(name, []).append(value)
    return {figure: {name: statistics.median(values) for name, values in by_name.items()}
            for figure, by_name in results.items()}


def main(build):
    programs = {"now": f"{build}/velmora", "lazy": f"{build}/velmora-lazy-bind"}
    with tempfile.TemporaryDirectory() as folder:
        os.chdir(folder)  # the program works in the folder it starts in
        keys = "keys"
        with open(keys, "wb") as file:
            file.write(b"0")
        times = medians(lambda program: {"ms": start_to_exit(program, keys)}, programs, RUNS)
        memory = medians(lambda program: {"KiB": peak_memory(program)}, programs, SHORT_RUNS)
        loader = medians(lambda program: loader_figures(program, keys), programs, SHORT_RUNS)
        os.chdir(build)
    print("\nBinding every symbol at start (-z now) against binding each at its first call "
          "(-z lazy):")
    for what, runs, unit, digits, by_name in (
            ("start to exit with 0 piped in", RUNS, "ms", 3, times["ms"]),
            ("peak resident memory at the menu", SHORT_RUNS, "KiB", 0, memory["KiB"]),
            ("the dynamic linker's relocating before the program runs", SHORT_RUNS, "cycles", 0,
             loader["relocation cycles"])):
        now, lazy = by_name.values()
        print(f"  {what}, median of {runs} runs: {now:.{digits}f} against {lazy:.{digits}f} "
              f"{unit}, ratio {now / lazy:.3f}")
    print(f"  symbols looked up before the program runs: {loader['symbols at start']['now']:.0f} "
          f"against {loader['symbols at start']['lazy']:.0f}; by its exit "
          f"{loader['symbols by exit']['now']:.0f} against {loader['symbols by exit']['lazy']:.0f}")


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]))
