#!/usr/bin/env python3
"""Input to pixels and idle wake-ups, whole processes on Xvfb, against a bare SDL2 program.

The launcher runs on examples/demo/ (English); bench_input_latency sends input with XTest and
polls the window's pixels until they change: hover (the pointer from "Read me first" to "Say
hello" and back, the region of the two items), key (Down and Up, the same region) and the
language switch (a click on the sixth item, the bottom line of text). The floor, bench_floor_input,
answers the same input at the same places with a fill or a whole-window blit, presenting at once.
The two alternate, round after round, each in a process of its own; the figures are medians and
90th percentiles of all steps. Idle wake-ups: the launcher's context switches (all its threads),
counted over a few seconds in which nothing happens, per second.

    latency.py --launcher BUILD/app/inimenu --client BUILD/bench/bench_input_latency
               --floor BUILD/bench/bench_floor_input [--rounds 6] [--steps 20] [--rows FILE]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from startup import print_rows, start_xvfb  # noqa: E402

MENU = os.path.join(HERE, "..", "examples", "demo")
ITEMS = (70, 180, 70, 214)            # points in "Read me first" and "Say hello"
ITEM_REGION = (60, 168, 220, 66)      # both items
PARK = (20, 20)                       # the pointer away from every item for key steps
SWITCH = (70, 360)                    # the sixth item: the other language
SWITCH_REGION = (20, 452, 600, 24)    # the bottom line of text
FLOOR_BOXES = ("60", "168", "220", "30", "60", "204")


def find_window(pid, display, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                                env=dict(os.environ, DISPLAY=display), capture_output=True,
                                text=True)
        if result.stdout.split():
            return result.stdout.split()[-1]
        time.sleep(0.05)
    raise RuntimeError("no window of process %d" % pid)


def switches(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def steps(client, window, mode, count, points, region, display):
    result = subprocess.run([client, window, mode, str(count)] + [str(v) for v in points + region],
                            env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                            timeout=120)
    if result.stderr:
        sys.stderr.write(result.stderr)
    return [int(x) / 1000.0 for x in result.stdout.split()]


def round_of(command, client, count, display, idle):
    env = dict(os.environ, DISPLAY=display, LC_ALL="C")
    env.pop("SDL_VIDEODRIVER", None)
    process = subprocess.Popen(command, cwd=MENU, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = find_window(process.pid, display)
        time.sleep(0.3)
        figures = {
            "hover": steps(client, window, "hover", count, ITEMS, ITEM_REGION, display),
            "key": steps(client, window, "key", count, PARK + PARK, ITEM_REGION, display),
            "switch": steps(client, window, "click", count, SWITCH + SWITCH, SWITCH_REGION,
                            display),
        }
        time.sleep(0.5)
        before = switches(process.pid)
        time.sleep(idle)
        figures["wakeups"] = [(switches(process.pid) - before) / idle]
        return figures
    finally:
        process.terminate()
        process.wait()


def p90(values):
    return statistics.quantiles(values, n=10)[-1] if len(values) > 1 else values[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--steps", type=int, default=20)
    parser.add_argument("--idle", type=float, default=3.0, help="seconds of idle counting")
    parser.add_argument("--rows", help="also write the rows to this file, tab-separated")
    args = parser.parse_args()
    picture = os.path.join(os.path.abspath(MENU), "images", "top.bmp")
    programs = {"launcher": [os.path.abspath(args.launcher)],
                "floor": [os.path.abspath(args.floor), picture] + list(FLOOR_BOXES)}
    xvfb, display = start_xvfb()
    results = {name: {} for name in programs}
    try:
        for r in range(args.rounds):
            order = ("launcher", "floor") if r % 2 == 0 else ("floor", "launcher")
            for name in order:
                figures = round_of(programs[name], os.path.abspath(args.client), args.steps,
                                   display, args.idle)
                for key, values in figures.items():
                    results[name].setdefault(key, []).extend(values)
    finally:
        xvfb.terminate()
        xvfb.wait()
    rows = []
    labels = {"hover": "hover, item to item", "key": "key step, Down/Up",
              "switch": "language switch, click"}
    for key, label in labels.items():
        mine, floor = results["launcher"][key], results["floor"][key]
        if not mine or not floor:
            rows.append([label + ", p90", "-", "floor: bare SDL2", "-", "-", "<= floor + 1 ms",
                         "no steps"])
            continue
        gap = p90(mine) - p90(floor)
        rows.append([label + ", p90 (median)",
                     "%.2f ms (%.2f)" % (p90(mine), statistics.median(mine)),
                     "floor: bare SDL2",
                     "%.2f ms (%.2f)" % (p90(floor), statistics.median(floor)),
                     "%+.2f ms" % gap, "<= +1 ms", "pass" if gap <= 1.0 else "short"])
    wake = statistics.median(results["launcher"]["wakeups"])
    floor_wake = statistics.median(results["floor"]["wakeups"])
    rows.append(["idle wake-ups, shown menu", "%.1f /s" % wake, "floor: bare SDL2",
                 "%.1f /s" % floor_wake, "-", "<= 1 /s", "pass" if wake <= 1 else "short"])
    print_rows(rows, args.rows)


if __name__ == "__main__":
    main()
