#!/usr/bin/python3
# Makes the user's guide PDF from users-guide.txt ("# " title, "## " headings, other
# lines paragraphs) with reportlab and the built-in Japanese font HeiseiKakuGo-W5.
import os
import sys

from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.platypus import Paragraph, SimpleDocTemplate, Spacer
from xml.sax.saxutils import escape

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.join(here, "users-guide.txt")
target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "ユーザーズガイド.pdf")

FONT = "HeiseiKakuGo-W5"
pdfmetrics.registerFont(UnicodeCIDFont(FONT))
title = ParagraphStyle("title", fontName=FONT, fontSize=20, leading=28, spaceAfter=8)
heading = ParagraphStyle("heading", fontName=FONT, fontSize=14, leading=20, spaceBefore=10, spaceAfter=4)
body = ParagraphStyle("body", fontName=FONT, fontSize=10.5, leading=16, wordWrap="CJK")

story = []
with open(source, encoding="utf-8") as lines:
    for line in lines:
        line = line.rstrip("\n")
        if not line:
            story.append(Spacer(1, 4))
        elif line.startswith("## "):
            story.append(Paragraph(escape(line[3:]), heading))
        elif line.startswith("# "):
            story.append(Paragraph(escape(line[2:]), title))
        else:
            story.append(Paragraph(escape(line), body))

doc = SimpleDocTemplate(target, pagesize=A4, leftMargin=20 * mm, rightMargin=20 * mm,
                        topMargin=20 * mm, bottomMargin=20 * mm, title="Ostrel ユーザーズガイド",
                        author="Ostrel", invariant=1)
doc.build(story)
