#!/usr/bin/python3
# scriptnames: prints the document scripts of a PDF as qpdf --json shows them,
# one line each in the order of its JavaScript name tree: the name as text
# (a UTF-16 name decoded, anything else as <hex>), a tab, and the script.
# Usage: scriptnames.py PDF
import sys

from resourcejudge import load, resolve


def text(value):
    if isinstance(value, str) and value.startswith("u:"):
        return value[2:]
    if isinstance(value, str) and value.startswith("b:"):
        return "<%s>" % value[2:]
    return str(value)


def main():
    document, objects = load(sys.argv[1])
    catalog = resolve(objects, objects["trailer"]["value"]["/Root"])
    tree = resolve(objects, (resolve(objects, catalog.get("/Names")) or {}).get("/JavaScript")) or {}
    pairs = resolve(objects, tree.get("/Names")) or []
    for name, value in zip(pairs[::2], pairs[1::2]):
        print("%s\t%s" % (text(name), text(resolve(objects, (resolve(objects, value) or {}).get("/JS")))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
