"""End-to-end harness: runs a real executable on its own Xvfb screen and drives it as a user would.

A Session starts Xvfb (-noreset, a free display chosen by Xvfb itself through -displayfd), runs the
program in a fixture folder (natively, or a Windows executable under Wine), and offers: windows by
title (found with `xwininfo -root -tree`, which also sees SDL's message boxes), their geometry and
WM_NAME, screenshots as pixels, mouse moves and clicks and key presses (xdotool), the text of a
message box where it can be read, and the exit status with a timeout.

Python 3 standard library only; the X tools are xdotool, xwininfo, xprop and ImageMagick's
`import`.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time


class HarnessError(AssertionError):
    """A step of a scenario did not happen as expected (reported as a failed test)."""




def crlf(text):
    """Text with every line ended by CR LF, as the definition files are written."""
    lines = text.strip("\n").split("\n")
    return "".join(line + "\r\n" for line in lines)


def bmp(width, height, colour, bits=24):
    """A bottom-up Windows BMP, 24 bits per pixel: of one colour (r, g, b), or of the colour that
    colour(x, y) gives for each pixel (y counted from the top)."""
    assert bits == 24
    stride = (width * 3 + 3) // 4 * 4
    padding = b"\0" * (stride - width * 3)
    if callable(colour):
        rows = []
        for y in range(height - 1, -1, -1):
            rows.append(b"".join(bytes((c[2], c[1], c[0])) for c in
                                 (colour(x, y) for x in range(width))) + padding)
        pixels = b"".join(rows)
    else:
        pixels = (bytes((colour[2], colour[1], colour[0])) * width + padding) * height
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little", signed=True)
    info += height.to_bytes(4, "little", signed=True) + (1).to_bytes(2, "little")
    info += (24).to_bytes(2, "little") + bytes(4) + len(pixels).to_bytes(4, "little")
    info += (2835).to_bytes(4, "little") * 2 + bytes(8)
    header = b"BM" + (14 + 40 + len(pixels)).to_bytes(4, "little") + bytes(4)
    header += (14 + 40).to_bytes(4, "little")
    return header + info + pixels


def read_png(path):
    """The pixels of a PNG file as an Image (decoded by ImageMagick, as screenshots are)."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, timeout=30)
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                         timeout=30)
    if size.returncode != 0 or raw.returncode != 0:
        raise HarnessError("cannot read %s: %s" % (path, (size.stderr + raw.stderr).decode()))
    width, height = (int(v) for v in size.stdout.split())
    if len(raw.stdout) != width * height * 3:
        raise HarnessError("%s: %d bytes for %dx%d" % (path, len(raw.stdout), width, height))
    return Image(width, height, raw.stdout)


class Window:
    """One X window as `xwininfo -root -tree` lists it: id, name, absolute position and size."""

    def __init__(self, wid, name, x, y, width, height):
        self.id, self.name = wid, name
        self.x, self.y, self.width, self.height = x, y, width, height

    def __repr__(self):
        return "Window(%s %r %dx%d+%d+%d)" % (self.id, self.name, self.width, self.height,
                                              self.x, self.y)


# 0x400003 "title": ("res" "Class")  640x500+0+0  +192+134
_TREE_LINE = re.compile(r'^\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)):.*?'
                        r'\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$')


