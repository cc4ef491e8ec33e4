#!/usr/bin/env python3
"""Makes and removes the private Wine prefix that one ctest run of the Windows build uses.

    wineprefix.py setup DIR [--twins]   a fresh prefix in DIR, its wineserver and its screen running
    wineprefix.py cleanup DIR           stops that wineserver and that screen and removes DIR

Wine's desktop process lives as long as the wineserver and binds every program of the prefix to
the display it was started on, so the prefix gets one Xvfb screen of its own (1024x768x24, started
by the harness's start_xvfb) that every Wine test of the run shares. Its display is written to
DIR/inimenu-display, the Xvfb process id to DIR/inimenu-xvfb.pid.

The wineserver is started first and on its own, with every standard stream on /dev/null: a
wineserver (or a Wine service) started from inside a test would inherit ctest's output pipe and
keep ctest waiting after the last test. The X11 driver is told not to hand windows to a window
manager ("Managed"="N"), which makes closing a window immediate, the crash dialog is turned off,
and Wine's own fonts are copied into the prefix so that captions and their buttons show glyphs.
With --twins the metric twins of Windows' faces are installed under the Windows names
(winefonts.py), so that the Windows build sizes and draws Arial, Times New Roman, Courier New,
Calibri and Cambria as Windows does; the font tests run in such a prefix. The other tests keep
Wine's own substitutes: with the twins, Wine draws a font with a width of its own wider than its
average width says, and the screens' texts wrap where they do not on Windows or Linux.
"""

import glob
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import winefonts  # noqa: E402

QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

REGISTRY = [
    (r"HKCU\Software\Wine\X11 Driver", "Managed", "N"),
    (r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "0"),
]

FONT_FOLDERS = ["/usr/share/wine/fonts", "/usr/lib/wine/fonts",
                "/usr/lib/i386-linux-gnu/wine/fonts"]


def environment(prefix, display=None):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return env


def run(command, env, timeout=120):
    result = subprocess.run(command, env=env, timeout=timeout, **QUIET)
    if result.returncode != 0:
        raise SystemExit("wineprefix: %s failed with status %d"
                         % (" ".join(command), result.returncode))


def setup(prefix, twins=False):
    cleanup(prefix)
    os.makedirs(prefix)
    xvfb, display = harness.start_xvfb(detach=True)
    with open(os.path.join(prefix, "inimenu-xvfb.pid"), "w") as f:
        f.write(str(xvfb.pid))
    with open(os.path.join(prefix, "inimenu-display"), "w") as f:
        f.write(display)
    env = environment(prefix, display)
    run(["wineserver", "-p"], env)
    run(["wine", "cmd", "/c", "exit"], env)  # creates the prefix (wineboot)
    for key, name, value in REGISTRY:
        run(["wine", "reg", "add", key, "/v", name, "/d", value, "/f"], env)
    fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for folder in FONT_FOLDERS:
        for font in glob.glob(os.path.join(folder, "*.tt[fc]")):
            shutil.copy(font, fonts)
    if twins:
        install_twins(fonts)
    print("wine prefix ready:", prefix, "on display", display)


def install_twins(fonts):
    """The twins, renamed by this Python when it has fontTools, else by the system's."""
    try:
        import fontTools  # noqa: F401
    except ImportError:
        system = "/usr/bin/python3"
        if os.path.realpath(sys.executable) == os.path.realpath(system) or not os.path.exists(system):
            raise SystemExit("wineprefix: fontTools is missing (Debian's python3-fonttools)")
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "winefonts.py")
        subprocess.run([system, script, fonts], check=True, stdout=subprocess.DEVNULL)
        return
    winefonts.install(fonts)


def cleanup(prefix):
    if not os.path.isdir(prefix):
        return
    subprocess.run(["wineserver", "-k"], env=environment(prefix), timeout=60, **QUIET)
    subprocess.run(["wineserver", "-w"], env=environment(prefix), timeout=60, **QUIET)
    try:
        with open(os.path.join(prefix, "inimenu-xvfb.pid")) as f:
            os.kill(int(f.read()), signal.SIGTERM)
    except (OSError, ValueError):
        pass  # no screen, or it has gone already
    shutil.rmtree(prefix, ignore_errors=True)


def main():
    args = sys.argv[1:]
    twins = args[-1:] == ["--twins"]
    if twins:
        args = args[:-1]
    if len(args) != 2 or args[0] not in ("setup", "cleanup") or (twins and args[0] != "setup"):
        print("\n".join(__doc__.strip().splitlines()[2:4]))
        return 2
    prefix = os.path.abspath(args[1])
    setup(prefix, twins) if args[0] == "setup" else cleanup(prefix)
    return 0


if __name__ == "__main__":
    sys.exit(main())
