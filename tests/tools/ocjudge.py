#!/usr/bin/python3
# ocjudge: prints the optional content of a PDF's catalog as qpdf --json shows it,
# each group by its Name: the groups (OCGs), then the default configuration's ON,
# OFF and Locked lists and its Order (nested lists in brackets, labels in
# parentheses), one line each; "none" when the catalog has no OCProperties.
# Usage: ocjudge.py PDF
import json
import subprocess
import sys

data = json.loads(subprocess.run(["qpdf", "--json", "--json-key=qpdf", sys.argv[1]],
                                 check=True, capture_output=True, text=True).stdout)
objects = data["qpdf"][1]


def resolve(value):
    if isinstance(value, str) and value.endswith(" R") and value[:1].isdigit():
        return objects["obj:" + value]["value"]
    return value


def shown(value, depth=0):
    value = resolve(value)
    if isinstance(value, list):
        inner = " ".join(shown(item, depth + 1) for item in value)
        return inner if depth == 0 else "[" + inner + "]"
    if isinstance(value, dict):
        return value.get("/Name", "?")[2:]
    return "(" + value[2:] + ")" if isinstance(value, str) and value.startswith("u:") else str(value)


properties = resolve(resolve(objects["trailer"]["value"]["/Root"]).get("/OCProperties"))
if properties is None:
    print("none")
    sys.exit(0)
config = resolve(properties.get("/D", {}))
print("groups:", shown(properties.get("/OCGs", [])))
for key in ("/BaseState",):
    if key in config:
        print(key[1:] + ":", config[key])
for key in ("/ON", "/OFF", "/Locked", "/Order"):
    print(key[1:] + ":", shown(config.get(key, [])))