class Image:
    """Pixels of a screenshot: pixel(x, y) gives (r, g, b)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise HarnessError("pixel (%d, %d) is outside the screenshot" % (x, y))
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def bounds_of(self, colour):
        """The smallest rectangle (left, top, right, bottom) holding every pixel of a colour
        (r, g, b), right and bottom exclusive; None when there is none."""
        wanted = bytes(colour)
        stride = self.width * 3
        left, top, right, bottom = self.width, None, -1, None
        for y in range(self.height):
            row = self.data[y * stride:(y + 1) * stride]
            first = _aligned_find(row, wanted, row.find)
            if first < 0:
                continue
            last = _aligned_find(row, wanted, row.rfind)
            left, right = min(left, first // 3), max(right, last // 3)
            top = y if top is None else top
            bottom = y
        return None if top is None else (left, top, right + 1, bottom + 1)

    def crop(self, rect):
        """The part (left, top, right, bottom) of the image, right and bottom exclusive."""
        left, top, right, bottom = rect
        if not (0 <= left <= right <= self.width and 0 <= top <= bottom <= self.height):
            raise HarnessError("%r is not inside the %dx%d image" % (rect, self.width,
                                                                     self.height))
        stride = self.width * 3
        data = b"".join(self.data[y * stride + left * 3:y * stride + right * 3]
                        for y in range(top, bottom))
        return Image(right - left, bottom - top, data)

    def differences(self, other, rect=None):
        """How many pixels of the rectangle (the whole image by default) differ between this
        image and another of the same size."""
        if (self.width, self.height) != (other.width, other.height):
            raise HarnessError("images of %dx%d and %dx%d" % (self.width, self.height,
                                                              other.width, other.height))
        left, top, right, bottom = rect or (0, 0, self.width, self.height)
        stride, count = self.width * 3, 0
        for y in range(max(top, 0), min(bottom, self.height)):
            a = self.data[y * stride + left * 3:y * stride + right * 3]
            b = other.data[y * stride + left * 3:y * stride + right * 3]
            if a != b:
                count += sum(a[i:i + 3] != b[i:i + 3] for i in range(0, len(a), 3))
        return count


def _aligned_find(row, wanted, find):
    """First (or, with rfind, last) pixel-aligned offset of wanted in row, -1 when none."""
    forward = find == row.find
    start, end = 0, len(row)
    while True:
        i = find(wanted, start, end) if forward else find(wanted, 0, end)
        if i < 0 or i % 3 == 0:
            return i
        if forward:
            start = i + 1
        else:
            end = i + len(wanted) - 1


def start_xvfb(screen=(1024, 768), detach=False):
    """Starts Xvfb on a free display that it chooses itself (-displayfd) and waits until it takes
    connections. Returns the process and the display name (":N"). With detach the server is in a
    session of its own and outlives this program."""
    read, write = os.pipe()
    size = "%dx%dx24" % screen
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", size, "-noreset", "-nolisten", "tcp"],
        pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, start_new_session=detach)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read, 16)  # Xvfb writes the number once it accepts connections
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip().isdigit():
        xvfb.kill()
        raise HarnessError("Xvfb did not start")
    return xvfb, ":" + number.strip().decode()


def wine_display(prefix):
    """The display that a Wine prefix made by wineprefix.py is bound to, or None. Wine's desktop
    process (explorer.exe) lives as long as the prefix's wineserver and fixes the display for
    every program of the prefix, so all programs of one prefix share its one screen."""
    try:
        with open(os.path.join(prefix, "inimenu-display")) as f:
            return f.read().strip() or None
    except OSError:
        return None


class Session:
    """One Xvfb screen and one program run on it. Use as a context manager. When the environment
    names a display in INIMENU_E2E_DISPLAY, that screen is used instead of a new one; so is the
    screen of the Wine prefix under Wine (wine_display)."""

    def __init__(self, executable, wine=False, screen=(1024, 768), keep=False):
        self.executable = os.path.abspath(executable)
        self.wine = wine
        self.screen = screen
        self.keep = keep
        self.folder = tempfile.mkdtemp(prefix="inimenu-e2e-")
        self.data_home = tempfile.mkdtemp(prefix="inimenu-e2e-data-")
        self.xvfb = None
        self.process = None
        self.display = None
        self.status = None
        self.variables = {}  # set in the environment of the programs the session starts

    # -- set-up and tear-down ------------------------------------------------------------------

    def __enter__(self):
        self._start_xvfb()
        return self

    def __exit__(self, *error):
        self.stop()
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        if error[0] and self.keep:
            print("fixture folder kept:", self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.data_home, ignore_errors=True)
        return False

    def _start_xvfb(self):
        shared = os.environ.get("INIMENU_E2E_DISPLAY")
        if self.wine and not shared:
            shared = wine_display(os.environ.get("WINEPREFIX", ""))
        if shared:
            self.display = shared
            return
        self.xvfb, self.display = start_xvfb(self.screen)

    def environment(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("SDL_VIDEODRIVER", None)
        # What the desktop's programs keep (zenity's list of recent files) goes to the session's
        # own folder, not to the user's home, where every session running meanwhile would rewrite
        # the same file.
        env["XDG_DATA_HOME"] = self.data_home
        env.update(self.variables)
        if self.wine:
            if "WINEPREFIX" not in env:
                raise HarnessError("WINEPREFIX is not set (the ctest fixture makes one)")
            env["WINEDEBUG"] = "-all,trace+msgbox"  # the text of each message box on stderr
            env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
        return env

    # -- the fixture folder --------------------------------------------------------------------

    def write(self, name, content):
        """Writes a file (text as it stands, or bytes) into the fixture folder; returns its path."""
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(content.encode("latin-1") if isinstance(content, str) else content)
        return path

    # -- the program ---------------------------------------------------------------------------

    def start(self, *arguments, executable=None, cwd=None):
        """Starts the program (or another copy of it, executable) in the fixture folder (or in
        cwd) on the session's screen."""
        command = (["wine"] if self.wine else []) + [executable or self.executable] + list(arguments)
        self._stdout = open(os.path.join(self.folder, ".stdout"), "wb")
        self._stderr = open(os.path.join(self.folder, ".stderr"), "wb")
        self.process = subprocess.Popen(command, cwd=cwd or self.folder, env=self.environment(),
                                        stdin=subprocess.DEVNULL, stdout=self._stdout,
                                        stderr=self._stderr, start_new_session=True)
        return self

    def wait_exit(self, timeout=20):
        """The program's exit status; fails when it is still running after the timeout."""
        try:
            self.status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("the program did not end within %g s" % timeout)
        return self.status

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        """Ends the program (and the processes it started) if it is still running."""
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        for stream in ("_stdout", "_stderr"):
            if hasattr(self, stream):
                getattr(self, stream).close()

    def spawn(self, executable, *arguments):
        """Starts another program in the fixture folder on the same screen (under Wine when the
        session's program runs under Wine); returns its Popen. The caller waits for it."""
        command = (["wine"] if self.wine else []) + [os.path.abspath(executable)]
        return subprocess.Popen(command + list(arguments), cwd=self.folder,
                                env=self.environment(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                start_new_session=True)

    def wait_file(self, name, timeout=10):
        """The content of a file of the fixture folder once it exists; fails after the timeout."""
        path = os.path.join(self.folder, name)
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise HarnessError("no file %s within %g s" % (name, timeout))
            time.sleep(0.05)
        with open(path, "rb") as f:
            return f.read()

    def run_headless(self, *arguments, timeout=20):
        """Runs the program once more in the same folder without any display, on SDL's offscreen
        driver (a program asks for a headless driver by name), and returns its exit status and
        stderr (where the Linux layer writes the message boxes it cannot show)."""
        env = self.environment()
        env.pop("DISPLAY")
        env["SDL_VIDEODRIVER"] = "offscreen"
        command = (["wine"] if self.wine else []) + [self.executable] + list(arguments)
        result = subprocess.run(command, cwd=self.folder, env=env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout)
        return result.returncode, result.stderr.decode("utf-8", "replace")

    def stderr(self):
        with open(os.path.join(self.folder, ".stderr"), "rb") as err:
            return err.read().decode("utf-8", "replace")

    # -- X -------------------------------------------------------------------------------------

    def _x(self, *command, check=True):
        started = time.monotonic()
        # The X tools show window names in UTF-8 only in a UTF-8 locale.
        env = dict(self.environment(), LC_ALL="C.UTF-8")
        result = subprocess.run(command, env=env, capture_output=True, timeout=30)
        if os.environ.get("INIMENU_E2E_TRACE"):
            print("%6.2f s  %s" % (time.monotonic() - started, " ".join(command)))
        if check and result.returncode != 0:
            raise HarnessError("%s failed: %s"
                               % (" ".join(command), result.stderr.decode().strip()))
        return result.stdout.decode("utf-8", "replace")

    def windows(self):
        """Every named window of the tree (mapped or not), as Window records. A window that goes
        while xwininfo walks the tree makes it fail with an X error; the tree is listed again."""
        for attempt in range(10):
            try:
                tree = self._x("xwininfo", "-root", "-tree")
                break
            except HarnessError as error:
                if "X Error" not in str(error) or attempt == 9:
                    raise
        found = []
        for line in tree.splitlines():
            match = _TREE_LINE.match(line)
            if match and match.group(2) is not None:
                wid, name, w, h, x, y = match.groups()
                found.append(Window(wid, name, int(x), int(y), int(w), int(h)))
        return found

    def find_window(self, title):
        """The mapped (viewable) window named title, or None."""
        for window in self.windows():
            if window.name == title and self.viewable(window.id):
                return window
        return None

    def viewable(self, wid):
        info = self._x("xwininfo", "-id", wid, check=False)
        return "Map State: IsViewable" in info

    def wait_window(self, title, timeout=20):
        """The window named title once it exists; fails when the program ends or time runs out."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            window = self.find_window(title)
            if window:
                return window
            if not self.running():
                raise HarnessError("the program ended (status %s) without a window %r"
                                   % (self.process.returncode, title))
            time.sleep(0.05)
        raise HarnessError("no window %r within %g s; windows: %r"
                           % (title, timeout, self.windows()))

    def wait_no_window(self, title, timeout=10):
        deadline = time.monotonic() + timeout
        while self.find_window(title):
            if time.monotonic() > deadline:
                raise HarnessError("window %r still there after %g s" % (title, timeout))
            time.sleep(0.05)

    def wait_title(self, wid, title, timeout=10):
        """Waits until a window's WM_NAME reads title."""
        deadline = time.monotonic() + timeout
        while self.wm_name(wid) != title:
            if time.monotonic() > deadline:
                raise HarnessError("window %s is named %r, not %r"
                                   % (wid, self.wm_name(wid), title))
            time.sleep(0.05)

    def geometry(self, wid):
        """(x, y, width, height) of a window, x and y absolute."""
        info = self._x("xwininfo", "-id", wid)
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def wm_name(self, wid):
        text = self._x("xprop", "-id", wid, "WM_NAME", check=False)
        match = re.search(r'WM_NAME\([A-Z_]+\) = "(.*)"', text)
        return match.group(1) if match else None

    def screenshot(self):
        """The whole screen as an Image."""
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.environment(), capture_output=True, timeout=30)
        if raw.returncode != 0:
            raise HarnessError("import failed: " + raw.stderr.decode().strip())
        width, height = self.screen
        if len(raw.stdout) != width * height * 3:
            raise HarnessError("screenshot of %d bytes for %dx%d"
                               % (len(raw.stdout), width, height))
        return Image(width, height, raw.stdout)

    def wait_screen(self, rect, condition, timeout=10):
        """Takes screenshots until the part rect of the screen satisfies condition (a function of
        the cropped Image giving None when satisfied, else what is still wrong); returns that
        part. Fails with the last complaint after the timeout."""
        deadline = time.monotonic() + timeout
        while True:
            image = self.screenshot().crop(rect)
            complaint = condition(image)
            if complaint is None:
                return image
            if time.monotonic() > deadline:
                raise HarnessError(complaint)
            time.sleep(0.1)

    def wait_pixel(self, x, y, colour, timeout=10):
        """Waits until the screen shows colour (r, g, b) at (x, y)."""
        deadline = time.monotonic() + timeout
        while True:
            seen = self.screenshot().pixel(x, y)
            if seen == tuple(colour):
                return
            if time.monotonic() > deadline:
                raise HarnessError("pixel (%d, %d) is %r, not %r" % (x, y, seen, tuple(colour)))
            time.sleep(0.1)

    def move(self, x, y):
        """Moves the pointer and waits until X reports it there. (xdotool's --sync would wait for
        a motion that never comes when the pointer is there already.)"""
        self._x("xdotool", "mousemove", str(x), str(y))
        deadline = time.monotonic() + 5
        while self.pointer() != (x, y):
            if time.monotonic() > deadline:
                raise HarnessError("the pointer did not reach (%d, %d)" % (x, y))
            time.sleep(0.02)

    def focus(self):
        """The id (an int) of the window that has the keyboard focus; None for none."""
        text = self._x("xdotool", "getwindowfocus", "-f", check=False).strip()
        return int(text) if text.isdigit() else None

    def wait_focus(self, wid, timeout=10):
        """Waits until the window wid (an id as windows() gives it) has the keyboard focus, as a
        window has when it is active again after its box or dialog has closed."""
        deadline = time.monotonic() + timeout
        while self.focus() != int(wid, 16):
            if time.monotonic() > deadline:
                raise HarnessError("window %s has not got the keyboard within %g s (%r has it)"
                                   % (wid, timeout, self.focus()))
            time.sleep(0.02)

    def pointer(self):
        """(x, y) of the pointer on the screen."""
        location = self._x("xdotool", "getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in location.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def click(self, x, y, button=1):
        self.move(x, y)
        self._x("xdotool", "click", str(button))

    def key(self, wid, *keys):
        """Presses keys (xdotool names: Return, Escape, ...) in a window, focusing it first."""
        self._x("xdotool", "windowfocus", "--sync", wid, "key", "--clearmodifiers", *keys)

    def box_text(self, timeout=5):
        """The texts of the message boxes shown so far, where the platform tells them: under Wine
        its msgbox trace; natively None (the X11 box has no readable text)."""
        if not self.wine:
            return None
        deadline = time.monotonic() + timeout
        while True:
            texts = [_unescape_wine(m) for m in
                     re.findall(r'trace:msgbox:MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"', self.stderr())]
            if texts or time.monotonic() > deadline:
                return texts
            time.sleep(0.05)


def _unescape_wine(text):
    """Undoes the escapes of Wine's debugstr_w."""
    simple = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"'}
    def replace(match):
        escape = match.group(1)
        if escape[0] in "xu" and len(escape) > 1:
            return chr(int(escape[1:], 16))
        return simple.get(escape, escape)

    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|u[0-9a-fA-F]{4}|.)", replace, text)
