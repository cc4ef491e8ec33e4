#!/usr/bin/env python3
"""End-to-end scenarios, one per ctest test:

    scenarios.py NAME --exe PROGRAM [--wine]

The fixture_* scenarios drive tests/e2e/fixture.cpp and prove the harness itself; the launcher_*
scenarios drive the launcher. With --wine the program is a Windows executable run under Wine
(WINEPREFIX names the prefix that the ctest fixture made). A program that has not been built ends
the scenario with status 77, which ctest reports as not run. Exit status 0 passed, 1 failed.
"""

import argparse
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import HarnessError, crlf  # noqa: E402

RED, BLUE, GREEN = (255, 0, 0), (0, 0, 255), (0, 255, 0)
BACKGROUND = (0, 128, 255)  # of the launcher's fixture picture


def expect(condition, message):
    if not condition:
        raise HarnessError(message)


def expect_equal(seen, wanted, what):
    expect(seen == wanted, "%s: %r, expected %r" % (what, seen, wanted))


def client_rect(session, colours):
    """The client area as the union of the rectangles the given colours fill."""
    image = session.screenshot()
    boxes = [image.bounds_of(c) for c in colours]
    expect(all(boxes), "colours %r not all on the screen: %r" % (colours, boxes))
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


def program_windows(session):
    """Names of the windows shown on the screen (Wine keeps unmapped helper windows too)."""
    return sorted(w.name for w in session.windows() if session.viewable(w.id))


def check_box(session, caption, text, press="Return"):
    """Waits for the message box, checks its caption (its window title) and, where the platform
    lets it be read, its text, then answers it with a key. Returns the box's window."""
    box = session.wait_window(caption)
    expect_equal(program_windows(session), [caption], "windows while the box is up")
    texts = session.box_text()
    if texts is not None:
        expect(text in texts, "box texts %r do not hold %r" % (texts, text))
    session.key(box.id, press)
    return box


def check_box_text_headless(session, caption, text):
    """Natively the box's text is read from the layer's stderr line of a run without display."""
    if session.wine:
        return
    status, stderr = session.run_headless()
    expect_equal(status, 0, "exit status without a display")
    expect(text in stderr and caption in stderr,
           "stderr without a display does not show the box %r / %r: %r" % (caption, text, stderr))


# -- the harness's own fixture ---------------------------------------------------------------

# Where the fixture's 300 by 220 window at (100, 50) has its client area. Natively the SDL window is
# the client area (outer height less 20). Wine without a window manager draws the frame itself: a
# 3-pixel border and an 18-pixel caption with a 1-pixel line.
FIXTURE_PLACES = {
    False: {"window": (100, 70, 300, 200), "client": (100, 70, 400, 270)},
    True: {"window": (100, 50, 300, 220), "client": (103, 72, 397, 267)},
}


def fixture_window(session):
    session.start("window")
    window = session.wait_window("inimenu e2e fixture")
    places = FIXTURE_PLACES[session.wine]
    expect_equal(session.geometry(window.id), places["window"], "window geometry")
    client = client_rect(session, [RED, BLUE])
    expect_equal(client, places["client"], "client area")
    half = client[0] + (client[2] - client[0]) // 2
    image = session.screenshot()
    expect_equal(image.pixel(half - 1, client[1] + 5), RED, "left half")
    expect_equal(image.pixel(half, client[1] + 5), BLUE, "right half")

    session.click(client[0] + 20, client[1] + 30)
    session.wait_title(window.id, "clicked 20 30")
    session.wait_pixel(client[0] + 25, client[1] + 35, GREEN)

    session.key(window.id, "Escape")
    expect_equal(session.wait_exit(), 3, "exit status")
    expect_equal(program_windows(session), [], "windows after the end")


def fixture_box(session):
    session.start("box")
    check_box(session, "Fixture Box", "fixture box text")
    expect_equal(session.wait_exit(), 7, "exit status")
    expect_equal(program_windows(session), [], "windows after the end")


# -- the launcher ----------------------------------------------------------------------------

MENU = """
[Main]
Background=.\\back.bmp
WindowTitle=E2E Menu
ProductName=20,20,Product,Arial,1,16,8,000000
Exit=20,400,Exit,Arial,0,16,8,000000
ExitExp=0,0,Leave the menu,Arial,0,16,8,000000
ExplainRect=300,300,600,400
Items=First
[First]
ItemName=20,100,First item,Arial,0,16,8,000000
ExecFile32=open
Explain=0,0,Opens the folder,Arial,0,16,8,000000
[ERROR]
Error2=The picture is missing
ErrorTitle=Menu trouble
"""


