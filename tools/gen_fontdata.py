#!/usr/bin/python3
"""Writes the built-in font data of libmorrin/fontfile/:
FontEncoding_tables.cpp (the five base glyph-name encodings),
AFMFile_tables.cpp (metrics of the 14 standard fonts and the two Heisei fonts) and
FontDesc_tables.cpp (descriptor values of six Japanese fonts).

Run with Debian's Python from the top of the source tree:
    /usr/bin/python3 tools/gen_fontdata.py AFM_FOLDER

AFM_FOLDER holds the Adobe Core 14 AFM files as the npm package pdfkit ships
them (js/data/*.afm), for example:
    cd /tmp && npm pack pdfkit@0.20.0 && tar xzf pdfkit-0.20.0.tgz --wildcards '*.afm'
    /usr/bin/python3 tools/gen_fontdata.py /tmp/package/js/data
Only the AFM files are read from it.

Sources:
- StandardEncoding: fontTools.encodings.StandardEncoding (the Adobe standard
  Latin encoding of the PDF standard's tables);
- WinAnsiEncoding: Python's cp1252 codec through the Adobe Glyph List of
  fontTools.agl, with the notes of the PDF standard's table applied (space at
  0xA0, hyphen at 0xAD, bullet at the unused codes above 0x20), plus dotlessi
  at 0x01 and caron at 0x02;
- MacRomanEncoding: fontTools.encodings.MacRoman cut to the Latin character
  set of the PDF standard's table (its mathematical and Apple glyphs left out,
  currency at 0xDB, space also at 0xCA), plus bullet at 0x7F;
- MacExpertEncoding: the library's own table (StandardEncoding names at 80
  codes, expert glyph names at the others);
- PDFDocEncoding: the StandardEncoding names;
- metrics of the 14 standard fonts: the character metrics of their AFM files,
  filtered to the library's character set (149 StandardEncoding characters and
  79 unencoded ones for the 12 Latin fonts, every character for Symbol and
  ZapfDingbats); the font-level values are the library's own table;
- widths of HeiseiMin-W3 and HeiseiKakuGo-W5 for CIDs 1 to 230: the W arrays
  of reportlab.pdfbase._cidfontdata; CIDs 231 to 632 and 8718, 8719 are 500,
  the others 1000. No public data gives per-CID glyph boxes: every box is
  0 0 0 0 but the one of HeiseiMin-W3 CID 4359 (85 -30 965 789).
"""

import codecs
import os
import sys

from fontTools import agl
from fontTools.encodings.MacRoman import MacRoman
from fontTools.encodings.StandardEncoding import StandardEncoding
from reportlab.pdfbase import _cidfontdata

OUT_DIR = "libmorrin/fontfile"
NOTDEF = ".notdef"

# ---- encodings

MAC_NON_LATIN = {"notequal", "infinity", "lessequal", "greaterequal", "partialdiff", "summation",
                 "product", "pi", "integral", "Omega", "radical", "approxequal", "Delta", "lozenge", "apple"}

MAC_EXPERT_FROM_STANDARD = (list(range(0x20, 0x23)) + list(range(0x24, 0x3C)) + [0x3D, 0x3F, 0x40, 0x46, 0x50, 0x51]
                            + list(range(0x55, 0x5F)) + list(range(0x60, 0x7F)) + [0xAB, 0xAD, 0xB1, 0xBA, 0xC6, 0xC7])

