#!/usr/bin/python3
# Writes the merge benchmark's form with a tear-off stub, as form designers write it: a
# one-page A4 delivery note whose eight text fields and two check boxes are each shown
# twice, on the note and on its stub. Each field is one dictionary holding T, FT, DA and V
# with two kid widgets without T (each with its appearance; check boxes with On and Off
# states), labels and a dashed cut line in Helvetica.
# Usage: /usr/bin/python3 bench/make-stub-form.py OUT.pdf
import sys
import zlib

# Fields: name, label, width of the box on the note (the stub's boxes are narrower).
TEXT_FIELDS = [("slip_no", "Slip No.", 120), ("date", "Date", 120), ("customer", "Customer", 300),
               ("address", "Address", 400), ("postal_code", "Postal code", 90), ("phone", "Phone", 150),
               ("item", "Item", 300), ("amount", "Amount (JPY)", 120)]
CHECK_BOXES = [("paid", "Paid"), ("express", "Express delivery")]
FIELD_HEIGHT = 16


class Writer:
    def __init__(self):
        self.objects = []

    def reserve(self):
        self.objects.append(None)
        return len(self.objects)

    def add(self, body):
        number = self.reserve()
        self.objects[number - 1] = body
        return number

    def set(self, number, body):
        self.objects[number - 1] = body

    def stream(self, data, entries="", compress=False):
        if compress:
            data = zlib.compress(data)
            entries += " /Filter /FlateDecode"
        return self.add(b"<<%s /Length %d >>\nstream\n" % (entries.encode(), len(data)) + data + b"\nendstream")

    def save(self, path, root):
        data = b"%PDF-1.6\n%\xe2\xe3\xcf\xd3\n"
        offsets = []
        for number, body in enumerate(self.objects, 1):
            offsets.append(len(data))
            body = body if isinstance(body, bytes) else body.encode("latin-1")
            data += b"%d 0 obj\n" % number + body + b"\nendobj\n"
        xref = len(data)
        data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        data += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
        data += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(self.objects) + 1, root, xref)
        with open(path, "wb") as out:
            out.write(data)


def main():
    pdf = Writer()
    catalog, pages, page = pdf.reserve(), pdf.reserve(), pdf.reserve()
    helv = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    zadb = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>")
    empty = pdf.stream(b"/Tx BMC EMC", " /Type /XObject /Subtype /Form /BBox [0 0 400 %d]" % FIELD_HEIGHT)
    check_on = pdf.stream(b"0 g BT /ZaDb 12 Tf 2 3 Td (4) Tj ET",
                          " /Type /XObject /Subtype /Form /BBox [0 0 %d %d] /Resources << /Font << /ZaDb %d 0 R >> >>"
                          % (FIELD_HEIGHT, FIELD_HEIGHT, zadb))
    check_off = pdf.stream(b"", " /Type /XObject /Subtype /Form /BBox [0 0 %d %d]" % (FIELD_HEIGHT, FIELD_HEIGHT))

    content = [b"BT /Helv 16 Tf 50 790 Td (Delivery note) Tj ET", b"BT /Helv 10 Tf 50 300 Td (Receipt) Tj ET",
               b"[4 3] 0 d 0.5 w 30 330 m 565 330 l S [] 0 d"]
    fields, annots = [], []

    def widget(field, x, y, width, extra, look="/MK << /BC [0] >>"):
        number = pdf.add("<< /Type /Annot /Subtype /Widget /Parent %d 0 R /P %d 0 R /Rect [%d %d %d %d] /F 4 %s %s >>"
                         % (field, page, x, y, x + width, y + FIELD_HEIGHT, look, extra))
        annots.append(number)
        content.append(b"0.5 w %d %d %d %d re S" % (x, y, width, FIELD_HEIGHT))
        return number

    def label(text, x, y):
        content.append(b"BT /Helv 8 Tf %d %d Td (%s) Tj ET" % (x, y + 4, text.encode("latin-1")))

    note_y, stub_y = 760, 270
    for name, text, width in TEXT_FIELDS:
        field = pdf.reserve()
        kids = []
        for x, y, box in ((130, note_y, width), (130, stub_y, min(width, 200))):
            label(text, 50, y)
            kids.append(widget(field, x, y, box, "/AP << /N %d 0 R >>" % empty))
        pdf.set(field, "<< /FT /Tx /T (%s) /V () /DA (/Helv 9 Tf 0 g) /Kids [%s] >>"
                % (name, " ".join("%d 0 R" % kid for kid in kids)))
        fields.append(field)
        note_y -= 28
        stub_y -= 24
    for name, text in CHECK_BOXES:
        field = pdf.reserve()
        kids = []
        for x, y in ((130, note_y), (130, stub_y)):
            label(text, 50, y)
            states = "/AS /Off /DA (/ZaDb 0 Tf 0 g) /AP << /N << /Yes %d 0 R /Off %d 0 R >> >>" % (check_on, check_off)
            kids.append(widget(field, x, y, FIELD_HEIGHT, states, "/MK << /BC [0] /CA (4) >>"))
        pdf.set(field, "<< /FT /Btn /T (%s) /V /Off /Kids [%s] >>"
                % (name, " ".join("%d 0 R" % kid for kid in kids)))
        fields.append(field)
        note_y -= 28
        stub_y -= 24

    contents = pdf.stream(b"\n".join(content), compress=True)
    resources = "<< /Font << /Helv %d 0 R >> /ProcSet [/PDF /Text] >>" % helv
    pdf.set(page, "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Resources %s /Contents %d 0 R "
            "/Annots [%s] >>" % (pages, resources, contents, " ".join("%d 0 R" % a for a in annots)))
    pdf.set(pages, "<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
    pdf.set(catalog, "<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%s] /DA (/Helv 0 Tf 0 g) "
            "/DR << /Font << /Helv %d 0 R /ZaDb %d 0 R >> >> >> >>"
            % (pages, " ".join("%d 0 R" % f for f in fields), helv, zadb))
    pdf.save(sys.argv[1], catalog)


main()
