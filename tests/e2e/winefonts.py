#!/usr/bin/env python3
"""Installs the metric twins of Windows' faces in a Wine prefix under the Windows names.

    winefonts.py DIR    writes the renamed faces into DIR (a prefix's windows/Fonts folder)

A menu written on Windows names Arial, Times New Roman, Courier New, Calibri or Cambria. Wine has
none of them, so the Windows build under Wine would draw them in whatever Wine substitutes. Each
twin below has the advances and vertical metrics of its Windows face; a copy renamed to the Windows
family makes Wine size and draw it exactly as Windows sizes and draws the face itself. The average
character width is put back to the value the Windows face records: Microsoft's Arial, Times New
Roman and Courier New carry the OS/2 table of versions 0 to 2, whose xAvgCharWidth is the weighted
average of the lower-case letters and the space; the twins carry a later version's average over all
their glyphs, about a quarter wider. Calibri and Cambria record the later average themselves, and
their twins' values are kept.

Needs fontTools (Debian's python3-fonttools).
"""

import glob
import os
import sys

# The weights of the lower-case letters a to z and, last, the space, per thousand.
LETTER_WEIGHTS = [64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56, 56, 17, 4, 49, 56, 71,
                  31, 10, 18, 3, 18, 2, 166]

# Windows family, twin family, the twin's file name stem, whether the Windows face records the
# weighted average.
TWINS = [
    ("Arial", "Liberation Sans", "LiberationSans", True),
    ("Times New Roman", "Liberation Serif", "LiberationSerif", True),
    ("Courier New", "Liberation Mono", "LiberationMono", True),
    ("Calibri", "Carlito", "Carlito", False),
    ("Cambria", "Caladea", "Caladea", False),
]
STYLES = ["Regular", "Bold", "Italic", "BoldItalic"]
FONT_FOLDERS = ["/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation",
                "/usr/share/fonts/truetype/crosextra"]


def weighted_average(font):
    cmap = font.getBestCmap()
    metrics = font["hmtx"]
    letters = "abcdefghijklmnopqrstuvwxyz "
    return sum(weight * metrics[cmap[ord(c)]][0]
               for weight, c in zip(LETTER_WEIGHTS, letters)) // 1000


def find(stem, style):
    for folder in FONT_FOLDERS:
        found = glob.glob(os.path.join(folder, "%s-%s.ttf" % (stem, style)))
        if found:
            return found[0]
    return None


def rename(font, twin, windows):
    compact_twin, compact_windows = twin.replace(" ", ""), windows.replace(" ", "")
    for record in font["name"].names:
        if record.nameID not in (1, 3, 4, 6, 16, 18, 21):
            continue
        text = record.toUnicode()
        renamed = text.replace(twin, windows).replace(compact_twin, compact_windows)
        if renamed != text:
            record.string = renamed


def install(folder):
    from fontTools.ttLib import TTFont
    os.makedirs(folder, exist_ok=True)
    installed = []
    for windows, twin, stem, weighted in TWINS:
        for style in STYLES:
            path = find(stem, style)
            if not path:
                raise SystemExit("winefonts: %s %s is not installed (%s-%s.ttf)"
                                 % (twin, style, stem, style))
            font = TTFont(path)
            rename(font, twin, windows)
            if weighted:
                font["OS/2"].xAvgCharWidth = weighted_average(font)
            target = os.path.join(folder, "%s-%s.ttf" % (windows.replace(" ", ""), style))
            font.save(target)
            installed.append(target)
    return installed


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2])
        return 2
    for path in install(sys.argv[1]):
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
