#!/usr/bin/env python3
"""The soak of the real executable on its own screen, driven through xdotool:

    soak.py --exe PROGRAM [--wine] [--events 10000] [--switches 200] [--abouts 100] [--failures 20]

The scripted run of the in-process soak (tests/reliability/soak_test.cpp): random moves, presses
and releases over every menu of two languages, language switches back and forth, About boxes and
failing launches, each answered as a user would. The script follows which menu is shown, so that
no release lands on the top menu's Exit element (which would end the program) or on the failing
command outside its own part.

Under Wine the launcher's GDI object count is read from Wine's gdi trace (every handle Wine gives
out or takes back is traced with the process's count of live handles). After each part, back on
the top menu with nothing highlighted, the count must be what it was after the warm-up; it must
not grow. Natively the run must survive and end with status 0. Exit status 0 passed, 1 failed (also when
the program has not been built).
"""

import argparse
import os
import random
import re
import subprocess
import sys
import threading
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import HarnessError, crlf  # noqa: E402

TOP, SUB, DEEPER = (0, 96, 160), (96, 48, 0), (48, 96, 48)
GERMAN = (120, 0, 96)

MENU = """
[Main]
Background=.\\{top}
WindowTitle=Soak Menu
ProductName=300,20,Product,Arial,1,16,8,FFFFFF
VendorName=300,50,Vendor,Arial,0,16,8,FFFFFF
Exit=20,440,Exit,Arial,0,16,8,FFFFFF
ExitExp=0,0,Leave the menu,Arial,0,16,8,FFFFFF
Explain=0,0,Pick an item,Arial,0,16,8,FFFFFF
ExplainRect=300,300,600,400
ItemColor=0000FF
Items=Sub,Lang,Stay,Broken
[Sub]
ItemName=20,100,Sub menu,Arial,0,16,8,FFFFFF
Explain=0,0,Opens the sub-menu,Arial,2,16,8,00FFFF
Background=.\\sub.bmp
ItemColor=00FF00
Exit=20,440,Back,Arial,0,16,8,FFFFFF
ExitExp=0,0,Back to the top,Arial,0,16,8,FFFFFF
Items=Deeper,Same1
[Deeper]
ItemName=20,100,Deeper,Arial,1,16,8,FFFFFF
Explain=0,0,One level further,Arial,0,16,8,FFFFFF
Background=.\\deeper.bmp
Exit=20,440,Up,Arial,0,16,8,FFFFFF
Items=Same2
[Same2]
ItemName=20,100,Nothing,Arial,0,16,8,FFFFFF
ExecFile32=language
ExecFile16={self}
[Same1]
ItemName=20,140,Nothing,Arial,4,16,8,FFFFFF
ExecFile32=language
ExecFile16={self}
[Lang]
ItemName=20,140,Language,Arial,0,16,8,FFFFFF
Explain=0,0,The other language,Arial,0,16,8,FFFFFF
ExecFile32=language
ExecFile16={other}
[Stay]
ItemName=20,180,Stay,Arial,8,16,8,FFFFFF
ExecFile32=language
ExecFile16={self}
[Broken]
ItemName=20,220,Broken,Arial,0,16,8,FFFFFF
ExecFile32=missing.exe
[ERROR]
ErrorTitle=Soak trouble
Error2=Picture missing
Error4=cannot be started
open=Pick a program
"""


def box(x, y, text):
    """The box of a text element drawn with a width of 8 and a height of 16 (style 0, 2, 4, 8)."""
    return (x, y, x + 8 * len(text), y + 16)


def bold_box(x, y, text):
    return (x, y, x + int(8 * 1.4) * len(text), y + 16)  # step trunc(8 x 1.4) = 11


EXIT = {0: box(20, 440, "Exit"), 1: box(20, 440, "Back"), 2: box(20, 440, "Up")}
# The items of each menu level and where a release on them leads.
ITEMS = {
    0: [(box(20, 100, "Sub menu"), "enter"), (box(20, 140, "Language"), "switch"),
        (box(20, 180, "Stay"), "stay"), (box(20, 220, "Broken"), "fail")],
    1: [(bold_box(20, 100, "Deeper"), "enter"), (box(20, 140, "Nothing"), "stay")],
    2: [(box(20, 100, "Nothing"), "stay")],
}


def inside(rect, x, y):
    return rect[0] < x < rect[2] and rect[1] < y < rect[3]


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


class Menu:
    """Which menu the launcher shows, as it follows from the releases the script makes."""

    def __init__(self):
        self.depth, self.german = 0, False

    def hit(self, x, y):
        if inside(EXIT[self.depth], x, y):
            return "exit"
        for rect, action in ITEMS[self.depth]:
            if inside(rect, x, y):
                return action
        return None

    def release(self, x, y):
        action = self.hit(x, y)
        if action == "exit":
            self.depth -= 1
        elif action == "enter":
            self.depth += 1
        elif action == "switch":
            self.german = not self.german
        return action

    def boxes(self):
        return [EXIT[self.depth]] + [rect for rect, _ in ITEMS[self.depth]]


