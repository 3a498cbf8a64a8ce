#!/usr/bin/python3
# actionchains: prints, as qpdf --json shows them, the actions of every page and
# of its annotations in the order a viewer runs them (each action, then its Next
# chain, an array's elements one after another), and where each link goes. One
# line per holder: "page N: NAME KEY: ACTION > ACTION ..." where NAME is the
# annotation's field name without Ostrel's "-N" (or its subtype and place in
# Annots, or "page" for the page's own actions) and KEY is A, Dest or AA/X.
# An action is told by its kind and what it acts on: Hide(amount) names the
# hidden fields, GoTo(page 2) the page (in the file's page order) its
# destination names, "GoTo(no page)" one that names none; JavaScript(text), the
# text of a script stream decoded.
# Usage: actionchains.py PDF
import base64
import re
import sys
import zlib

from resourcejudge import is_ref, load, named_destination, resolve


def text(value):
    """A string or name as qpdf --json writes it, without its "u:" mark."""
    return value[2:] if isinstance(value, str) and value.startswith("u:") else str(value)


def main():
    document, objects = load(sys.argv[1])
    pages = [page["object"] for page in document["pages"]]

    def get(value, key):
        value = resolve(objects, value)
        return value.get(key) if isinstance(value, dict) else None

    def field_name(value):
        t = resolve(objects, get(value, "/T"))
        if not isinstance(t, str):
            t = resolve(objects, get(get(value, "/Parent"), "/T"))
        if not isinstance(t, str):
            return None
        t = t[2:] if t.startswith("u:") else t
        return re.sub(r"-\d+$", "", t)

    def destination(dest):
        dest = resolve(objects, dest)
        if isinstance(dest, str) and not is_ref(dest):
            found = named_destination(objects, dest)
            if found is None:
                return "name %s" % text(dest)
            dest = resolve(objects, found)
        if isinstance(dest, dict):
            dest = resolve(objects, dest.get("/D"))
        first = dest[0] if isinstance(dest, list) and dest else None
        return "page %d" % (pages.index(first) + 1) if first in pages else "no page"

    def hidden(value):
        listed = resolve(objects, value)
        items = listed if isinstance(listed, list) else [value]
        return ", ".join((field_name(item) or item) if is_ref(item) else "name " + text(item) for item in items)

    def describe(action):
        kind = resolve(objects, get(action, "/S"))
        if kind == "/Hide":
            return "Hide(%s)" % hidden(get(action, "/T"))
        if kind == "/GoTo":
            return "GoTo(%s)" % destination(get(action, "/D"))
        if kind == "/JavaScript":
            return "JavaScript(%s)" % script(get(action, "/JS"))
        return str(kind)[1:]

    def script(js):
        entry = objects.get("obj:" + js) if is_ref(js) else None
        stream = entry.get("stream") if isinstance(entry, dict) else None
        if not isinstance(stream, dict):
            return text(resolve(objects, js))
        data = base64.b64decode(stream.get("data", ""))
        if "/FlateDecode" in str(stream.get("dict", {}).get("/Filter")):
            data = zlib.decompress(data)
        return data[2:].decode("utf-16-be") if data[:2] == b"\xfe\xff" else data.decode("latin-1")

    def chain(action):
        said, pending, seen = [], [action], set()
        while pending:
            node = pending.pop()
            if is_ref(node):
                if node in seen:
                    said.append("(again)")
                    continue
                seen.add(node)
            node = resolve(objects, node)
            if isinstance(node, list):
                pending.extend(reversed(node))
                continue
            if not isinstance(node, dict):
                said.append(str(node))
                continue
            said.append(describe(node))
            if "/Next" in node:
                pending.append(node["/Next"])
        return " > ".join(said)

    for number, page_ref in enumerate(pages, 1):
        page = resolve(objects, page_ref)
        holders = [("page", page)]
        for index, annot in enumerate(resolve(objects, page.get("/Annots")) or []):
            subtype = str(resolve(objects, get(annot, "/Subtype")))[1:]
            holders.append((field_name(annot) or "%s[%d]" % (subtype, index), resolve(objects, annot)))
        for name, holder in holders:
            if not isinstance(holder, dict):
                continue
            if "/Dest" in holder:
                print("page %d: %s Dest: %s" % (number, name, destination(holder["/Dest"])))
            if "/A" in holder:
                print("page %d: %s A: %s" % (number, name, chain(holder["/A"])))
            for key, action in sorted((resolve(objects, holder.get("/AA")) or {}).items()):
                print("page %d: %s AA%s: %s" % (number, name, key, chain(action)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
