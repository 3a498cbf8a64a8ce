#!/usr/bin/python3
"""fontjudge: the outside judge of fonts written by the library.

    /usr/bin/python3 tests/tools/fontjudge.py FONTFILE...

Loads each font with fontTools, checking every table checksum against its data
(head without its checkSumAdjustment, as fontTools does) and decompiling every
table. Prints for each font "ok TABLECOUNT GLYPHCOUNT", then one line "CODE
GLYPHID" per code up to U+FFFF of fontTools' best character map, and a line
"--" after each font but the last. Exits non-zero on a failure.

A glyf table is decompiled once per run for the same bytes of glyf, loca and
maxp and the same loca format: the members of a collection share their glyphs,
and their decompilation depends on nothing else.
"""

import hashlib
import sys

from fontTools.ttLib import TTFont


def glyphs_key(font):
    tags = ("glyf", "loca", "maxp")
    if any(tag not in font.reader for tag in tags):
        return None
    digest = hashlib.sha256()
    for tag in tags:
        digest.update(tag.encode() + hashlib.sha256(font.reader[tag]).digest())
    digest.update(str(font["head"].indexToLocFormat).encode())
    return digest.digest()


def judge(path, judged_glyphs):
    font = TTFont(path, checkChecksums=2, lazy=False)
    key = glyphs_key(font)
    for tag in font.keys():
        if tag == "glyf" and key is not None and key in judged_glyphs:
            continue
        font[tag]
    if key is not None:
        judged_glyphs.add(key)
    order = {name: index for index, name in enumerate(font.getGlyphOrder())}
    best = font.getBestCmap() or {}
    lines = ["ok %d %d" % (len(font.reader.keys()), len(order))]
    for code in sorted(best):
        if code <= 0xFFFF:
            lines.append("%d %d" % (code, order[best[code]]))
    return lines


def main():
    judged_glyphs = set()
    blocks = ["\n".join(judge(path, judged_glyphs)) for path in sys.argv[1:]]
    print("\n--\n".join(blocks))


if __name__ == "__main__":
    main()
