#!/usr/bin/env python3
"""inimenu-check on a realistic medium against a hello-world that opens and reads the same files.

One traced run of the checker (strace) lists the regular files of the medium it opens and whether
it loads FreeType and fontconfig (its layout rules do when they measure text); the floor,
bench_check_floor, reads those files whole and loads the font libraries when the checker did.
Whole processes from the spawn to the end, alternating pairs (the order turns every pair); the
figure is the median of the pair ratios.

    check_start.py --build BUILD [--menu examples/demo] [--pairs 30] [--rows FILE]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def traced(command, cwd):
    """The regular files under cwd that the command opened, and whether it loaded the fonts."""
    with tempfile.NamedTemporaryFile(mode="r") as trace:
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat", "-o", trace.name] + command,
                       cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        files, fonts = [], False
        for line in trace:
            if '"' not in line or "= -1" in line:
                continue
            path = line.split('"')[1]
            fonts |= "libfreetype" in path or "libfontconfig" in path
            full = os.path.normpath(os.path.join(cwd, path))
            if full.startswith(cwd + os.sep) and os.path.isfile(full) and full not in files:
                files.append(full)
        return files, fonts


def run_once(command, cwd):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode not in (0, 1):  # 1: the checker found faults, still a whole check
        raise RuntimeError("%s ended with %d" % (command[0], result.returncode))
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--menu", default=os.path.join(HERE, "..", "examples", "demo"))
    parser.add_argument("--pairs", type=int, default=30)
    parser.add_argument("--rows", help="also write the rows to this file, tab-separated")
    args = parser.parse_args()
    build, menu = os.path.abspath(args.build), os.path.abspath(args.menu)
    checker = [os.path.join(build, "tools", "check", "inimenu-check"), "."]
    files, fonts = traced(checker, menu)
    floor = [os.path.join(build, "bench", "bench_check_floor")] + (["--fonts"] if fonts else [])
    floor += files
    for command in (checker, floor, checker, floor):
        run_once(command, menu)
    times = {"check": [], "floor": []}
    ratios = []
    for pair in range(args.pairs):
        order = ("check", "floor") if pair % 2 == 0 else ("floor", "check")
        got = {name: run_once(checker if name == "check" else floor, menu) for name in order}
        for name in order:
            times[name].append(got[name])
        ratios.append(got["check"] / got["floor"])
    ratio = statistics.median(ratios)
    row = ["inimenu-check, %s (%d files%s)" % (os.path.basename(menu), len(files),
                                                ", fonts" if fonts else ""),
           "%.2f ms" % (statistics.median(times["check"]) * 1e3),
           "hello-world reading the same files", "%.2f ms" % (statistics.median(times["floor"]) * 1e3),
           "%.2f" % ratio, "<= 2.00", "pass" if ratio <= 2.0 else "short"]
    print("  ".join(row))
    if args.rows:
        with open(args.rows, "w") as out:
            out.write("\t".join(row) + "\n")


if __name__ == "__main__":
    sys.exit(main())
