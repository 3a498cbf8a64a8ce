#!/usr/bin/python3
# resourcejudge: compares the resources of page 1 of a template with those of
# every page of a copy, as qpdf --json shows them, references followed.
# Allowed differences are the ones typing makes: a number written 2.0 may be
# written 2, and a function, shading or pattern that PDF stores as a
# dictionary may lose a stream's data (its dictionary stays whole). Prints
# each difference and exits 1 when there is one.
# Usage: resourcejudge.py TEMPLATE COPY
import json
import subprocess
import sys

DICT_WRITTEN = (("/FunctionType", (2, 3)), ("/ShadingType", (1, 2, 3)), ("/PatternType", (2,)))


def load(path):
    text = subprocess.run(["qpdf", "--json", "--json-stream-data=inline", "--decode-level=none", path],
                          check=True, capture_output=True, text=True).stdout
    document = json.loads(text)
    return document, document["qpdf"][1]


def is_ref(value):
    return isinstance(value, str) and value.endswith(" R") and value[:1].isdigit()


def resolve(objects, value):
    if is_ref(value):
        entry = objects.get("obj:" + value)
        if entry is None:
            return None
        return entry.get("value", entry)
    return value


def named_destination(objects, name):
    """The destination a name (catalog Dests) or string (Names tree, else catalog Dests) stands
    for, or None."""
    catalog = resolve(objects, objects["trailer"]["value"]["/Root"])
    dests = resolve(objects, catalog.get("/Dests"))
    if name.startswith("/"):
        found = dests.get(name) if isinstance(dests, dict) else None
    else:
        found, seen = None, set()
        pending = [(resolve(objects, catalog.get("/Names")) or {}).get("/Dests")]
        while pending and found is None:
            node = pending.pop()
            if is_ref(node):
                if node in seen:
                    continue
                seen.add(node)
            node = resolve(objects, node)
            if not isinstance(node, dict):
                continue
            pairs = resolve(objects, node.get("/Names", [])) or []
            found = next((value for key, value in zip(pairs[::2], pairs[1::2]) if key == name), None)
            pending += resolve(objects, node.get("/Kids", [])) or []
        if found is None and name.startswith("u:") and isinstance(dests, dict):
            found = dests.get("/" + name[2:])
    found = resolve(objects, found)
    return resolve(objects, found.get("/D")) if isinstance(found, dict) else found


def number(value):
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return float(value)
    return None


def written_as_dictionary(stream_dict):
    for key, types in DICT_WRITTEN:
        value = number(stream_dict.get(key))
        if value is not None and value in types:
            return True
    return False


class Judge:
    def __init__(self, left, right):
        self.left, self.right = left, right
        self.seen = set()
        self.differences = []

    def compare(self, a, b, path, depth=0):
        if depth > 200:
            return
        pair = (a if is_ref(a) else id(a), b if is_ref(b) else id(b))
        if is_ref(a) and is_ref(b):
            if pair in self.seen:
                return
            self.seen.add(pair)
        a, b = resolve(self.left, a), resolve(self.right, b)
        if isinstance(a, dict) and "stream" in a:
            if isinstance(b, dict) and "stream" in b:
                self.compare(a["stream"]["dict"], b["stream"]["dict"], path + "<dict>", depth + 1)
                if a["stream"].get("data") != b["stream"].get("data"):
                    self.differences.append(path + ": stream data differs")
                return
            if written_as_dictionary(a["stream"]["dict"]):
                self.compare(a["stream"]["dict"], b, path + "<dict>", depth + 1)
                return
            self.differences.append(path + ": a stream became %r" % (b,))
            return
        na, nb = number(a), number(b)
        if na is not None or nb is not None:
            if na != nb:
                self.differences.append("%s: %r != %r" % (path, a, b))
            return
        if isinstance(a, dict) and isinstance(b, dict):
            for key in sorted(set(a) | set(b)):
                if key not in a or key not in b:
                    self.differences.append("%s/%s: only in %s" % (path, key, "template" if key in a else "copy"))
                    continue
                self.compare(a[key], b[key], path + key, depth + 1)
            return
        if isinstance(a, list) and isinstance(b, list):
            if len(a) != len(b):
                self.differences.append("%s: %d elements != %d" % (path, len(a), len(b)))
                return
            for i, (x, y) in enumerate(zip(a, b)):
                self.compare(x, y, "%s[%d]" % (path, i), depth + 1)
            return
        if a != b:
            self.differences.append("%s: %r != %r" % (path, a, b))


def page_resources(objects, page_ref):
    node = resolve(objects, page_ref)
    for _ in range(64):
        if node is None:
            return None
        if "/Resources" in node:
            return node["/Resources"]
        node = resolve(objects, node.get("/Parent"))
    return None


def main():
    template_doc, template = load(sys.argv[1])
    copy_doc, copy = load(sys.argv[2])
    expected = page_resources(template, template_doc["pages"][0]["object"])
    judge = Judge(template, copy)
    for page in copy_doc["pages"]:
        judge.compare(expected, page_resources(copy, page["object"]), "page%d/Resources" % page["pageposfrom1"])
    for line in judge.differences:
        print(line)
    return 1 if judge.differences else 0


if __name__ == "__main__":
    sys.exit(main())