class SoakSession(harness.Session):
    """A session whose program's stderr is read as it comes: under Wine, the gdi trace gives the
    count of the process's live GDI handles."""

    COUNT = re.compile(rb"^([0-9a-f]+):[0-9a-f]+:trace:gdi:(?:alloc|free)_gdi_handle .* (\d+)/\d+")

    def environment(self):
        env = super().environment()
        if self.wine:
            env["WINEDEBUG"] = "-all,+pid,trace+gdi"
        return env

    def start(self, *arguments):
        command = (["wine"] if self.wine else []) + [self.executable] + list(arguments)
        self.gdi_count, self.gdi_most, self.gdi_lines, self._pid = None, None, 0, None
        self._stderr_tail = []
        self.process = subprocess.Popen(command, cwd=self.folder, env=self.environment(),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, start_new_session=True)
        self._reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._reader.start()
        return self

    def _read_stderr(self):
        for line in self.process.stderr:
            match = self.COUNT.match(line)
            if match:
                # The first process that traces a handle is the launcher (Wine's services run in
                # the prefix's own processes, started before).
                if self._pid is None:
                    self._pid = match.group(1)
                if match.group(1) == self._pid:
                    self.gdi_count = int(match.group(2))
                    self.gdi_most = max(self.gdi_most or 0, self.gdi_count)
                    self.gdi_lines += 1
            elif b"trace:" not in line:
                self._stderr_tail = (self._stderr_tail + [line.decode("utf-8", "replace")])[-40:]

    def stderr(self):
        return "".join(self._stderr_tail)

    def wait_quiet(self, seconds=0.5, timeout=60):
        """Waits until the program has traced nothing for a while: it has handled what it got."""
        deadline = time.monotonic() + timeout
        last, since = self.gdi_lines, time.monotonic()
        while time.monotonic() - since < seconds:
            if time.monotonic() > deadline:
                raise HarnessError("the program does not come to rest")
            time.sleep(0.1)
            if self.gdi_lines != last:
                last, since = self.gdi_lines, time.monotonic()


