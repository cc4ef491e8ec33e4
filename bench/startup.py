#!/usr/bin/env python3
"""Start-up to first frame and peak resident memory, whole processes on Xvfb.

The launcher runs on a menu folder (examples/demo/ by default) with
INIMENU_EXIT_AFTER_FIRST_PRESENT=1, so its process ends right after the first picture of its
window has been presented; the floor is bench_floor_sdl, which opens a window of the picture's
size, presents the same BMP once and ends. The two alternate, pair after pair (the order turns
every pair), on one Xvfb started with -noreset; the time runs from the spawn to the end of the
process. The figure is the median of the pair ratios. Peak resident memory is the median of the
processes' maximum resident set sizes (getrusage of the child).

    startup.py --launcher BUILD/app/inimenu --floor BUILD/bench/bench_floor_sdl [--pairs 25]
               [--menu examples/demo] [--rows FILE]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def start_xvfb():
    """An Xvfb on a free display; returns (process, display name)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
         "-screen", "0", "1024x768x24"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def run_once(command, cwd, env, timeout=20.0):
    """Seconds from spawn to exit and the peak resident set in bytes; None when it failed."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = start + timeout
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        if time.perf_counter() > deadline:
            process.kill()
            os.wait4(process.pid, 0)
            return None
        time.sleep(0.0002)
    elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.stderr.write(process.stderr.read().decode(errors="replace"))
        return None
    return elapsed, usage.ru_maxrss * 1024


def measure(launcher, floor, menu, picture, pairs):
    xvfb, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display, LC_ALL="C", INIMENU_EXIT_AFTER_FIRST_PRESENT="1")
        env.pop("SDL_VIDEODRIVER", None)
        runs = {"launcher": ([launcher], menu), "floor": ([floor, picture], menu)}
        for name in ("launcher", "floor", "launcher", "floor"):  # warm the caches
            if run_once(runs[name][0], runs[name][1], env) is None:
                raise RuntimeError(name + " did not present a frame")
        times = {"launcher": [], "floor": []}
        memory = {"launcher": [], "floor": []}
        ratios = []
        for pair in range(pairs):
            order = ("launcher", "floor") if pair % 2 == 0 else ("floor", "launcher")
            result = {}
            for name in order:
                result[name] = run_once(runs[name][0], runs[name][1], env)
                if result[name] is None:
                    raise RuntimeError(name + " failed in pair %d" % pair)
                times[name].append(result[name][0])
                memory[name].append(result[name][1])
            ratios.append(result["launcher"][0] / result["floor"][0])
        return times, memory, ratios
    finally:
        xvfb.terminate()
        xvfb.wait()


def rows_for(times, memory, ratios):
    median = statistics.median
    ratio = median(ratios)
    launcher_mb = median(memory["launcher"]) / 2**20
    floor_mb = median(memory["floor"]) / 2**20
    extra = launcher_mb - floor_mb
    return [
        ["start-up to first frame, demo", "%.1f ms" % (median(times["launcher"]) * 1e3),
         "floor: SDL2 window + BMP", "%.1f ms" % (median(times["floor"]) * 1e3),
         "%.2f" % ratio, "<= 1.15", "pass" if ratio <= 1.15 else "short"],
        ["peak resident memory, demo", "%.1f MB" % launcher_mb,
         "floor: SDL2 window + BMP", "%.1f MB" % floor_mb,
         "%+.1f MB" % extra, "<= +8 MB", "pass" if extra <= 8 else "short"],
    ]


def print_rows(rows, path=None):
    """Prints the table's rows, columns two blanks apart, and writes them tab-separated to path
    when one is given (run_all.py gathers them from there)."""
    for row in rows:
        print("  ".join(row))
    if path:
        with open(path, "w") as out:
            for row in rows:
                out.write("\t".join(row) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--menu", default=os.path.join(HERE, "..", "examples", "demo"))
    parser.add_argument("--picture", default=os.path.join("images", "top.bmp"),
                        help="the floor's picture, relative to the menu folder")
    parser.add_argument("--pairs", type=int, default=25)
    parser.add_argument("--rows", help="also write the rows to this file, tab-separated")
    args = parser.parse_args()
    launcher, floor = os.path.abspath(args.launcher), os.path.abspath(args.floor)
    times, memory, ratios = measure(launcher, floor, os.path.abspath(args.menu), args.picture,
                                    max(20, args.pairs))
    rows = rows_for(times, memory, ratios)
    print_rows(rows, args.rows)


if __name__ == "__main__":
    main()
