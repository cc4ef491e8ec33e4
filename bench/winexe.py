#!/usr/bin/env python3
"""Size of the stripped Windows executable, the DLLs it imports and its sections.

Builds the cross build's launcher when asked (cmake with cmake/mingw32.cmake), strips a copy of
the executable and checks it against the targets: at most 300 KB, importing only system DLLs,
no packer (every section one of the linker's own, no packer signature).

    winexe.py [--build BUILD/h10-mingw] [--configure] [--rows FILE]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
LIMIT_BYTES = 300 * 1024
# DLLs every Windows installation carries.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "comdlg32.dll",
               "msvcrt.dll", "advapi32.dll", "ole32.dll", "comctl32.dll", "shlwapi.dll"}
# Sections the GNU linker makes for a mingw program; a packer brings its own (UPX0, .aspack...).
LINKER_SECTIONS = {".text", ".data", ".rdata", ".eh_fram", ".bss", ".edata", ".idata", ".CRT",
                   ".tls", ".rsrc", ".reloc", ".pdata", ".xdata"}
TOOL_PREFIX = "i686-w64-mingw32-"


def build(build_dir, configure):
    if configure and not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", SOURCE, "-B", build_dir, "-G", "Unix Makefiles",
                        "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(SOURCE, "cmake", "mingw32.cmake"),
                        "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DINIMENU_TESTS=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "inimenu", "-j8"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "app", "inimenu.exe")


def inspect(exe):
    """(stripped size, imported DLLs, section names, packer signature found)."""
    with tempfile.TemporaryDirectory() as folder:
        stripped = os.path.join(folder, "inimenu.exe")
        shutil.copyfile(exe, stripped)
        subprocess.run([TOOL_PREFIX + "strip", stripped], check=True)
        size = os.path.getsize(stripped)
        with open(stripped, "rb") as f:
            packed = b"UPX!" in f.read()
    headers = subprocess.run([TOOL_PREFIX + "objdump", "-p", exe], check=True,
                             capture_output=True, text=True).stdout
    dlls = re.findall(r"DLL Name: (\S+)", headers)
    table = subprocess.run([TOOL_PREFIX + "objdump", "-h", exe], check=True,
                           capture_output=True, text=True).stdout
    sections = re.findall(r"^\s*\d+\s+(\S+)\s", table, re.MULTILINE)
    return size, dlls, sections, packed


def row_for(size, dlls, sections, packed):
    foreign = [d for d in dlls if d.lower() not in SYSTEM_DLLS]
    odd = [s for s in sections if s not in LINKER_SECTIONS]
    ok = size <= LIMIT_BYTES and not foreign and not odd and not packed
    print("imports: " + ", ".join(sorted(dlls, key=str.lower)), file=sys.stderr)
    notes = "%d DLLs, all system" % len(dlls) if not foreign else "not system: " + ", ".join(foreign)
    notes += ", no packer" if not (odd or packed) else ", packer? " + ", ".join(
        odd + (["UPX!"] if packed else []))
    return ["Windows executable, stripped", "%.1f KB" % (size / 1024), notes, "-", "-",
            "<= 300 KB, system DLLs, no packer", "pass" if ok else "short"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(SOURCE, "build", "h10-mingw"))
    parser.add_argument("--configure", action="store_true",
                        help="configure the cross build first when it is not there")
    parser.add_argument("--rows", help="also write the row to this file, tab-separated")
    args = parser.parse_args()
    try:
        exe = build(args.build, args.configure)
    except (subprocess.CalledProcessError, FileNotFoundError) as error:
        sys.exit("winexe.py: the cross build failed: %s" % error)
    row = row_for(*inspect(exe))
    print("  ".join(row))
    if args.rows:
        with open(args.rows, "w") as out:
            out.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main()