class Soak:
    def __init__(self, session, seed):
        self.session = session
        self.menu = Menu()
        self.random = random.Random(seed)
        self.origin = None
        self.down = False
        self.baseline = None
        self.started = time.monotonic()
        self.lines = 0

    # -- input ---------------------------------------------------------------------------------

    def xdotool(self, commands):
        """Runs a batch of xdotool commands (mousemove, mousedown, mouseup) in one process."""
        if commands:
            self.session._x("xdotool", *commands)

    def screen(self, x, y):
        return str(self.origin[0] + x), str(self.origin[1] + y)

    def click(self, rect, batch=None):
        x, y = centre(rect)
        own = batch is None
        batch = [] if own else batch
        batch += ["mousemove", *self.screen(x, y), "mousedown", "1", "mouseup", "1"]
        self.menu.release(x, y)
        if own:
            self.xdotool(batch)
            self.settle()

    def settle(self):
        if self.session.wine:
            self.session.wait_quiet()
        else:
            time.sleep(0.3)

    def back_to_the_top(self):
        while self.menu.depth:
            self.click(EXIT[self.menu.depth])
        if self.menu.german:
            self.click(ITEMS[0][1][0])
        self.xdotool(["mousemove", *self.screen(600, 200)])  # on nothing
        self.settle()
        self.session.wait_pixel(*map(int, self.screen(600, 250)), TOP)

    def checkpoint(self, part):
        self.back_to_the_top()
        if not self.session.running():
            raise HarnessError("the program ended during %s" % part)
        count = self.session.gdi_count
        elapsed = time.monotonic() - self.started
        if not self.session.wine:
            print("%s: survived, %.0f s" % (part, elapsed))
            return
        print("%s: GDI objects %s (at most %s meanwhile, %d handles made or deleted), %.0f s"
              % (part, count, self.session.gdi_most, self.session.gdi_lines - self.lines, elapsed))
        self.session.gdi_most, self.lines = count, self.session.gdi_lines
        if self.session.wine and self.baseline is not None and count != self.baseline:
            raise HarnessError("GDI objects after %s: %s, %s after the warm-up"
                               % (part, count, self.baseline))

    # -- the parts -----------------------------------------------------------------------------

    def start(self):
        self.session.start()
        window = self.session.wait_window("Soak Menu")
        self.window = window
        self.session.wait_pixel(window.x + window.width // 2, window.y + window.height - 40, TOP)
        image = self.session.screenshot()
        left, top, _, _ = image.bounds_of(TOP)
        self.origin = (left, top)
        self.session.move(*map(int, self.screen(600, 200)))  # Wine starts with the pointer centred

    def random_events(self, count):
        batch = []
        for _ in range(count):
            boxes = self.menu.boxes()
            if self.random.random() < 0.7:
                rect = self.random.choice(boxes)
                x = self.random.randint(rect[0] - 1, rect[2] + 1)
                y = self.random.randint(rect[1] - 1, rect[3] + 1)
            else:
                x, y = self.random.randint(0, 620), self.random.randint(0, 470)
            kind = self.random.random()
            if kind < 0.6 or (kind < 0.8 and self.down) or (kind >= 0.8 and not self.down):
                batch += ["mousemove", *self.screen(x, y)]
            elif kind < 0.8:
                batch += ["mousemove", *self.screen(x, y), "mousedown", "1"]
                self.down = True
            else:
                action = self.menu.hit(x, y)
                if (action == "exit" and self.menu.depth == 0) or action == "fail":
                    x, y = 600, 200  # releasing there would end the program or fail a launch
                batch += ["mousemove", *self.screen(x, y), "mouseup", "1"]
                self.down = False
                self.menu.release(x, y)
            if len(batch) > 600:
                self.xdotool(batch)
                batch = []
        if self.down:
            batch += ["mousemove", *self.screen(600, 200), "mouseup", "1"]
            self.down = False
        self.xdotool(batch)
        self.settle()

    def switches(self, count):
        """Clicks on the language item, in batches: the launcher takes the clicks in order."""
        batch = []
        for i in range(count):
            self.click(ITEMS[0][1][0], batch)
            if len(batch) > 600 or i == count - 1:
                self.xdotool(batch)
                batch = []
        self.settle()

    def about_boxes(self, count):
        for _ in range(count):
            if self.session.wine:
                self.session.key(self.window.id, "alt+space")
                self.session.key(self.window.id, "Up", "Return")
            else:
                self.session.click(*map(int, self.screen(600, 200)), button=3)
                menu = self.session.wait_window("System menu")
                self.session.key(menu.id, "Up", "Return")
            about = self.session.wait_window("About ... ")
            self.session.key(about.id, "Return")
            self.session.wait_no_window("About ... ")

    def failing_launches(self, count):
        for _ in range(count):
            self.click(ITEMS[0][3][0])
            message = self.session.wait_window("Soak trouble")
            self.session.key(message.id, "Return")
            dialog = self.session.wait_window("Pick a program")
            self.session.key(dialog.id, "Escape")
            self.session.wait_no_window("Pick a program")
            self.back_in_the_menu()

    def back_in_the_menu(self):
        """Waits until the launcher takes input again after its dialog. Natively the dialog is
        another program, whose window leaves the screen a moment before the program ends and the
        launcher's window is enabled again: the launcher, which cannot see another program's
        window go, drops a click of that moment with those made while the dialog was up. Its
        window has the keyboard again once it is enabled and active. Under Wine the dialog is the
        launcher's own, and the launcher has handled what it got once it has come to rest."""
        if self.session.wine:
            self.session.wait_quiet()
        else:
            self.session.wait_focus(self.window.id)

    def warm_up(self):
        """Every menu, both languages, an About box and a failing launch once, so that what Wine
        makes on first use and keeps (fonts, the dialogs' resources) is there before counting."""
        self.click(ITEMS[0][0][0])
        self.click(ITEMS[1][0][0])
        self.click(EXIT[2])
        self.click(EXIT[1])
        self.switches(2)
        self.about_boxes(1)
        self.failing_launches(1)
        self.checkpoint("the warm-up")
        self.baseline = self.session.gdi_count

    def end(self):
        self.click(EXIT[0])
        status = self.session.wait_exit(30)
        if status != 0:
            raise HarnessError("exit status %s after Exit" % status)


def write_medium(session):
    session.write("inst.ini", crlf("[LocalIniFileRef]\nenu=.\\enu.ini"))
    for name, top, other in (("enu", "top.bmp", ".\\deu.ini"), ("deu", "deu.bmp", ".\\enu.ini")):
        text = MENU.replace("{top}", top).replace("{self}", ".\\%s.ini" % name)
        session.write(name + ".ini", crlf(text.replace("{other}", other)))
    for name, colour in (("top.bmp", TOP), ("deu.bmp", GERMAN), ("sub.bmp", SUB),
                         ("deeper.bmp", DEEPER)):
        session.write(name, harness.bmp(640, 480, colour))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--events", type=int, default=10000)
    parser.add_argument("--switches", type=int, default=200)
    parser.add_argument("--abouts", type=int, default=100)
    parser.add_argument("--failures", type=int, default=20)
    parser.add_argument("--seed", type=int, default=20261220)
    options = parser.parse_args()
    if not os.path.isfile(options.exe):
        print("FAILED: %s has not been built" % options.exe)
        return 1
    started = time.monotonic()
    try:
        with SoakSession(options.exe, wine=options.wine) as session:
            write_medium(session)
            soak = Soak(session, options.seed)
            passed = False
            try:
                soak.start()
                soak.warm_up()
                soak.random_events(options.events)
                soak.checkpoint("%d random moves, presses and releases" % options.events)
                soak.switches(options.switches)
                soak.checkpoint("%d language switches" % options.switches)
                soak.about_boxes(options.abouts)
                soak.checkpoint("%d About boxes" % options.abouts)
                soak.failing_launches(options.failures)
                soak.checkpoint("%d failing launches" % options.failures)
                soak.end()
                passed = True
            finally:
                output = session.stderr().strip()
                if output and not passed:
                    print("program stderr:\n" + output[-4000:])
    except HarnessError as error:
        print("FAILED:", error)
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    print("passed in %.0f s" % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