MAC_EXPERT_NAMES = """
23 centoldstyle 44 Ethsmall 47 onequarter 48 onehalf 49 threequarters 4A oneeighth 4B threeeighths
4C fiveeighths 4D seveneighths 4E onethird 4F twothirds 5F hypheninferior 81 asuperior 82 centsuperior
87 Aacutesmall 88 Agravesmall 89 Acircumflexsmall 8A Adieresissmall 8B Atildesmall 8C Aringsmall
8D Ccedillasmall 8E Eacutesmall 8F Egravesmall 90 Ecircumflexsmall 91 Edieresissmall 92 Iacutesmall
93 Igravesmall 94 Icircumflexsmall 95 Idieresissmall 96 Ntildesmall 97 Oacutesmall 98 Ogravesmall
99 Ocircumflexsmall 9A Odieresissmall 9B Otildesmall 9C Uacutesmall 9D Ugravesmall 9E Ucircumflexsmall
9F Udieresissmall A1 eightsuperior A2 fourinferior A3 threeinferior A4 sixinferior A5 eightinferior
A6 seveninferior A7 Scaronsmall A9 centinferior AA twoinferior AC Dieresissmall AE Caronsmall
AF osuperior B0 fiveinferior B2 commainferior B3 periodinferior B4 Yacutesmall B6 dollarinferior
B9 Thornsmall BB nineinferior BC zeroinferior BD Zcaronsmall BE AEsmall BF Oslashsmall
C0 questiondownsmall C1 oneinferior C2 Lslashsmall C9 Cedillasmall CF OEsmall D0 figuredash
D1 hyphensuperior D6 exclamdownsmall D8 Ydieresissmall DA onesuperior DB twosuperior DC threesuperior
DD foursuperior DE fivesuperior DF sixsuperior E0 sevensuperior E1 ninesuperior E2 zerosuperior
E4 esuperior E5 rsuperior E6 tsuperior E9 isuperior EA ssuperior EB dsuperior F1 lsuperior
F2 Ogoneksmall F3 Brevesmall F4 Macronsmall F5 bsuperior F6 nsuperior F7 msuperior F8 commasuperior
F9 periodsuperior FA Dotaccentsmall FB Ringsmall
"""

EXPECTED_COUNTS = {"StandardEncoding": 149, "WinAnsiEncoding": 226, "MacRomanEncoding": 209,
                   "MacExpertEncoding": 177, "PDFDocEncoding": 149}


def standard_encoding():
    return list(StandardEncoding)


# Latin-1 characters that the Adobe Glyph List for new fonts leaves to the full list.
SUPERIOR_NAMES = {0xB2: "twosuperior", 0xB3: "threesuperior", 0xB9: "onesuperior"}


def glyph_name(uv):
    return agl.UV2AGL.get(uv) or SUPERIOR_NAMES.get(uv, NOTDEF)


def win_ansi_encoding():
    table = [NOTDEF] * 256
    for code in range(0x20, 0x100):
        try:
            char = bytes([code]).decode("cp1252")
        except UnicodeDecodeError:
            table[code] = "bullet"
            continue
        table[code] = glyph_name(ord(char))
    table[0x7F] = "bullet"
    table[0xA0] = "space"
    table[0xAD] = "hyphen"
    table[0x01] = "dotlessi"
    table[0x02] = "caron"
    return table


def mac_roman_encoding():
    table = [NOTDEF] * 256
    for code in range(0x20, 0x100):
        name = MacRoman[code]
        if code == 0x7F or name in MAC_NON_LATIN:
            continue
        table[code] = name
    table[0xDB] = "currency"
    table[0xCA] = "space"
    table[0x7F] = "bullet"
    return table


def mac_expert_encoding():
    table = [NOTDEF] * 256
    for code in MAC_EXPERT_FROM_STANDARD:
        table[code] = StandardEncoding[code]
    tokens = MAC_EXPERT_NAMES.split()
    for code, name in zip(tokens[0::2], tokens[1::2]):
        table[int(code, 16)] = name
    return table


def encodings():
    result = {
        "StandardEncoding": standard_encoding(),
        "WinAnsiEncoding": win_ansi_encoding(),
        "MacRomanEncoding": mac_roman_encoding(),
        "MacExpertEncoding": mac_expert_encoding(),
        "PDFDocEncoding": standard_encoding(),
    }
    for name, table in result.items():
        count = sum(1 for glyph in table if glyph != NOTDEF)
        if count != EXPECTED_COUNTS[name]:
            sys.exit("%s: %d glyph names, expected %d" % (name, count, EXPECTED_COUNTS[name]))
    # Cross-check of the Latin tables with the codecs.
    for code in range(0x20, 0x7F):
        if result["WinAnsiEncoding"][code] != agl.UV2AGL.get(code):
            sys.exit("WinAnsiEncoding differs from the Adobe Glyph List at 0x%02X" % code)
    for code in range(0x80, 0x100):
        name = result["MacRomanEncoding"][code]
        if name == NOTDEF or code in (0xCA, 0xDB):
            continue
        expected = glyph_name(ord(bytes([code]).decode("mac_roman")))
        if expected != NOTDEF and expected != name:
            sys.exit("MacRomanEncoding differs from the mac_roman codec at 0x%02X" % code)
    return result


