#!/bin/sh
# Makes bench/office-form.pdf, the merge benchmark's form as an office suite writes it:
# LibreOffice Writer exports a one-page A4 delivery slip with 25 widgets: 15 text fields,
# three of them in a dotted hierarchy (address.street, address.city, address.zip: a parent
# field "address" whose kids are fields with widgets), two radio groups (a parent field
# holding T, FT, Ff and V, its kids widgets with an appearance per state), two check
# boxes and a combo box. The output is committed; the script installs LibreOffice with
# apt-get when it is missing (as root).
# Usage: bench/make-office-form.sh
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v soffice >/dev/null 2>&1 ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libreoffice-writer-nogui >/dev/null

# Form controls: form name, kind, label before it, width in cm; a radio button names its
# group and state, a combo box its items.
/usr/bin/python3 - "$work/form.fodt" <<'PY'
import sys
from xml.sax.saxutils import escape

TEXT = [("order_no", "Order No.", 4), ("order_date", "Order date", 4), ("customer", "Customer", 8),
        ("company", "Company", 8), ("contact", "Contact person", 7), ("phone", "Phone", 5),
        ("email", "E-mail", 8), ("address.street", "Street", 10), ("address.city", "City", 6),
        ("address.zip", "Postal code", 3), ("item", "Item", 9), ("qty", "Quantity", 2),
        ("amount", "Total (JPY)", 4), ("delivery_date", "Delivery date", 4), ("notes", "Notes", 12)]
RADIOS = [("delivery", "Delivery", [("standard", "Standard"), ("express", "Express"), ("pickup", "Pick-up")]),
          ("payment", "Payment", [("bank", "Bank transfer"), ("card", "Credit card"), ("cash", "Cash"),
                                  ("invoice", "Monthly invoice")])]
CHECKS = [("gift_wrap", "Gift wrap"), ("receipt", "Receipt required")]
COMBO = ("delivery_time", "Delivery time", ["Morning", "12-14", "14-16", "16-18", "18-21"])

controls = []
paragraphs = []


def control(element, name, extra, inner=""):
    number = len(controls) + 1
    implementation = {"text": "TextField", "radio": "RadioButton", "checkbox": "CheckBox",
                      "combobox": "ComboBox"}[element]
    controls.append('<form:%s form:id="c%d" xml:id="c%d" form:name="%s" %s '
                    'form:control-implementation="ooo:com.sun.star.form.component.%s">%s</form:%s>'
                    % (element, number, number, name, extra, implementation, inner, element))
    return number


def drawn(number, width, height=0.7):
    return ('<draw:control draw:z-index="%d" draw:name="Control %d" draw:control="c%d" svg:width="%.1fcm" '
            'svg:height="%.1fcm" text:anchor-type="as-char"/>' % (number - 1, number, number, width, height))


for name, label, width in TEXT:
    paragraphs.append("<text:p>%s: %s</text:p>" % (escape(label), drawn(control("text", name, ""), width)))
for group, label, states in RADIOS:
    buttons = []
    for i, (state, text) in enumerate(states):
        selected = 'form:current-selected="true"' if i == 0 else ""
        extra = 'form:label="%s" form:value="%s" %s' % (text, state, selected)
        buttons.append(drawn(control("radio", group, extra), 3.6))
    paragraphs.append("<text:p>%s: %s</text:p>" % (label, " ".join(buttons)))
paragraphs.append("<text:p>%s</text:p>" % " ".join(
    drawn(control("checkbox", name, 'form:label="%s" form:value="Yes" form:current-state="unchecked"' % text), 5)
    for name, text in CHECKS))
name, label, items = COMBO
paragraphs.append("<text:p>%s: %s</text:p>" % (label, drawn(control(
    "combobox", name, 'form:dropdown="true"', "".join('<form:item form:label="%s"/>' % item for item in items)), 4)))
paragraphs.append("<text:p>Goods are delivered to the address above. Please check the order on arrival and tell "
                  "us of any damage within eight days. Prices include consumption tax.</text:p>")

with open(sys.argv[1], "w", encoding="utf-8") as out:
    out.write('''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:form="urn:oasis:names:tc:opendocument:xmlns:form:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:ooo="http://openoffice.org/2004/office" xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:page-layout style:name="pm1">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
    fo:margin-top="1.5cm" fo:margin-bottom="1.5cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
  </style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1"/>
 </office:master-styles>
 <office:body>
  <office:text>
   <office:forms form:automatic-focus="false" form:apply-design-mode="false">
    <form:form form:name="Form" form:apply-filter="true" form:command-type="table"
     form:control-implementation="ooo:com.sun.star.form.component.Form">
''' + "\n".join(controls) + '''
    </form:form>
   </office:forms>
   <text:h text:outline-level="1">Delivery slip</text:h>
''' + "\n".join(paragraphs) + '''
  </office:text>
 </office:body>
</office:document>
''')
PY

export HOME="$work/home" SOURCE_DATE_EPOCH=1700000000
mkdir -p "$HOME"
(cd "$work" && soffice --headless \
    --convert-to 'pdf:writer_pdf_Export:{"ExportFormFields":{"type":"boolean","value":"true"}}' \
    --outdir "$work" form.fodt >/dev/null 2>&1)
[ "$(qpdf --show-npages "$work/form.pdf")" -eq 1 ] || { echo "the form is not one page" >&2; exit 1; }
qpdf --check "$work/form.pdf" >/dev/null
cp "$work/form.pdf" "$here/office-form.pdf"