def write_menu(session, background=".\\back.bmp"):
    session.write("inst.ini", crlf("[LocalIniFileRef]\nenu=.\\menu.ini"))
    session.write("menu.ini", crlf(MENU.replace(".\\back.bmp", background)))


# The launcher's 640 by 500 window for a 640 by 480 picture on the 1024 by 768 screen is at
# (192, 134). Natively the client area is the SDL window, 640 by 480 at (192, 154); Wine without a
# window manager keeps the outer rectangle and draws its frame and caption inside it.
LAUNCHER_PLACES = {
    False: {"window": (192, 154, 640, 480), "client": (192, 154, 832, 634)},
    True: {"window": (192, 134, 640, 500), "client": (195, 156, 829, 631)},
}


def launcher_placement(session):
    write_menu(session)
    session.write("back.bmp", harness.bmp(640, 480, BACKGROUND))
    session.start()
    window = session.wait_window("E2E Menu")
    places = LAUNCHER_PLACES[session.wine]
    expect_equal(session.geometry(window.id), places["window"], "window geometry")
    expect_equal(session.wm_name(window.id), "E2E Menu", "WM_NAME")
    session.wait_pixel(places["client"][0] + 1, places["client"][1] + 1, BACKGROUND)
    client = client_rect(session, [BACKGROUND])
    expect_equal(client, places["client"], "client area (the picture)")

    # The top menu's Exit element at (20, 400) of the picture ends the program.
    session.click(client[0] + 24, client[1] + 406)
    expect_equal(session.wait_exit(), 0, "exit status after Exit")
    expect_equal(program_windows(session), [], "windows after the end")


def launcher_about(session):
    """The system menu's "About..." opens the AboutBox template of the program's resources; Enter
    closes it and the main window goes on."""
    write_menu(session)
    session.write("back.bmp", harness.bmp(640, 480, BACKGROUND))
    session.start()
    window = session.wait_window("E2E Menu")
    client = LAUNCHER_PLACES[session.wine]["client"]
    # The system menu, whose last entry is "About...": under Wine from Alt+Space; natively from a
    # right click in the window, which opens it as a window of its own.
    if session.wine:
        session.key(window.id, "alt+space")
        session.key(window.id, "Up", "Return")
    else:
        session.click(client[0] + 300, client[1] + 200, button=3)
        menu = session.wait_window("System menu")
        session.key(menu.id, "Up", "Return")
    about = session.wait_window("About ... ")
    expect_equal(program_windows(session), ["About ... ", "E2E Menu"], "windows with the box up")
    session.key(about.id, "Return")
    session.wait_no_window("About ... ")
    expect(session.running(), "the program ended with the About box")
    session.click(client[0] + 24, client[1] + 406)  # Exit
    expect_equal(session.wait_exit(), 0, "exit status after Exit")


def launcher_no_locator(session):
    session.start()
    check_box(session, "ERROR", "can't find ini file")
    expect_equal(session.wait_exit(), 0, "exit status")
    expect_equal(program_windows(session), [], "windows after the end")
    check_box_text_headless(session, "ERROR", "can't find ini file")


def launcher_missing_background(session):
    write_menu(session, background=".\\nothere.bmp")
    session.start()
    check_box(session, "Menu trouble", "The picture is missing")
    expect_equal(session.wait_exit(), 0, "exit status")
    expect_equal(program_windows(session), [], "windows after the end")
    check_box_text_headless(session, "Menu trouble", "The picture is missing")


SCENARIOS = {f.__name__: f for f in (fixture_window, fixture_box, launcher_placement,
                                     launcher_about, launcher_no_locator,
                                     launcher_missing_background)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--keep", action="store_true", help="keep the fixture folder of a failure")
    options = parser.parse_args()
    if not os.path.isfile(options.exe):
        print("not run: %s has not been built" % options.exe)
        return harness.SKIPPED
    try:
        with harness.Session(options.exe, wine=options.wine, keep=options.keep) as session:
            try:
                SCENARIOS[options.scenario](session)
            finally:
                if os.path.exists(os.path.join(session.folder, ".stderr")):
                    output = session.stderr().strip()
                    if output:
                        print("program stderr:\n" + output[-4000:])
    except HarnessError as error:
        print("FAILED:", error)
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