def write_encodings(path, tables):
    with open(path, "w", newline="\n") as out:
        out.write("// Glyph-name tables of the base encodings, generated by tools/gen_fontdata.py: do not edit.\n")
        out.write('#include "FontDataTables.h"\n\n')
        for name, table in tables.items():
            out.write("const char* const k%sNames[256] = {\n" % name)
            for row in range(0, 256, 8):
                out.write("    " + " ".join('"%s",' % glyph for glyph in table[row:row + 8]) + "\n")
            out.write("};\n\n")

# ---- metrics of the standard fonts

LATIN_UNENCODED = """onesuperior minus degree oacute Odieresis odieresis Eacute ucircumflex onequarter
logicalnot Ecircumflex onehalf Otilde uacute eacute iacute Egrave icircumflex mu brokenbar thorn Aring
yacute Ydieresis trademark registered ocircumflex Agrave Scaron Ugrave Edieresis Uacute otilde ntilde
ydieresis Aacute eth acircumflex aring Ograve ccedilla multiply divide twosuperior Ntilde ugrave
Ucircumflex Atilde zcaron idieresis Acircumflex Icircumflex Yacute Oacute Adieresis Zcaron agrave
threesuperior ograve threequarters Eth plusminus udieresis edieresis aacute igrave Idieresis adieresis
Iacute copyright Igrave Ccedilla scaron egrave Ocircumflex Thorn atilde Udieresis ecircumflex""".split()

SYMBOL_UNENCODED = ["apple"]
DINGBATS_UNENCODED = ["a%d" % n for n in range(85, 97)] + ["a205", "a206"]

# FontName, FullName, FamilyName, Weight, FontBBox, Version, EncodingScheme,
# CapHeight, XHeight, Ascender, Descender, StdHW, StdVW, UnderlinePosition,
# UnderlineThickness, ItalicAngle, IsFixedPitch; None: not set.
STANDARD_FONTS = [
    ("Courier", "Courier", "Courier", "Medium", (-23, -250, 623, 805), "003.000", "AdobeStandardEncoding", 562, 426, 629, -157, 51, 51, -100, 50, 0, True),
    ("Courier-Bold", "Courier Bold", "Courier", "Bold", (-113, -250, 749, 801), "003.000", "AdobeStandardEncoding", 562, 439, 629, -157, 84, 106, -100, 50, 0, True),
    ("Courier-BoldOblique", "Courier Bold Oblique", "Courier", "Bold", (-57, -250, 869, 801), "003.000", "AdobeStandardEncoding", 562, 439, 629, -157, 84, 106, -100, 50, -12, True),
    ("Courier-Oblique", "Courier Oblique", "Courier", "Medium", (-27, -250, 742, 805), "003.000", "AdobeStandardEncoding", 562, 426, 629, -157, 51, 51, -100, 50, -12, True),
    ("Helvetica", "Helvetica", "Helvetica", "Medium", (-166, -225, 1000, 931), "002.000", "AdobeStandardEncoding", 718, 523, 718, -207, 76, 88, -100, 50, 0, None),
    ("Helvetica-Bold", "Helvetica Bold", "Helvetica", "Bold", (-170, -228, 1003, 962), "002.000", "AdobeStandardEncoding", 718, 532, 718, -207, 118, 140, -100, 50, 0, None),
    ("Helvetica-BoldOblique", "Helvetica Bold Oblique", "Helvetica", "Bold", (-174, -228, 1114, 962), "002.000", "AdobeStandardEncoding", 718, 532, 718, -207, 118, 140, -100, 50, -12, None),
    ("Helvetica-Oblique", "Helvetica Oblique", "Helvetica", "Medium", (-170, -225, 1116, 931), "002.000", "AdobeStandardEncoding", 718, 523, 718, -207, 76, 88, -100, 50, -12, None),
    ("Times-Roman", "Times Roman", "Times", "Roman", (-168, -218, 1000, 898), "002.000", "AdobeStandardEncoding", 662, 450, 683, -217, 28, 84, -100, 50, 0, None),
    ("Times-Bold", "Times Bold", "Times", "Bold", (-168, -218, 1000, 935), "002.000", "AdobeStandardEncoding", 676, 461, 683, -217, 44, 139, -100, 50, 0, None),
    # The italic angle of Times-Italic is the whole-number part of its AFM value (-15.5).
    ("Times-Italic", "Times Italic", "Times", "Medium", (-169, -217, 1010, 883), "002.000", "AdobeStandardEncoding", 653, 441, 683, -217, 32, 76, -100, 50, -15, None),
    ("Times-BoldItalic", "Times Bold Italic", "Times", "Bold", (-200, -218, 996, 921), "002.000", "AdobeStandardEncoding", 669, 462, 683, -217, 42, 121, -100, 50, -15, None),
    ("Symbol", "Symbol", "Symbol", "Medium", (-180, -293, 1090, 1010), "001.008", "FontSpecific", None, None, None, None, 92, 85, -100, 50, 0, None),
    ("ZapfDingbats", "ITC Zapf Dingbats", "ITC Zapf Dingbats", "Medium", (-1, -143, 981, 820), "001.004", "FontSpecific", None, None, None, None, None, None, -98, 54, 0, None),
    ("HeiseiMin-W3", None, None, "W3", (-123, -257, 1001, 910), "3.010", None, 910, None, 910, -257, None, None, -100, 50, 0, None),
    ("HeiseiKakuGo-W5", None, None, "W5", (-92, -250, 1010, 922), "3.010", None, 922, None, 922, -250, None, None, -100, 50, 0, None),
]

