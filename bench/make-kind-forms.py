#!/usr/bin/python3
# Writes the forms of bench/form-kinds.sh: a one-page reportlab form of ten text fields
# (ten-fields.pdf), the prepared page's plain case, and the same form in the shapes that
# other programs give it:
#   ten-fields-calc.pdf      the last field calculated from two others by a script that
#                            names them, listed in the form's calculation order
#   ten-fields-indirect.pdf  the page's Annots array and each widget's MK objects of
#                            their own, referenced only by the page or the widget
# The variants are the reportlab file's objects, changed and written anew.
# Usage: /usr/bin/python3 bench/make-kind-forms.py OUT_DIR
import os
import re
import sys

from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas

FIELDS = ["name", "company", "street", "city", "postcode", "phone", "item", "quantity", "price", "total"]


def reportlab_form(path):
    page = canvas.Canvas(path, pagesize=A4, pageCompression=0)
    page.setFont("Helvetica", 11)
    for i, name in enumerate(FIELDS):
        y = 760 - i * 40
        page.drawString(50, y + 5, name.capitalize())
        page.acroForm.textfield(name=name, x=150, y=y, width=300, height=20, borderStyle="inset",
                                borderColor=None, fillColor=None, textColor=None, forceBorder=True)
    page.save()


def read_objects(path):
    """The file's objects by number, as text, and the trailer's Root number."""
    data = open(path, "rb").read().decode("latin-1")
    objects = {int(m.group(1)): m.group(2)
               for m in re.finditer(r"(\d+) 0 obj\s*(.*?)\s*endobj", data, re.S)}
    root = int(re.search(r"/Root (\d+) 0 R", data).group(1))
    return objects, root


def write_objects(path, objects, root):
    out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
    offsets = {}
    count = max(objects) + 1
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number].encode("latin-1") + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for number in range(1, count):
        out += b"%010d 00000 n \n" % offsets[number] if number in offsets else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, root, xref)
    open(path, "wb").write(out)


def widget_of(objects, name):
    return next(n for n, body in objects.items() if "/Subtype /Widget" in body and "/T (%s)" % name in body)


def end_dict(body, entries):
    """body, a dictionary, with entries added before its closing >>."""
    return body[:body.rstrip().rfind(">>")] + entries + " >>"


def calculated(objects, root):
    total = widget_of(objects, "total")
    script = 'AFSimple_Calculate\\("PRD", new Array \\("quantity", "price"\\)\\);'
    objects[total] = end_dict(objects[total], " /AA << /C << /S /JavaScript /JS (%s) >> >>" % script)
    catalog = objects[root]
    form = int(re.search(r"/AcroForm (\d+) 0 R", catalog).group(1))
    objects[form] = end_dict(objects[form], " /CO [%d 0 R]" % total)


def indirect(objects, root):
    page = next(n for n, body in objects.items() if re.search(r"/Type /Page\b", body))
    annots = re.search(r"/Annots (\[[^\]]*\])", objects[page])
    number = max(objects) + 1
    objects[number] = annots.group(1)
    objects[page] = objects[page].replace(annots.group(0), "/Annots %d 0 R" % number)
    for name in FIELDS:
        widget = widget_of(objects, name)
        look = re.search(r"/MK (<<[^<>]*>>)", objects[widget])
        number = max(objects) + 1
        objects[number] = look.group(1)
        objects[widget] = objects[widget].replace(look.group(0), "/MK %d 0 R" % number)


def main():
    out = sys.argv[1]
    plain = os.path.join(out, "ten-fields.pdf")
    reportlab_form(plain)
    for name, change in (("ten-fields-calc.pdf", calculated), ("ten-fields-indirect.pdf", indirect)):
        objects, root = read_objects(plain)
        change(objects, root)
        write_objects(os.path.join(out, name), objects, root)


main()
