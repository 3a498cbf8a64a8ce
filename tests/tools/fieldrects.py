#!/usr/bin/python3
# fieldrects: what qpdf reads of a PDF's form fields, one line per widget:
# "page<TAB>full name<TAB>value<TAB>Rect", sorted; the "-N" a merge adds to a
# name is left off, so that a copy reads like its template. qpdf rebuilds the
# table of a damaged file, so this is its reading of such a file too.
# Usage: fieldrects.py PDF
import json
import re
import subprocess
import sys

output = subprocess.run(["qpdf", "--json", "--json-key=acroform", "--json-key=qpdf", sys.argv[1]],
                        capture_output=True, text=True).stdout
document = json.loads(output)
objects = document["qpdf"][1]
lines = []
for field in document["acroform"]["fields"]:
    widget = objects.get("obj:" + field["annotation"]["object"], {}).get("value", {})
    rect = [round(float(x), 3) for x in widget.get("/Rect", [])]
    name = re.sub(r"-\d+(?=\.|$)", "", field["fullname"])
    lines.append("%d\t%s\t%s\t%s" % (field["pageposfrom1"], name, json.dumps(field["value"]), json.dumps(rect)))
for line in sorted(lines):
    print(line)
