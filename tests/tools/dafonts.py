#!/usr/bin/python3
# dafonts: the font a viewer draws each widget's value with, as qpdf reads
# the file: the font that the widget's DA (its own, a field's above it, else
# the form's) names with Tf, looked up in the form's DR. One line per widget,
# "page name font-name BaseFont", sorted; the "-N" a merge adds to a name is
# left off, so that every copy of a template reads alike.
# Usage: dafonts.py PDF
import json
import re
import subprocess
import sys


def qpdf_json(path, key):
    output = subprocess.run(["qpdf", "--json", "--json-key=" + key, path], check=True,
                            capture_output=True, text=True).stdout
    return json.loads(output)


path = sys.argv[1]
objects = qpdf_json(path, "qpdf")["qpdf"][1]


def value(ref):
    entry = objects.get("obj:" + ref) if isinstance(ref, str) else None
    return entry["value"] if entry and "value" in entry else ref


form = value(value(objects["trailer"]["value"]["/Root"])["/AcroForm"])
fonts = value(value(form.get("/DR", {})).get("/Font", {}))
lines = []
for field in qpdf_json(path, "acroform")["acroform"]["fields"]:
    node = value(field["annotation"]["object"])
    da = None
    for depth in range(64):
        if "/DA" in node:
            da = value(node["/DA"])
            break
        if "/Parent" not in node:
            break
        node = value(node["/Parent"])
    da = da if da is not None else value(form.get("/DA", ""))
    names = re.findall(r"/([^\s/()<>\[\]{}%]+)\s+[-+.0-9]+\s+Tf", da[2:] if da.startswith("u:") else da)
    name = names[-1] if names else "-"
    font = value(fonts.get("/" + name, {}))
    base = value(font.get("/BaseFont", "-")) if isinstance(font, dict) else "-"
    lines.append("%d %s %s %s" % (field["pageposfrom1"], re.sub(r"-[0-9]+$", "", field["fullname"]), name, base))
print("\n".join(sorted(lines)))
