#!/usr/bin/python3
# Makes the bundled sample: a one-page form template (reportlab's acroform: four text
# fields and a check box) and a Shift-JIS CSV inset file of five rows for it. Fields that
# hold Japanese text name a Japanese font in their DA, fields that hold Latin text
# (numbers, dates) Helvetica, so that every viewer that can draw a value draws it.
import os

from reportlab.lib.pagesizes import A5
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase._cidfontdata import CIDFontInfo
from reportlab.pdfbase.acroform import AcroForm, PDFArray, PDFDictionary, PDFFromString, PDFString
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.pdfgen import canvas

here = os.path.dirname(os.path.abspath(__file__))
FONT = "HeiseiKakuGo-W5"
pdfmetrics.registerFont(UnicodeCIDFont(FONT))

# The name of the fields' font in the form's resources (DR) and their DA.
FORM_FONT = "HeiKakuGo"


def width_array(widths):
    # reportlab's W data (first (w ...) or first last w) written as a PDF W array.
    parts = []
    i = 0
    while i < len(widths):
        if isinstance(widths[i + 1], (list, tuple)):
            parts.append("%d [%s]" % (widths[i], " ".join(str(w) for w in widths[i + 1])))
            i += 2
        else:
            parts.append("%d %d %d" % widths[i:i + 3])
            i += 3
    return " ".join(parts)


standard_form_font = AcroForm.makeFont


def japanese_form_font(self, fontName):
    # reportlab's acroform knows the 14 standard fonts only; the Japanese fields name
    # HeiseiKakuGo-W5, which viewers that rebuild a field's look map to an installed
    # Japanese font.
    if fontName != FORM_FONT:
        return standard_form_font(self, fontName)
    if FORM_FONT not in self.fonts:
        descriptor = self.getRefStr(PDFFromString(
            "<< /Type /FontDescriptor /FontName /%s /Flags 4 /FontBBox [-92 -250 1010 922] /ItalicAngle 0"
            " /Ascent 752 /Descent -221 /CapHeight 737 /StemV 114 /XHeight 553 >>" % FONT))
        self.fonts[FORM_FONT] = self.getRefStr(PDFFromString(
            "<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /UniJIS-UCS2-H /DescendantFonts"
            " [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /%s /CIDSystemInfo << /Registry (Adobe)"
            " /Ordering (Japan1) /Supplement 2 >> /FontDescriptor %s /DW 1000 /W [%s] >>] >>"
            % (FONT, FONT, descriptor, width_array(CIDFontInfo[FONT]["DescendantFonts"][0]["W"]))))
    return self.fonts[FORM_FONT], FORM_FONT


def form_resources(self, doc):
    # reportlab writes one /Font entry per font into the form's DR, a dictionary with a
    # duplicated key; the sample's two fonts go into one Font dictionary.
    fonts = " ".join("/%s %s" % (name, self.fonts[name]) for name in sorted(self.fonts))
    fields = PDFArray([self.getRef(field) for field in self.fields])
    return PDFDictionary(dict(Fields=fields, DA=PDFString("/%s 0 Tf 0 g" % FORM_FONT), DR=PDFFromString(
        "<< /Encoding << /RLAFencoding %s >> /Font << %s >> >>" % (self.encRefStr, fonts)))).format(doc)


AcroForm.makeFont = japanese_form_font
AcroForm.format = form_resources

# Each field with its caption and the font of its DA: Japanese names and companies, Latin
# amounts and dates (poppler draws Latin text in a CID-keyed font garbled).
FIELDS = [("name", "お名前", FORM_FONT), ("company", "会社名", FORM_FONT), ("amount", "金額", "Helvetica"),
          ("date", "日付", "Helvetica")]


def make_template(path):
    c = canvas.Canvas(path, pagesize=A5, invariant=1)
    width, height = A5
    c.setFillColorRGB(167 / 255, 63 / 255, 63 / 255)
    c.rect(0, height - 60, width, 60, stroke=0, fill=1)
    c.setFillColorRGB(1, 1, 1)
    c.setFont(FONT, 20)
    c.drawString(30, height - 40, "ご請求書 (Ostrel サンプル)")
    c.setFillColorRGB(0, 0, 0)
    y = height - 110
    for name, caption, field_font in FIELDS:
        c.setFont(FONT, 11)
        c.drawString(30, y + 6, caption)
        c.acroForm.textfield(name=name, x=110, y=y, width=250, height=22, fontName=field_font,
                             fontSize=11, borderWidth=1, tooltip=caption)
        y -= 45
    c.drawString(30, y + 6, "支払済")
    c.acroForm.checkbox(name="paid", x=110, y=y, size=18, buttonStyle="check")
    c.showPage()
    c.save()


ROWS = [
    ("name", "company", "amount", "date"),
    ("山田 太郎", "ソフト表計算株式会社", "\"12,000\"", "2026-01-15"),
    ("鈴木 花子", "北海道物産", "8\\,500", "2026-01-20"),
    ("佐藤 次郎", "", "3000", "2026-02-01"),
    ("# この行はコメントです", "", "", ""),
    ("田中 一郎", "東京商事", "45000", "2026-02-10"),
    ("高橋 美咲", "大阪工業", "1200", "2026-02-28"),
]


def make_inset(path):
    lines = []
    for row in ROWS:
        if row[0].startswith("#"):
            lines.append(row[0])
        else:
            lines.append(",".join(row))
    with open(path, "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


make_template(os.path.join(here, "template.pdf"))
make_inset(os.path.join(here, "rows.csv"))
