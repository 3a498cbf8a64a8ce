#!/usr/bin/python3
# Prints one line "name<TAB>font" per text field of a PDF: the BaseFont of the font that
# the field's DA (own, else the form's) names in the form's resources (DR), read with
# `qpdf --json`; "-" when the DA names no font there.
import json
import re
import subprocess
import sys

data = json.loads(subprocess.run(["qpdf", "--json", "--json-key=acroform", "--json-key=qpdf", sys.argv[1]],
                                 check=True, capture_output=True).stdout)
objects = data["qpdf"][1]


def resolve(value):
    if isinstance(value, str) and re.fullmatch(r"\d+ \d+ R", value):
        return objects["obj:" + value]["value"]
    return value


root = resolve(objects["trailer"]["value"]["/Root"])
form = resolve(root["/AcroForm"])
fonts = resolve(resolve(form.get("/DR", {})).get("/Font", {}))
for field in data["acroform"]["fields"]:
    if not field["istext"]:
        continue
    widget = resolve(field["object"])
    da = widget.get("/DA", form.get("/DA", ""))
    match = re.search(r"/(\S+)\s+[-\d.]+\s+Tf", da[2:] if da.startswith("u:") else da)
    font = resolve(fonts.get("/" + match.group(1))) if match else None
    print("%s\t%s" % (field["fullname"], font["/BaseFont"][1:] if font else "-"))
