#!/bin/sh
# Makes bench/form-template.pdf, the page-copy benchmark's form: 23 fields (28 widgets) of
# every kind (text fields, check boxes, two radio groups, a push button,
# combo and list boxes with Opt pairs, a field hierarchy, an unsigned
# signature field), each with its appearance, one text font and one image.
# Written object by object and checked by qpdf.
# Usage: bench/make-form-template.sh
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/form.pdf" <<'PY'
import sys

objects = {}
def add(body):
    number = len(objects) + 1
    objects[number] = body
    return number

def stream(text, extra=""):
    return "<< %s /Length %d >>\nstream\n%s\nendstream" % (extra, len(text), text)

catalog = add(None)
pages = add(None)
page = add(None)
form = add(None)
font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
pixels = "".join("%02x%02x%02x" % (16 * x, 16 * y, 128) for y in range(16) for x in range(16))
image = add(stream(pixels + ">", "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB"
                   " /BitsPerComponent 8 /Filter /ASCIIHexDecode"))

def look(width, height, text):
    body = "0 0 1 RG 0.5 0.5 %d %d re S BT /Helv 9 Tf 2 4 Td (%s) Tj ET" % (width - 1, height - 1, text)
    return add(stream(body, "/Type /XObject /Subtype /Form /BBox [0 0 %d %d] /Resources << /Font << /Helv %d 0 R >> >>"
                      % (width, height, font)))

fields = []
widgets = []
def widget(entries, rect, text, parent=None):
    appearance = look(rect[2] - rect[0], rect[3] - rect[1], text)
    body = "<< /Type /Annot /Subtype /Widget /Rect [%d %d %d %d] /F 4 /P %d 0 R /AP << /N %d 0 R >> %s%s >>" % (
        rect[0], rect[1], rect[2], rect[3], page, appearance, entries,
        " /Parent %d 0 R" % parent if parent else "")
    number = add(body)
    widgets.append(number)
    if not parent:
        fields.append(number)
    return number

y = 760
for i in range(8):
    flags = ["", " /Ff 4096", " /Ff 16777216 /MaxLen 8", " /MaxLen 12"][i % 4]
    widget("/FT /Tx /T (text%d) /V (value %d) /DA (/Helv 9 Tf 0 g)%s" % (i, i, flags), (40, y, 240, y + 18), "text %d" % i)
    y -= 24
for i in range(4):
    widget("/FT /Btn /T (check%d) /V /Yes /AS /Yes" % i, (260 + 30 * i, 760, 276 + 30 * i, 776), "X")
for group in range(2):
    node = add(None)
    kids = []
    for i in range(3):
        kids.append(widget("/AS /Off", (260 + 30 * i, 720 - 30 * group, 276 + 30 * i, 736 - 30 * group), "o",
                           parent=node))
    objects[node] = "<< /FT /Btn /Ff 49152 /T (radio%d) /V /Off /Kids [%s] >>" % (
        group, " ".join("%d 0 R" % k for k in kids))
    fields.append(node)
widget("/FT /Btn /Ff 65536 /T (push) /MK << /CA (Go) >>", (260, 640, 340, 660), "Go")
for i in range(3):
    widget("/FT /Ch /Ff 131072 /T (combo%d) /V (b) /Opt [[(a) (Alpha)] [(b) (Beta)]]" % i,
           (260, 600 - 24 * i, 380, 618 - 24 * i), "Beta")
for i in range(3):
    widget("/FT /Ch /T (list%d) /V (y) /Opt [[(x) (Ex)] [(y) (Why)] [(z) (Zed)]]" % i,
           (400, 600 - 60 * i, 520, 650 - 60 * i), "Why")
top = add(None)
middle = add(None)
leaf = widget("/T (leaf) /V (deep)", (40, 540, 240, 558), "deep", parent=middle)
objects[middle] = "<< /T (middle) /Parent %d 0 R /Kids [%d 0 R] >>" % (top, leaf)
objects[top] = "<< /T (top) /FT /Tx /Q 1 /DA (/Helv 9 Tf 0 g) /Kids [%d 0 R] >>" % middle
fields.append(top)
widget("/FT /Sig /T (signature)", (40, 480, 240, 520), "sign here")

content = add(stream("BT /F1 12 Tf 40 790 Td (Benchmark form) Tj ET q 120 0 0 120 300 300 cm /Im1 Do Q"))
objects[catalog] = "<< /Type /Catalog /Pages %d 0 R /AcroForm %d 0 R >>" % (pages, form)
objects[pages] = "<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page
objects[page] = ("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R"
                 " /Resources << /Font << /F1 %d 0 R >> /XObject << /Im1 %d 0 R >> >> /Annots [%s] >>"
                 % (pages, content, font, image, " ".join("%d 0 R" % w for w in widgets)))
objects[form] = "<< /Fields [%s] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv %d 0 R >> >> >>" % (
    " ".join("%d 0 R" % f for f in fields), font)

data = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
offsets = []
for number in range(1, len(objects) + 1):
    offsets.append(len(data))
    data += b"%d 0 obj\n" % number + objects[number].encode("latin-1") + b"\nendobj\n"
xref = len(data)
data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for offset in offsets:
    data += b"%010d 00000 n \n" % offset
data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(data)
PY

qpdf --object-streams=disable --deterministic-id "$work/form.pdf" "$here/form-template.pdf"
qpdf --check "$here/form-template.pdf" >/dev/null
