#!/usr/bin/env python3
"""Checks what the Windows executable carries, from the file alone (no Wine):

    check_exe.py inimenu.exe

- a 32-bit (i386) program for the Windows GUI subsystem that imports system DLLs only;
- the exports MainWndProc (ordinal 1) and About (ordinal 2) by name;
- icon "SETUP" 32 by 32 with 16 colours, cursor 104 32 by 32 monochrome with its hot spot at
  (0, 0), and the dialog "AboutBox" as the program describes it.

Uses i686-w64-mingw32-objdump -p and wrestool (icoutils). Exit status 0 when all holds.
"""

import re
import struct
import subprocess
import sys

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "comdlg32.dll",
               "msvcrt.dll"}

WS_CHILD, WS_VISIBLE, WS_GROUP, WS_TABSTOP = 0x40000000, 0x10000000, 0x00020000, 0x00010000
WS_CAPTION, WS_SYSMENU, DS_MODALFRAME, DS_SETFONT = 0x00C00000, 0x00080000, 0x80, 0x40
BUTTON, STATIC = 0x80, 0x82

ABOUT_BOX = {
    "style": WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    "place": (22, 17, 144, 75),
    "caption": "About ... ",
    "font": (8, "System"),
    "items": [
        # class, id, place, style
        (BUTTON, 1, (57, 52, 28, 11), WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | 1),
        (STATIC, 0xFFFF, (39, 15, 61, 8), WS_CHILD | WS_VISIBLE | WS_GROUP),
        (STATIC, 0xFFFF, (37, 33, 68, 8), WS_CHILD | WS_VISIBLE | WS_GROUP),
    ],
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*command):
    result = subprocess.run(command, capture_output=True)
    if result.returncode != 0:
        sys.exit("check_exe: %s failed: %s" % (" ".join(command), result.stderr.decode().strip()))
    return result.stdout


def check_headers(exe):
    dump = run("i686-w64-mingw32-objdump", "-p", exe).decode("latin-1")
    check("file format pei-i386" in dump, "not a 32-bit i386 program")
    check(re.search(r"^Subsystem\s+00000002", dump, re.M), "not for the Windows GUI subsystem")
    dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
    check(dlls and dlls <= SYSTEM_DLLS,
          "imports other than system DLLs: %s" % sorted(dlls - SYSTEM_DLLS))
    base = re.search(r"Ordinal Base\s+(\d+)", dump)
    table = dump.split("[Ordinal/Name Pointer] Table")[-1]
    names = dict((name, int(index))
                 for index, name in re.findall(r"^\s*\[\s*(\d+)\] (\w+)\s*$", table, re.M))
    for name, ordinal in (("MainWndProc", 1), ("About", 2)):
        check(base and name in names and int(base.group(1)) + names[name] == ordinal,
              "%s is not exported by name as ordinal %d" % (name, ordinal))


def resource(exe, kind, name):
    return run("wrestool", "-x", "--raw", "--type=%s" % kind, "--name=%s" % name, exe)


def check_images(exe):
    listing = run("wrestool", "-l", exe).decode("latin-1")
    check("--type=14 --name='SETUP'" in listing, "no icon group SETUP")
    check("--type=12 --name=104 " in listing, "no cursor group 104")
    check("--type=5 --name='ABOUTBOX'" in listing, "no dialog AboutBox")
    icon = resource(exe, 14, "SETUP")
    if len(icon) >= 20:
        width, height, colours, _, planes, bits, _, icon_id = struct.unpack("<BBBBHHIH", icon[6:20])
        check((width, height, colours, bits) == (32, 32, 16, 4),
              "icon SETUP is not 32x32 in 16 colours")
        image = resource(exe, 3, icon_id)
        check(struct.unpack("<IiiHH", image[:16]) == (40, 32, 64, 1, 4),
              "icon image is not 32x32x4")
    cursor = resource(exe, 12, 104)
    if len(cursor) >= 20:
        cursor_id = struct.unpack("<H", cursor[18:20])[0]
        image = resource(exe, 1, cursor_id)
        check(struct.unpack("<HH", image[:4]) == (0, 0), "the cursor's hot spot is not (0, 0)")
        check(struct.unpack("<IiiHH", image[4:20]) == (40, 32, 64, 1, 1),
              "cursor image is not 32x32x1")


def text_or_ordinal(data, at):
    """A sz_Or_Ord field: (value, offset after it); value is an int for an ordinal."""
    first = struct.unpack_from("<H", data, at)[0]
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0]:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def check_dialog(exe):
    data = resource(exe, 5, "ABOUTBOX")
    if len(data) < 18:
        return  # reported with the listing
    style, _, count, x, y, cx, cy = struct.unpack_from("<IIHhhhh", data, 0)
    check(style == ABOUT_BOX["style"], "AboutBox style %#x" % style)
    check((x, y, cx, cy) == ABOUT_BOX["place"], "AboutBox at %r" % ((x, y, cx, cy),))
    at = 18
    _, at = text_or_ordinal(data, at)  # menu
    _, at = text_or_ordinal(data, at)  # class
    caption, at = text_or_ordinal(data, at)
    check(caption == ABOUT_BOX["caption"], "AboutBox caption %r" % caption)
    points = struct.unpack_from("<H", data, at)[0]
    font, at = text_or_ordinal(data, at + 2)
    check((points, font) == ABOUT_BOX["font"], "AboutBox font %r" % ((points, font),))
    check(count == len(ABOUT_BOX["items"]), "AboutBox has %d controls" % count)
    for number, wanted in enumerate(ABOUT_BOX["items"][:count], 1):
        at = (at + 3) & ~3
        style, _, x, y, cx, cy, ident = struct.unpack_from("<IIhhhhH", data, at)
        kind, at = text_or_ordinal(data, at + 18)
        text, at = text_or_ordinal(data, at)
        extra = struct.unpack_from("<H", data, at)[0]
        at += 2 + extra
        seen = (kind, ident, (x, y, cx, cy), style)
        check(seen == wanted, "control %d is %r, expected %r" % (number, seen, wanted))
        check(isinstance(text, str) and text, "control %d has no text" % number)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    exe = sys.argv[1]
    check_headers(exe)
    check_images(exe)
    check_dialog(exe)
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
