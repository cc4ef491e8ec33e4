#!/usr/bin/env python3
"""The Windows launcher's start under Wine against a bare Win32 program, with the libraries each
loads and the profile reads of a start listed.

A private Wine prefix is made for the run (tests/e2e/wineprefix.py: its own Xvfb screen, windows
not handed to a window manager). The floor, floor_win32.exe (bench/floor_win32.c, compiled here
with the cross compiler), loads the picture, opens a window of the launcher's style and size and
paints it. bench_first_frame starts each under wine and watches for the picture's pixel in the
window: spawn to first frame, pairs alternating (the order turns every pair), the median of the
pair differences. A second floor carries an application manifest with the common-controls
dependency that the launcher's manifest has: the difference between the two floors is what that
dependency costs at start. One traced run of each (WINEDEBUG=+pid,+loaddll,+profile) lists the
libraries the program's own process loads and counts its profile reads.

    wine_start.py --build BUILD --exe BUILD-MINGW/app/inimenu.exe [--menu examples/demo]
                  [--pairs 15] [--rows FILE]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from start import SAMPLE, picture_pixel  # noqa: E402
from startup import print_rows  # noqa: E402
import wineprefix  # noqa: E402

CAPTION = 22  # where Wine, without a window manager, puts the client area of the launcher's style
MANIFEST = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="floor" version="1.0.0.0" processorArchitecture="x86"/>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
</assembly>
"""


def compile_floors(folder):
    """floor.exe, and floor-manifest.exe with the common-controls dependency."""
    source = os.path.join(HERE, "floor_win32.c")
    plain = os.path.join(folder, "floor.exe")
    subprocess.run(["i686-w64-mingw32-gcc", "-Os", "-s", "-mwindows", source, "-o", plain],
                   check=True)
    with open(os.path.join(folder, "floor.manifest"), "w") as f:
        f.write(MANIFEST)
    with open(os.path.join(folder, "floor.rc"), "w") as f:
        f.write('1 24 "floor.manifest"\n')
    subprocess.run(["i686-w64-mingw32-windres", "floor.rc", "-O", "coff", "-o", "floor.res"],
                   cwd=folder, check=True)
    manifested = os.path.join(folder, "floor-manifest.exe")
    subprocess.run(["i686-w64-mingw32-gcc", "-Os", "-s", "-mwindows", source,
                    os.path.join(folder, "floor.res"), "-o", manifested], check=True)
    return plain, manifested


def first_frame(watcher, colour, command, menu, env):
    x, y = SAMPLE
    result = subprocess.run([watcher, str(x), str(y + CAPTION), colour, "wine"] + command,
                            cwd=menu, env=env, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise RuntimeError("no first frame from %s: %s" % (command[0], result.stderr.strip()))
    return int(result.stdout) / 1e6


def traced(command, menu, env):
    """The libraries the program's own process loaded, its profile reads and the times Wine
    opened a profile file for them, one run."""
    env = dict(env, WINEDEBUG="+pid,+loaddll,+profile")
    name = os.path.basename(command[0]).lower()
    try:
        result = subprocess.run(["timeout", "8", "wine"] + command, cwd=menu, env=env,
                                capture_output=True, text=True, errors="replace", timeout=30)
        lines = result.stderr.splitlines()
    except subprocess.TimeoutExpired as expired:
        lines = (expired.stderr or b"").decode(errors="replace").splitlines()
    pid = None
    for line in lines:
        if "loaddll" in line and name in line.lower():
            pid = line.split(":")[0]
            break
    own = [line for line in lines if pid and line.startswith(pid + ":")]
    libraries = sorted({m.group(1).lower() for line in own
                        for m in [re.search(r'Loaded L"[^"]*\\([^\\"]+)"', line)] if m})
    reads = sum(1 for line in own if re.search(r"GetPrivateProfileString[AW] L\"", line))
    opens = sum(1 for line in own if "PROFILE_Open" in line)
    return libraries, reads, opens


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the native build (bench_first_frame)")
    parser.add_argument("--exe", required=True, help="the cross build's inimenu.exe")
    parser.add_argument("--menu", default=os.path.join(HERE, "..", "examples", "demo"))
    parser.add_argument("--picture", default=os.path.join("images", "top.bmp"))
    parser.add_argument("--pairs", type=int, default=15)
    parser.add_argument("--rows", help="also write the rows to this file, tab-separated")
    args = parser.parse_args()
    watcher = os.path.join(os.path.abspath(args.build), "bench", "bench_first_frame")
    menu = os.path.abspath(args.menu)
    colour = picture_pixel(os.path.join(menu, args.picture), *SAMPLE)
    windows_picture = args.picture.replace("/", "\\")
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        floor, manifested = compile_floors(folder)
        prefix = os.path.join(folder, "prefix")
        wineprefix.setup(prefix)
        try:
            with open(os.path.join(prefix, "inimenu-display")) as f:
                env = wineprefix.environment(prefix, f.read().strip())
            commands = {"launcher": [os.path.abspath(args.exe)],
                        "floor": [floor, windows_picture],
                        "manifest": [manifested, windows_picture]}
            for name in commands:  # warm the caches and the prefix
                first_frame(watcher, colour, commands[name], menu, env)
            times = {name: [] for name in commands}
            gaps, manifest_gaps = [], []
            for pair in range(args.pairs):
                order = list(commands) if pair % 2 == 0 else list(reversed(list(commands)))
                got = {n: first_frame(watcher, colour, commands[n], menu, env) for n in order}
                for n in order:
                    times[n].append(got[n])
                gaps.append(got["launcher"] - got["floor"])
                manifest_gaps.append(got["manifest"] - got["floor"])
            median = {n: statistics.median(t) * 1e3 for n, t in times.items()}
            gap = statistics.median(gaps) * 1e3
            rows.append(["Windows start under Wine, first frame", "%.1f ms" % median["launcher"],
                         "floor: bare Win32 window + BMP", "%.1f ms" % median["floor"],
                         "%+.1f ms" % gap, "<= +20 ms", "pass" if gap <= 20 else "short"])
            rows.append(["common-controls manifest dependency at start",
                         "%.1f ms" % median["manifest"], "the floor without it",
                         "%.1f ms" % median["floor"],
                         "%+.1f ms" % (statistics.median(manifest_gaps) * 1e3), "-", "-"])
            mine, mine_reads, mine_opens = traced(commands["launcher"], menu, env)
            theirs, _, _ = traced(commands["floor"], menu, env)
            extra = [lib for lib in mine if lib not in theirs and not lib.endswith(".exe")]
            rows.append(["libraries loaded beyond the floor's", ", ".join(extra) or "none",
                         "floor", "%d libraries" % len(theirs), "-", "-", "-"])
            rows.append(["profile reads of a start under Wine",
                         "%d reads, %d file opens" % (mine_reads, mine_opens), "-", "-", "-", "-",
                         "-"])
        finally:
            wineprefix.cleanup(prefix)
    print_rows(rows, args.rows)


if __name__ == "__main__":
    main()
