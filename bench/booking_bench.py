"""The figures of a booking, each a ratio against a C floor measured in the
same run, velmora's runs and the floor's alternated (A B A B) and the
medians taken, as the machine is shared:

- one window: bookings through the built velmora with the keys piped in,
  many in a run and one a run, its output on a pipe (its own work) and on
  an 80x25 pty (what a terminal shows), time per booking, against
  bench_booking_floor bare, the least a durable booking needs: the ticket
  appended and synced, the record written and synced, in the same folder;
- many windows at once on one base: bookings a second of 64 windows,
  each a copy of velmora of its own with its keys piped in, against one
  window, on several trains and on one; and the longest wait for a lock
  against bench_booking_floor office run as 64 windows: a window's booking
  as velmora makes it, with the same locks on the same ranges and the same
  writes and syncs, waiting in F_OFD_SETLKW, without velmora's screen, keys
  and checks. On one train the floor asks for the train again at once after
  it lets go of it, ahead of the windows woken meanwhile, so its longest
  wait there is that unfairness more than a queue.
  Each wait is timed from the first call that asks for a lock and does not
  get it to the one that takes it, by the lock_waits shim preloaded into
  velmora and the floor alike (two clock reads a lock call, no ptrace);
  the longest of all the windows of a run counts.

usage: booking_bench.py BUILD   (a build configured with -DVELMORA_BENCH=ON)
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from run_bench import PipedKeys, run_piped, system_calls, verdict, wait_for_keys

BOOKING_GOAL = 1.5
WINDOWS_RATE_GOAL = 0.9  # of one window's bookings a second, at least
WAIT_GOAL = 1.5
MANY = 200  # bookings in a run
REPETITIONS = 7
ONE_A_RUN = 40  # runs of one booking
WINDOWS = 64
WINDOW_BOOKINGS = 10  # bookings of each of the many windows
WINDOW_REPETITIONS = 5
TRAINS = 16
SEATS = 60000
RECORD = 35


def make_base(folder):
    """A fresh folder with a base of TRAINS trains of SEATS seats, train n at
    index n - 1."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "kovra.dat"), "wb") as out:
        for number in range(1, TRAINS + 1):
            name = f"Train {number}".encode()
            out.write(struct.pack("<HB20sH6BHH", number, len(name), name, 100, 0, 1, 0, 8, 0, 9,
                                  10, SEATS))


def seats_taken(folder):
    with open(os.path.join(folder, "kovra.dat"), "rb") as source:
        base = source.read()
    return sum(SEATS - struct.unpack_from("<H", base, at + RECORD - 2)[0]
               for at in range(0, len(base), RECORD))


def booking_keys(trains):
    """velmora's keys for one booking of each train number in `trains`, then
    Exit; the answers are those the floor logs."""
    return "".join(f"4{train}\rAnn\rP1\r5\rx" for train in trains).encode() + b"0"


def booking(build, name, floor_mode, trains):
    """The command and keys of velmora or of the floor in `floor_mode` for
    one booking of each train number in `trains`."""
    if name == "velmora":
        return [f"{build}/velmora"], booking_keys(trains)
    return [f"{build}/bench/bench_booking_floor", floor_mode,
            *(str(train - 1) for train in trains)], b"g"


def fresh_folder(folder, one_booking):
    """`folder` with a fresh base, and in it the side file and the log of one
    booking made by `one_booking`, a command and its keys."""
    make_base(folder)
    command, keys = one_booking
    run_piped(command, folder, keys, on_pipe=True)


def alternated(runs, repetitions):
    """Each of `runs` (name: a function giving one measure) in turn,
    `repetitions` times; gives the measures by name."""
    measures = {name: [] for name in runs}
    for _ in range(repetitions):
        for name, run in runs.items():
            measures[name].append(run())
    return measures


def ratio_text(numerators, denominators, goal, at_least=False):
    """The ratio of the medians, and the spread of the ratios of the runs side
    by side."""
    ratios = [a / b for a, b in zip(numerators, denominators)]
    ratio = statistics.median(numerators) / statistics.median(denominators)
    return f"{verdict(ratio, goal, at_least)}; runs {min(ratios):.2f} to {max(ratios):.2f}"


