#!/usr/bin/python3
"""fontjudge: the outside judge of fonts written by the library.

    /usr/bin/python3 tests/tools/fontjudge.py FONTFILE

Loads the font with fontTools, checking every table checksum against its data
(head without its checkSumAdjustment, as fontTools does) and decompiling every
table. Prints "ok TABLECOUNT GLYPHCOUNT", then one line "CODE GLYPHID" per
code up to U+FFFF of fontTools' best character map. Exits non-zero on a failure.
"""

import sys

from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1], checkChecksums=2, lazy=False)
    for tag in font.keys():
        font[tag]
    order = {name: index for index, name in enumerate(font.getGlyphOrder())}
    best = font.getBestCmap() or {}
    lines = ["ok %d %d" % (len(font.reader.keys()), len(order))]
    for code in sorted(best):
        if code <= 0xFFFF:
            lines.append("%d %d" % (code, order[best[code]]))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
