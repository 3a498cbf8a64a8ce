#!/usr/bin/python3
# acroform_summary: what qpdf says of a PDF's interactive form, one line per
# widget: "page<TAB>full name, type, flags, value, default, quadding,
# choices, state", sorted; page is PAGE's copy number when PAGE is given
# (only that page's widgets). With --form: the form's DA, its DR font
# names, and whether Helv's Encoding is DR's PDFDocEncoding object.
# Usage: acroform_summary.py PDF [PAGE] | acroform_summary.py --form PDF
import json
import subprocess
import sys


def qpdf_json(path, key):
    output = subprocess.run(["qpdf", "--json", "--json-key=" + key, path], check=True,
                            capture_output=True, text=True).stdout
    return json.loads(output)


def widgets(path, page):
    lines = []
    for field in qpdf_json(path, "acroform")["acroform"]["fields"]:
        where = field["pageposfrom1"]
        if page is not None and where != page:
            continue
        values = [field["fullname"], field["fieldtype"], field["fieldflags"], field["value"],
                  field["defaultvalue"], field["quadding"], field["choices"],
                  field["annotation"]["appearancestate"]]
        lines.append("%d\t%s" % (1 if page is not None else where, json.dumps(values)))
    return sorted(lines)


def form(path):
    objects = qpdf_json(path, "qpdf")["qpdf"][1]

    def value(ref):
        entry = objects.get("obj:" + ref) if isinstance(ref, str) else None
        return entry["value"] if entry and "value" in entry else ref

    trailer = objects["trailer"]["value"]
    acroform = value(value(trailer["/Root"]).get("/AcroForm"))
    resources = value(acroform["/DR"])
    fonts = value(resources["/Font"])
    helv = value(fonts["/Helv"])
    shared = helv.get("/Encoding") == value(resources["/Encoding"]).get("/PDFDocEncoding")
    return ["DA " + acroform.get("/DA", ""), "fonts " + " ".join(sorted(fonts)),
            "Helv " + value(helv["/BaseFont"]) + (" shared encoding" if shared else " own encoding"),
            "ZaDb " + value(value(fonts["/ZaDb"])["/BaseFont"])]


if sys.argv[1] == "--form":
    print("\n".join(form(sys.argv[2])))
else:
    print("\n".join(widgets(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else None)))
