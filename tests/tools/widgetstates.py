#!/usr/bin/python3
# widgetstates: the value and appearance state of every widget that qpdf
# finds through a PDF's interactive form, one line per widget:
# "page name value state", sorted; the "-N" a merge adds to a name is left
# off, so that every copy of a template reads alike.
# Usage: widgetstates.py PDF
import json
import re
import subprocess
import sys

output = subprocess.run(["qpdf", "--json", "--json-key=acroform", sys.argv[1]], check=True,
                        capture_output=True, text=True).stdout
lines = []
for field in json.loads(output)["acroform"]["fields"]:
    name = re.sub(r"-[0-9]+$", "", field["fullname"])
    state = field["annotation"]["appearancestate"] or "-"
    lines.append("%d %s %s %s" % (field["pageposfrom1"], name, field["value"] or "-", state))
print("\n".join(sorted(lines)))
