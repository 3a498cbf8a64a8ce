#!/usr/bin/python3
# Prints one line "page<TAB>name<TAB>value" per field of a PDF, read with
# `qpdf --json --json-key=acroform`: the page from 1, the fully qualified name with the
# page suffix ("-N") of each part removed, the value without qpdf's "u:" prefix.
# Usage: field-values.py PDF [--deep]. qpdf walks a field tree 100 levels deep at most and
# warns that the widgets below are not reachable from the form, which it then lists on
# their own: --deep allows that warning (any other still fails).
import json
import re
import subprocess
import sys

run = subprocess.run(["qpdf", "--json", "--json-key=acroform", sys.argv[1]], capture_output=True)
warnings = [line for line in run.stderr.decode("utf-8", "replace").splitlines() if line.startswith("WARNING")]
allowed = "--deep" in sys.argv[2:] and run.returncode == 3 and all(
    line.endswith("this widget annotation is not reachable from /AcroForm in the document catalog")
    for line in warnings)
if run.returncode != 0 and not allowed:
    sys.exit("qpdf failed on %s: %s" % (sys.argv[1], run.stderr.decode("utf-8", "replace")))
data = json.loads(run.stdout)
lines = set()
for field in data["acroform"]["fields"]:
    name = ".".join(re.sub(r"-\d+$", "", part) for part in field["fullname"].split("."))
    value = field["value"]
    if isinstance(value, str) and value.startswith("u:"):
        value = value[2:]
    lines.add("%d\t%s\t%s" % (field["pageposfrom1"], name, "" if value is None else value))
for line in sorted(lines):
    print(line)
