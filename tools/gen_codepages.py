#!/usr/bin/python3
"""Writes libmorrin/base/CodePage_tables.cpp, the library's built-in code-page tables.

Run with Debian's Python from the top of the source tree:
    /usr/bin/python3 tools/gen_codepages.py [output]

Sources:
- Shift-JIS: Python's cp932 codec, decoding direction. Reading takes every code the
  codec decodes, so a character that the code page holds under two or three codes is
  read from each of them (NEC-selected rows ED and EE, IBM extensions that repeat NEC
  row 13 or JIS, NEC row-13 codes that repeat JIS); writing keeps one code per
  character, the one that is not a second code. User-defined rows are left out of both;
- Windows-1252: Python's cp1252 codec, undefined bytes mapped to themselves;
- PDFDocEncoding: Latin-1 but for the glyph names that the PDF standard's table gives
  at 18..1F, 80..9E and A0, read through fontTools' glyph-name rules; undefined bytes
  mapped to themselves;
- Adobe-Japan1 CIDs: poppler-data's UniJIS-UCS2-H CMap, cut to the CIDs of the
  collection's supplement 2 (the one the library's fonts declare) and without the
  CJK radical code points, which later versions of the CMap added as second names
  of ideographs; U+0000..U+001F map to CID 1 (the space).
"""

import os
import re
import sys

from fontTools import agl

CMAP_DIR = "/usr/share/poppler/cMap/Adobe-Japan1"
CID_CMAP = "UniJIS-UCS2-H"
LAST_SUPPLEMENT2_CID = 8719
RADICAL_CODES = range(0x2E80, 0x2FE0)
MAX_USECMAP_DEPTH = 8

SJIS_LEAD_BYTES = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
SJIS_TRAIL_BYTES = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
SJIS_SINGLE_BYTES = list(range(0x00, 0x80)) + list(range(0xA1, 0xE0))
GAIJI_LEAD_BYTES = range(0xF0, 0xFA)
GAIJI_FIRST_CODE = 0xE000


def sjis_second_codes():
    """Double-byte codes that cp932 gives to a character a second time: read, never written."""
    codes = set()
    for lead in (0xED, 0xEE):
        codes.update(lead * 256 + trail for trail in SJIS_TRAIL_BYTES)
    codes.update(0x8700 + trail for trail in (0x90, 0x91, 0x92, 0x95, 0x96, 0x97, 0x9A, 0x9B, 0x9C))
    codes.update(0xFA00 + trail for trail in range(0x4A, 0x55))
    codes.update(0xFA00 + trail for trail in range(0x58, 0x5C))
    return codes


def decode_one(data, codec):
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return None
    if len(text) != 1 or ord(text) > 0xFFFF:
        return None
    return ord(text)


def shift_jis_to_unicode():
    """Every code that cp932 decodes, but the user-defined rows."""
    pairs = {}
    for byte in SJIS_SINGLE_BYTES:
        code = decode_one(bytes([byte]), "cp932")
        if code is not None:
            pairs[byte] = code
    for lead in SJIS_LEAD_BYTES:
        if lead in GAIJI_LEAD_BYTES:
            continue
        for trail in SJIS_TRAIL_BYTES:
            code = decode_one(bytes([lead, trail]), "cp932")
            if code is not None:
                pairs[lead * 256 + trail] = code
    return pairs


def unicode_to_shift_jis(sjis_to_unicode):
    """One code per character: the read codes less the second ones."""
    skipped = sjis_second_codes()
    return {code: sjis for sjis, code in sjis_to_unicode.items() if sjis not in skipped}


def gaiji_to_unicode():
    pairs = {}
    code = GAIJI_FIRST_CODE
    for lead in GAIJI_LEAD_BYTES:
        for trail in SJIS_TRAIL_BYTES:
            pairs[lead * 256 + trail] = code
            code += 1
    return pairs


def win_ansi_to_unicode():
    pairs = {}
    for byte in range(256):
        code = decode_one(bytes([byte]), "cp1252")
        pairs[byte] = byte if code is None else code
    return pairs


PDFDOC_NAMES = {
    0x18: ["breve", "caron", "circumflex", "dotaccent", "hungarumlaut", "ogonek", "ring", "tilde"],
    0x80: ["bullet", "dagger", "daggerdbl", "ellipsis", "emdash", "endash", "florin", "fraction",
           "guilsinglleft", "guilsinglright", "minus", "perthousand", "quotedblbase", "quotedblleft",
           "quotedblright", "quoteleft", "quoteright", "quotesinglbase", "trademark", "fi", "fl", "Lslash",
           "OE", "Scaron", "Ydieresis", "Zcaron", "dotlessi", "lslash", "oe", "scaron", "zcaron"],
    0xA0: ["Euro"],
}


