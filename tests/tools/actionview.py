#!/usr/bin/python3
# Prints qpdf's view of the first page's AA (or another page key) with every
# reference followed and its number dropped: pages become "PAGE", a reference
# met again on its own path "CYCLE". Keys named after --drop (as S:Key, e.g.
# SubmitForm:Fields) are left out of the dictionaries of actions with that S,
# and actions whose S is named with no key (Thread:) are left out whole, so
# that a template's view can be compared with its copy's.
import json
import subprocess
import sys


def main():
    path, key = sys.argv[1], sys.argv[2]
    drops = set(sys.argv[4:]) if len(sys.argv) > 3 and sys.argv[3] == "--drop" else set()
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", path],
                                     check=True, capture_output=True).stdout)
    objects = data["qpdf"][1]
    pages = {p["object"] for p in json.loads(subprocess.run(
        ["qpdf", "--json=2", "--json-key=pages", path], check=True, capture_output=True).stdout)["pages"]}
    first = next(p for p in json.loads(subprocess.run(
        ["qpdf", "--json=2", "--json-key=pages", path], check=True, capture_output=True).stdout)["pages"])

    def value_of(ref):
        entry = objects.get("obj:" + ref)
        if entry is None:
            return None
        return entry.get("value", entry.get("stream", {}).get("dict"))

    def walk(value, path):
        if isinstance(value, str) and value.endswith(" R") and value.count(" ") == 2:
            if value in pages:
                return "PAGE"
            if value in path:
                return "CYCLE"
            return walk(value_of(value), path | {value})
        if isinstance(value, list):
            return [walk(v, path) for v in value if not dropped(v)]
        if isinstance(value, dict):
            kind = value.get("/S", "")
            return {k: walk(v, path) for k, v in value.items()
                    if kind[1:] + ":" + k[1:] not in drops and not dropped(v)}
        return value

    def dropped(value):
        if isinstance(value, str) and value.endswith(" R") and value.count(" ") == 2:
            value = value_of(value)
        return isinstance(value, dict) and isinstance(value.get("/S"), str) and value["/S"][1:] + ":" in drops

    print(json.dumps(walk(value_of(first["object"]).get("/" + key), {first["object"]}), sort_keys=True))


main()