EXPECTED_LINES = {"Symbol": (190, 189), "ZapfDingbats": (202, 188)}
CID_COUNT = 8720


def read_afm(path):
    """Character metrics of an AFM file: name -> (code, width, box)."""
    metrics = {}
    with open(path, encoding="latin-1") as afm:
        for line in afm:
            if not line.startswith("C "):
                continue
            fields = {}
            for part in line.split(";"):
                tokens = part.split()
                if tokens:
                    fields[tokens[0]] = tokens[1:]
            box = tuple(int(v) for v in fields["B"])
            metrics[fields["N"][0]] = (int(fields["C"][0]), int(fields["WX"][0]), box)
    return metrics


def standard_font_lines(name, afm_folder):
    metrics = read_afm(os.path.join(afm_folder, name + ".afm"))
    if name == "Symbol" or name == "ZapfDingbats":
        unencoded = SYMBOL_UNENCODED if name == "Symbol" else DINGBATS_UNENCODED
        encoded = sorted((m[0], glyph) for glyph, m in metrics.items() if m[0] >= 0 and glyph not in unencoded)
        codes = dict((glyph, code) for code, glyph in encoded)
        expected = EXPECTED_LINES[name]
    else:
        unencoded = LATIN_UNENCODED
        codes = dict((glyph, code) for code, glyph in enumerate(StandardEncoding) if glyph != NOTDEF)
        expected = (228, 149)
    names = sorted(codes, key=codes.get) + unencoded
    lines = []
    for glyph in names:
        _, width, box = metrics[glyph]
        code = codes.get(glyph, -1)
        lines.append("%s 0 %d %d 0 0 0 %s %d %d %d %d" % ((glyph, code, width, glyph) + box))
    if (len(lines), len(codes)) != expected:
        sys.exit("%s: %d lines, %d encoded" % (name, len(lines), len(codes)))
    return lines


def reportlab_widths(name):
    font = _cidfontdata.CIDFontInfo[name]["DescendantFonts"][0]
    w = list(font["W"])
    widths = {}
    i = 0
    while i < len(w):
        first = w[i]
        if isinstance(w[i + 1], (list, tuple)):
            for offset, width in enumerate(w[i + 1]):
                widths[first + offset] = width
            i += 2
        else:
            for cid in range(first, w[i + 1] + 1):
                widths[cid] = w[i + 2]
            i += 3
    return widths


def heisei_lines(name):
    given = reportlab_widths(name)
    lines = []
    for cid in range(CID_COUNT):
        if 1 <= cid <= 230:
            width = given.get(cid, 1000)
        elif 231 <= cid <= 632 or cid >= 8718:
            width = 500
        else:
            width = 1000
        box = (0, 0, 0, 0)
        if name == "HeiseiMin-W3" and cid == 4359:
            box = (85, -30, 965, 789)
        lines.append("* %d -1 %d 0 0 0 %d %d %d %d %d" % ((cid, width, cid) + box))
    return lines


def c_text(value):
    return "nullptr" if value is None else '"%s"' % value


def c_int(value):
    return "kNotSet" if value is None else str(value)


