#!/usr/bin/env python3
"""Checks what the Windows executable carries, from the file alone (no Wine):

    check_exe.py inimenu.exe --version 1.0.0

- a 32-bit (i386) program for the Windows GUI subsystem that imports system DLLs only;
- the exports MainWndProc (ordinal 1) and About (ordinal 2) by name;
- icon "SETUP" 32 by 32 with 16 colours, cursor 104 32 by 32 monochrome with its hot spot at
  (0, 0), and the dialog "AboutBox" as the program describes it;
- the application manifest (resource 1 of type 24): run as the invoker, every Windows from Vista
  to 10 and 11 supported, DPI unaware with GDI scaling, no common-controls dependency (a start
  would pay for it); the boxes' manifest (resource 2 of type 24): common controls 6;
- VERSIONINFO: the fixed file and product version are the project's version, the file is an
  application for 32-bit Windows, and the U.S. English string table (the one Translation names)
  gives the product name, description, versions and copyright Explorer shows.

Uses i686-w64-mingw32-objdump -p and wrestool (icoutils). Exit status 0 when all holds.
"""

import argparse
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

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
    check("--type=24 --name=1 " in listing, "no application manifest (resource 1 of type 24)")
    check("--type=16 --name=1 " in listing, "no VERSIONINFO (resource 1 of type 16)")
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


# The manifest's namespaces and what the program declares in it.
ASM_V1, ASM_V3 = "urn:schemas-microsoft-com:asm.v1", "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
SETTINGS_2017 = "http://schemas.microsoft.com/SMI/2017/WindowsSettings"
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}
COMMON_CONTROLS = {"type": "win32", "name": "Microsoft.Windows.Common-Controls",
                   "version": "6.0.0.0", "publicKeyToken": "6595b64144ccf1df"}


def texts(root, path):
    return [element.text.strip() if element.text else "" for element in root.findall(path)]


def dependencies_of(root):
    return [dict(e.attrib) for e in root.findall(
        "{0}dependency/{0}dependentAssembly/{0}assemblyIdentity".format("{%s}" % ASM_V1))]


def check_manifest(exe, version):
    data = resource(exe, 24, 1)
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError as error:
        check(False, "the manifest is not well-formed XML: %s" % error)
        return
    check(root.tag == "{%s}assembly" % ASM_V1 and root.get("manifestVersion") == "1.0",
          "the manifest's root is not an assembly of manifestVersion 1.0")
    identity = root.find("{%s}assemblyIdentity" % ASM_V1)
    check(identity is not None and identity.get("version") == version + ".0"
          and identity.get("processorArchitecture") == "x86",
          "the manifest's assemblyIdentity is not the x86 program of version %s.0" % version)
    levels = [(e.get("level"), e.get("uiAccess")) for e in root.iter()
              if e.tag.endswith("}requestedExecutionLevel")]
    check(levels == [("asInvoker", "false")], "requestedExecutionLevel is %r, not asInvoker" % levels)
    systems = {e.get("Id") for e in root.iter("{%s}supportedOS" % COMPATIBILITY)}
    check(systems == SUPPORTED_OS, "supportedOS ids %r" % sorted(systems))
    check(not dependencies_of(root), "the application manifest has dependencies: %r"
          % dependencies_of(root))
    try:
        boxes = ElementTree.fromstring(resource(exe, 24, 2))
    except ElementTree.ParseError as error:
        check(False, "the boxes' manifest is not well-formed XML: %s" % error)
        return
    check(any(all(d.get(k) == v for k, v in COMMON_CONTROLS.items())
              for d in dependencies_of(boxes)),
          "the boxes' manifest has no dependency on common controls 6: %r"
          % dependencies_of(boxes))
    settings = "{0}application/{0}windowsSettings/".format("{%s}" % ASM_V3)
    check(texts(root, settings + "{%s}dpiAware" % SETTINGS_2005) == ["false"],
          "dpiAware is not false")
    check(texts(root, settings + "{%s}gdiScaling" % SETTINGS_2017) == ["true"],
          "gdiScaling is not true in the Windows 10 namespace")
    check(not root.findall(settings + "{%s}dpiAwareness" % SETTINGS_2016),
          "a dpiAwareness setting overrides dpiAware")


def version_node(data, at):
    """The block of a VS_VERSIONINFO tree at offset at, and its length: (key, value, children),
    length. The value is bytes for a binary block (type 0), text for a text block (type 1)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    key, after = text_or_ordinal(data, at + 6)
    after = (after + 3) & ~3
    size = 2 * value_length if kind == 1 else value_length
    value = data[after:after + size]
    if kind == 1:
        value = value.decode("utf-16-le").split("\0")[0]
    after = (after + size + 3) & ~3
    children = []
    while after + 6 <= at + length:
        child, child_length = version_node(data, after)
        children.append(child)
        after = (after + child_length + 3) & ~3
    return (key, value, children), length


def check_version(exe, version):
    data = resource(exe, 16, 1)
    if len(data) < 92:
        check(False, "no VERSIONINFO")
        return
    (key, fixed, blocks), _ = version_node(data, 0)
    check(key == "VS_VERSION_INFO" and len(fixed) == 52, "VERSIONINFO's root is %r" % key)
    if len(fixed) != 52:
        return
    fields = struct.unpack("<13I", fixed)
    major, minor, patch = (int(part) for part in version.split("."))
    number = ((major << 16) | minor, patch << 16)
    check(fields[0] == 0xFEEF04BD, "the fixed file information has no signature")
    check(fields[2:4] == number and fields[4:6] == number,
          "file and product version %r, %r, not %s.0" % (fields[2:4], fields[4:6], version))
    check((fields[8], fields[9]) == (0x40004, 1), "not an application for 32-bit Windows")
    children = {name: entries for name, _, entries in blocks}
    strings = {name: {k: v for k, v, _ in entries}
               for name, _, entries in children.get("StringFileInfo", [])}
    variables = {name: value for name, value, _ in children.get("VarFileInfo", [])}
    translation = variables.get("Translation", b"")
    check(translation == struct.pack("<HH", 0x409, 1200),
          "Translation is %r, not U.S. English in Unicode" % translation)
    table = strings.get("040904B0", strings.get("040904b0", {}))
    wanted = {"ProductName": "inimenu", "FileVersion": version, "ProductVersion": version,
              "OriginalFilename": "inimenu.exe"}
    for name, value in wanted.items():
        check(table.get(name) == value, "%s is %r, not %r" % (name, table.get(name), value))
    for name in ("FileDescription", "CompanyName", "LegalCopyright"):
        check(table.get(name), "%s is missing or empty" % name)
    check("Copyright" in table.get("LegalCopyright", ""), "LegalCopyright holds no copyright")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("exe")
    parser.add_argument("--version", required=True, help="the project's version, X.Y.Z")
    options = parser.parse_args()
    exe = options.exe
    check_headers(exe)
    check_images(exe)
    check_dialog(exe)
    check_manifest(exe, options.version)
    check_version(exe, options.version)
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
