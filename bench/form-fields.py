#!/usr/bin/python3
# Prints the fields of page 1 of a form that bench/field_rows fills, one a line, as
# Shift-JIS bytes: a text field's name alone (it takes each row's text), a check box's
# or radio group's name with the first widget's on-state (NAME=STATE), a choice's with
# its first option. Push buttons and signature fields take no value and are left out.
# Usage: /usr/bin/python3 bench/form-fields.py FORM.pdf
import json
import re
import subprocess
import sys

PUSH_BUTTON = 1 << 16


def main():
    path = sys.argv[1]
    # qpdf may warn (exit 3), and writes a real such as "20." as it was read, which JSON
    # does not take.
    text = subprocess.run(["qpdf", "--json", path], capture_output=True).stdout.decode()
    document = json.loads(re.sub(r"(\d)\.(?=\s*[,\]\n])", r"\1.0", text))
    objects = document["qpdf"][1]

    def value(reference):
        got = objects.get("obj:" + reference, {}).get("value") if isinstance(reference, str) else reference
        return got

    def on_state(widget):
        appearance = value(value(widget).get("/AP", {})) or {}
        normal = value(appearance.get("/N", {})) or {}
        # A state whose name is no plain text (escaped bytes) is left out with its field.
        return next((key[1:] for key in normal if key != "/Off"), "#")

    seen = set()
    out = sys.stdout.buffer
    for field in document["acroform"]["fields"]:
        name = field["fullname"]
        if field["pageposfrom1"] != 1 or name in seen or field["fieldtype"] == "/Sig":
            continue
        seen.add(name)
        line = name
        if field["fieldtype"] == "/Btn":
            if field["fieldflags"] & PUSH_BUTTON:
                continue
            state = on_state(field["annotation"]["object"])
            if not re.fullmatch(r"[A-Za-z0-9_.]+", state):
                continue
            line += "=" + state
        elif field["fieldtype"] == "/Ch" and field["choices"]:
            line += "=" + field["choices"][0]
        out.write(line.encode("cp932", "replace") + b"\n")


main()
