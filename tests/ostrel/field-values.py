#!/usr/bin/python3
# Prints one line "page<TAB>name<TAB>value" per field of a PDF, read with
# `qpdf --json --json-key=acroform`: the page from 1, the fully qualified name with the
# page suffix ("-N") of each part removed, the value without qpdf's "u:" prefix.
import json
import re
import subprocess
import sys

data = json.loads(subprocess.run(["qpdf", "--json", "--json-key=acroform", sys.argv[1]],
                                 check=True, capture_output=True).stdout)
lines = set()
for field in data["acroform"]["fields"]:
    name = ".".join(re.sub(r"-\d+$", "", part) for part in field["fullname"].split("."))
    value = field["value"]
    if isinstance(value, str) and value.startswith("u:"):
        value = value[2:]
    lines.add("%d\t%s\t%s" % (field["pageposfrom1"], name, "" if value is None else value))
for line in sorted(lines):
    print(line)