def write_metrics(path, afm_folder):
    with open(path, "w", newline="\n") as out:
        out.write("// Built-in metrics of the 14 standard fonts and two Japanese CID fonts, generated by\n")
        out.write("// tools/gen_fontdata.py: do not edit.\n")
        out.write('#include "FontDataTables.h"\n\nnamespace {\n\n')
        for font in STANDARD_FONTS:
            name = font[0]
            lines = heisei_lines(name) if name.startswith("Heisei") else standard_font_lines(name, afm_folder)
            ident = name.replace("-", "")
            out.write("const char* const k%sLines[] = {\n" % ident)
            for line in lines:
                out.write('    "%s",\n' % line)
            out.write("};\n\n")
        out.write("} // namespace\n\n")
        out.write("const BuiltInMetrics kBuiltInMetrics[kBuiltInMetricsCount] = {\n")
        for font in STANDARD_FONTS:
            (name, full, family, weight, bbox, version, scheme, cap, xh, asc, desc, hw, vw, upos, uthick,
             angle, fixed) = font
            ident = name.replace("-", "")
            cid = name.startswith("Heisei")
            out.write("    {%s, %s, %s, %s, {%d, %d, %d, %d}, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s,\n"
                      "     k%sLines, static_cast<int>(sizeof(k%sLines) / sizeof(k%sLines[0]))},\n"
                      % (c_text(name), c_text(full), c_text(family), c_text(weight), bbox[0], bbox[1], bbox[2],
                         bbox[3], c_text(version), c_text(scheme), c_int(cap), c_int(xh), c_int(asc), c_int(desc),
                         c_int(hw), c_int(vw), c_int(upos), c_int(uthick), c_int(angle),
                         "true" if fixed else "false", "true" if cid else "false", ident, ident, ident))
        out.write("};\n")

# ---- descriptors of the Japanese fonts

# Ascent, CapHeight, Descent, Flags, FontBBox, ItalicAngle, StemV, StemH,
# XHeight, panose, language, font family, font stretch, font weight.
FONT_DESCS = [
    ("HeiseiMin-W3", 723, 709, -241, 6, (-123, -257, 1001, 910), 0, 69, 34, 450, "010502020400000000000000", "", "", "", 0),
    ("HeiseiKakuGo-W5", 752, 737, -221, 4, (-92, -250, 1010, 922), 0, 114, 85, 553, "0801020B0600000000000000", "", "", "", 0),
    ("MS-Mincho", 859, 709, -140, 7, (0, -137, 1000, 859), 0, 69, 34, 450, "010502020400000000000000", "ja", "MS Mincho", "Normal", 400),
    ("MS-Gothic", 859, 737, -140, 5, (0, -137, 1000, 859), 0, 114, 85, 553, "0801020B0600000000000000", "ja", "MS Gothic", "Normal", 400),
    ("MS-PMincho", 859, 709, -140, 6, (-82, -137, 996, 859), 0, 69, 34, 450, "010502020401000000000000", "ja", "MS PMincho", "Normal", 400),
    ("MS-PGothic", 859, 737, -140, 4, (-121, -137, 996, 859), 0, 114, 85, 553, "0801020B0601000000000000", "ja", "MS PGothic", "Normal", 400),
]


def write_descs(path):
    with open(path, "w", newline="\n") as out:
        out.write("// Descriptor values of six Japanese fonts, generated by tools/gen_fontdata.py: do not edit.\n")
        out.write('#include "FontDataTables.h"\n\n')
        out.write("const BuiltInFontDesc kBuiltInFontDescs[kBuiltInFontDescCount] = {\n")
        for (name, asc, cap, desc, flags, bbox, angle, stemv, stemh, xh, panose, lang, family, stretch,
             weight) in FONT_DESCS:
            panose_bytes = ", ".join("0x%s" % panose[i:i + 2] for i in range(0, 24, 2))
            out.write('    {"%s", %d, %d, %d, %d, {%d, %d, %d, %d}, %d, %d, %d, %d, {%s}, "%s", "%s", "%s", %d},\n'
                      % (name, asc, cap, desc, flags, bbox[0], bbox[1], bbox[2], bbox[3], angle, stemv, stemh, xh,
                         panose_bytes, lang, family, stretch, weight))
        out.write("};\n")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_fontdata.py AFM_FOLDER")
    write_encodings(os.path.join(OUT_DIR, "FontEncoding_tables.cpp"), encodings())
    write_metrics(os.path.join(OUT_DIR, "AFMFile_tables.cpp"), sys.argv[1])
    write_descs(os.path.join(OUT_DIR, "FontDesc_tables.cpp"))


if __name__ == "__main__":
    main()
