#!/usr/bin/python3
# Makes the bundled sample: a one-page form template (reportlab's acroform: four text
# fields and a check box) and a Shift-JIS CSV inset file of five rows for it.
import os

from reportlab.lib.pagesizes import A5
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.pdfgen import canvas

here = os.path.dirname(os.path.abspath(__file__))
FONT = "HeiseiKakuGo-W5"
pdfmetrics.registerFont(UnicodeCIDFont(FONT))

FIELDS = [("name", "お名前"), ("company", "会社名"), ("amount", "金額"), ("date", "日付")]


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
    for name, caption in FIELDS:
        c.setFont(FONT, 11)
        c.drawString(30, y + 6, caption)
        c.acroForm.textfield(name=name, x=110, y=y, width=250, height=22, fontName="Helvetica",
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