def pdfdoc_to_unicode():
    pairs = {byte: byte for byte in range(256)}
    for first, names in PDFDOC_NAMES.items():
        for offset, name in enumerate(names):
            pairs[first + offset] = ord(agl.toUnicode(name))
    if pairs[0x9E] != 0x017E or pairs[0xA0] != 0x20AC:
        raise SystemExit("PDFDocEncoding table misplaced")
    return pairs


def read_cmap(name, depth=0):
    """Code -> CID of a CMap file, its usecmap parent's rows underneath its own."""
    if depth > MAX_USECMAP_DEPTH:
        raise SystemExit("usecmap chain too deep at " + name)
    with open(os.path.join(CMAP_DIR, name), encoding="latin-1") as f:
        text = f.read()
    mapping = {}
    parent = re.search(r"/([\w.-]+)\s+usecmap", text)
    if parent:
        mapping.update(read_cmap(parent.group(1), depth + 1))
    hexcode = r"<([0-9A-Fa-f]+)>"
    for section in re.finditer(r"begincidrange(.*?)endcidrange", text, re.S):
        for low, high, cid in re.findall(hexcode + r"\s*" + hexcode + r"\s*(\d+)", section.group(1)):
            low, high, cid = int(low, 16), int(high, 16), int(cid)
            for code in range(low, high + 1):
                mapping[code] = cid + code - low
    for section in re.finditer(r"begincidchar(.*?)endcidchar", text, re.S):
        for code, cid in re.findall(hexcode + r"\s*(\d+)", section.group(1)):
            mapping[int(code, 16)] = int(cid)
    return mapping


def unicode_to_cid():
    pairs = {code: 1 for code in range(0x20)}
    for code, cid in read_cmap(CID_CMAP).items():
        if code > 0xFFFF or cid > LAST_SUPPLEMENT2_CID or code in RADICAL_CODES:
            continue
        pairs[code] = cid
    return pairs


def check_shift_jis(reading, writing):
    """Each character read has one code written, which reads back as that character."""
    if set(reading.values()) != set(writing):
        raise SystemExit("Shift-JIS tables hold different characters")
    second = sjis_second_codes()
    if sum(1 for sjis in reading if sjis not in second) != len(writing):
        raise SystemExit("a character keeps two Shift-JIS codes for writing")
    for code, sjis in writing.items():
        if reading.get(sjis) != code:
            raise SystemExit("Shift-JIS code %04X does not read back" % sjis)


def format_table(name, count_name, pairs, per_line=8):
    items = ["{0x%04X, 0x%04X}" % (key, pairs[key]) for key in sorted(pairs)]
    lines = [
        "static_assert(%s == %d, \"%s does not match the generated table\");" % (count_name, len(pairs), count_name),
        "const CodePair %s[%s] = {" % (name, count_name),
    ]
    for start in range(0, len(items), per_line):
        lines.append("    " + ", ".join(items[start:start + per_line]) + ",")
    lines.append("};")
    return "\n".join(lines)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "libmorrin", "base", "CodePage_tables.cpp")

    sjis_to_unicode = shift_jis_to_unicode()
    unicode_to_sjis = unicode_to_shift_jis(sjis_to_unicode)
    check_shift_jis(sjis_to_unicode, unicode_to_sjis)

    tables = [
        ("kUnicodeToShiftJISTable", "kUnicodeToShiftJISCount", unicode_to_sjis),
        ("kShiftJISToUnicodeTable", "kShiftJISToUnicodeCount", sjis_to_unicode),
        ("kShiftJISGaijiToUnicodeTable", "kShiftJISGaijiToUnicodeCount", gaiji_to_unicode()),
        ("kUnicodeToCIDTable", "kUnicodeToCIDCount", unicode_to_cid()),
        ("kWinAnsiToUnicodeTable", "kWinAnsiToUnicodeCount", win_ansi_to_unicode()),
        ("kPDFDocToUnicodeTable", "kPDFDocToUnicodeCount", pdfdoc_to_unicode()),
    ]

    parts = [
        "// Code-page pair tables, generated by tools/gen_codepages.py: do not edit.",
        "#include \"CodePage.h\"",
    ]
    for name, count_name, pairs in tables:
        parts.append("")
        parts.append(format_table(name, count_name, pairs))
    parts.append("")

    with open(output, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(parts))
    for name, _, pairs in tables:
        print("%-30s %5d pairs" % (name, len(pairs)))


if __name__ == "__main__":
    main()