def one_window(build, root):
    """Time per booking of one window, velmora against the bare floor."""
    folders = {"velmora": os.path.join(root, "velmora"), "floor": os.path.join(root, "floor")}

    def run(name, bookings, on_pipe=True, fresh=True):
        """The seconds per booking of `bookings` bookings in a run."""
        if fresh:
            fresh_folder(folders[name], booking(build, name, "bare", [1]))
        command, keys = booking(build, name, "bare", [1] * bookings)
        return run_piped(command, folders[name], keys, on_pipe) / bookings

    print(f"\nOne window, keys piped in, time per booking against the least a durable booking "
          f"needs (floor: a C program that appends the ticket and syncs it, writes the record and "
          f"syncs it, in the same folder); medians, the runs alternated:")
    for on_pipe, screen in ((True, "on a pipe"), (False, "on the terminal")):
        times = alternated({name: lambda name=name: run(name, MANY, on_pipe) for name in folders},
                           REPETITIONS)
        print(f"  {MANY} bookings a run, output {screen}, median of {REPETITIONS}: velmora "
              f"{statistics.median(times['velmora']) * 1e6:.0f} us, floor "
              f"{statistics.median(times['floor']) * 1e6:.0f} us, ratio "
              f"{ratio_text(times['velmora'], times['floor'], BOOKING_GOAL)}")
    for name, folder in folders.items():
        fresh_folder(folder, booking(build, name, "bare", [1]))
    times = alternated({name: lambda name=name: run(name, 1, fresh=False) for name in folders},
                       ONE_A_RUN)
    print(f"  one booking a run, start to exit, output on a pipe, median of {ONE_A_RUN}: velmora "
          f"{statistics.median(times['velmora']) * 1e3:.2f} ms, floor "
          f"{statistics.median(times['floor']) * 1e3:.2f} ms, ratio "
          f"{ratio_text(times['velmora'], times['floor'], BOOKING_GOAL)}")
    counts = {}
    for name, folder in folders.items():
        fresh_folder(folder, booking(build, name, "bare", [1]))
        command, keys = booking(build, name, "bare", [1] * MANY)
        counts[name] = system_calls(command, folder, keys)
    per = {call: count / MANY for call, count in counts["velmora"][1].items() if call != "total"}
    print(f"  system calls per booking: velmora {counts['velmora'][0] / MANY:.1f}, floor "
          f"{counts['floor'][0] / MANY:.1f}; velmora's " +
          ", ".join(f"{call} {per[call]:.1f}" for call in sorted(per, key=per.get, reverse=True)
                    if per[call] >= 0.5))


def windows_at_once(folder, commands, env):
    """Runs each of `commands` (a command and its keys) as a window of its
    own in `folder`, all at once: starts them, waits until each waits for
    its keys, then pipes the keys to all. Gives the seconds from the first
    keys to the last exit."""
    runs = [PipedKeys(command, folder, True, env) for command, _ in commands]
    wait_for_keys(runs)
    start = time.perf_counter()
    writers = [run.type(keys) for run, (_, keys) in zip(runs, commands)]
    for writer in writers:
        writer.join()
    for run in runs:
        run.end()
    return time.perf_counter() - start


def many_windows(build, root):
    """Bookings a second of 64 windows against one, and the longest wait for
    a lock against the office floor's, on several trains and on one."""
    total = WINDOWS * WINDOW_BOOKINGS
    waits = os.path.join(root, "waits")
    env = dict(os.environ, LD_PRELOAD=f"{build}/bench/libbench_lock_waits.so",
               LOCK_WAITS_FILE=waits)

    def run(name, windows, trains_of):
        """Gives the bookings a second and the longest wait of `windows`
        windows of `name`, window w booking trains_of(w, count)."""
        def measure():
            folder = os.path.join(root, name)
            fresh_folder(folder, booking(build, name, "office", [1]))
            if os.path.exists(waits):
                os.unlink(waits)
            count = total // windows
            before = seats_taken(folder)
            seconds = windows_at_once(
                folder, [booking(build, name, "office", trains_of(window, count))
                         for window in range(windows)], env)
            if seats_taken(folder) - before != total:
                raise RuntimeError(f"{name}: not {total} seats taken")
            with open(waits) as lines:
                longest = max(int(line.split()[0]) for line in lines)
            return total / seconds, longest / 1e9
        return measure

    print(f"\n{WINDOWS} windows booking at once on one base, {WINDOW_BOOKINGS} bookings each, "
          f"against one window booking {total}: bookings a second, and the longest wait for a "
          f"lock of any window against a C program that books with the same locks, writes and "
          f"syncs, waiting in F_OFD_SETLKW (floor), as many windows; medians of "
          f"{WINDOW_REPETITIONS}, the runs alternated:")
    for title, trains_of in (
            (f"several trains ({TRAINS})",
             lambda window, count: [1 + (window + k) % TRAINS for k in range(count)]),
            ("one train", lambda window, count: [1] * count)):
        measures = alternated({f"{name} {windows}": run(name, windows, trains_of)
                               for windows in (1, WINDOWS) for name in ("velmora", "floor")},
                              WINDOW_REPETITIONS)
        rate = {name: [m[0] for m in runs] for name, runs in measures.items()}
        wait = {name: [m[1] for m in runs] for name, runs in measures.items()}
        median = {name: statistics.median(values) for name, values in rate.items()}
        many = f"velmora {WINDOWS}"
        print(f"  {title}: bookings a second, velmora {median['velmora 1']:.0f} with one window, "
              f"{median[many]:.0f} with {WINDOWS}, ratio "
              f"{ratio_text(rate[many], rate['velmora 1'], WINDOWS_RATE_GOAL, True)}")
        print(f"    floor {median['floor 1']:.0f} with one, {median[f'floor {WINDOWS}']:.0f} with "
              f"{WINDOWS} ({median[f'floor {WINDOWS}'] / median['floor 1']:.2f})")
        velmora_wait, floor_wait = (statistics.median(wait[f"{name} {WINDOWS}"]) * 1e3
                                    for name in ("velmora", "floor"))
        print(f"    longest wait for a lock with {WINDOWS}: velmora {velmora_wait:.1f} ms, floor "
              f"{floor_wait:.1f} ms, ratio "
              f"{ratio_text(wait[many], wait[f'floor {WINDOWS}'], WAIT_GOAL)}")


def main():
    build = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as root:
        one_window(build, root)
        many_windows(build, root)


if __name__ == "__main__":
    main()
