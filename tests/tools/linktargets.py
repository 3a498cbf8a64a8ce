#!/usr/bin/python3
# linktargets: prints, for every page, where the page's annotations lead, as
# qpdf --json shows them: each reference to an annotation found below an
# annotation's A and AA (a hide action's T, a rendition's AN), and the page
# each link's destination names, followed through named destinations. A
# target is told by its place ("Annots[3]", "page 2"), "elsewhere" when it is
# an annotation of another page, "none" for a destination without a page.
# One line per target: "page N: Annots[i]/A/T -> Annots[j]".
# Given a template and its copy, judges instead that every page of the copy
# leads where page 1 of the template does: to its own annotations and its own
# page; a link or go-to to another page of the template, or by a name the
# template does not define, goes nowhere (the copy leaves its destination or
# action out). Prints each page whose lines differ and exits 1 on one.
# Usage: linktargets.py PDF | linktargets.py TEMPLATE COPY
import re
import sys

from resourcejudge import is_ref, load, named_destination, resolve


def targets(path):
    document, objects = load(path)
    pages = [page["object"] for page in document["pages"]]
    annot_pages = {}
    for number, page in enumerate(pages, 1):
        for index, annot in enumerate(resolve(objects, resolve(objects, page).get("/Annots", [])) or []):
            annot_pages[annot] = (number, index)

    def page_of(dest):
        dest = resolve(objects, dest)
        if isinstance(dest, str) and not is_ref(dest):
            dest = named_destination(objects, dest)
        if isinstance(dest, dict):
            dest = resolve(objects, dest.get("/D"))
        if not isinstance(dest, list) or not dest:
            return "none"
        return "page %d" % (pages.index(dest[0]) + 1) if dest[0] in pages else "none"

    lines = []

    def walk(value, path, page, seen):
        if is_ref(value):
            if value in annot_pages:
                where, index = annot_pages[value]
                lines.append("%s -> %s" % (path, "Annots[%d]" % index if where == page else "elsewhere"))
                return
            # A page (a go-to's destination names one) is where it leads, said below.
            if value in seen or value in pages:
                return
            seen = seen | {value}
        value = resolve(objects, value)
        if isinstance(value, dict):
            for key in sorted(value):
                if key not in ("/P", "/Parent", "/Popup", "/IRT", "/AP", "/Kids"):
                    walk(value[key], path + key, page, seen)
        elif isinstance(value, list):
            for item in value:
                walk(item, path + "[]", page, seen)

    for number, page in enumerate(pages, 1):
        for index, annot in enumerate(resolve(objects, resolve(objects, page).get("/Annots", [])) or []):
            entries = resolve(objects, annot)
            prefix = "page %d: Annots[%d]" % (number, index)
            for key in ("/A", "/AA"):
                if key in entries:
                    walk(entries[key], prefix + key, number, set())
            action = resolve(objects, entries.get("/A")) or {}
            if "/Dest" in entries:
                lines.append("%s/Dest -> %s" % (prefix, page_of(entries["/Dest"])))
            elif action.get("/S") == "/GoTo":
                lines.append("%s/A/D -> %s" % (prefix, page_of(action.get("/D"))))
    return lines, len(pages)


def main():
    lines, _ = targets(sys.argv[1])
    if len(sys.argv) < 3:
        print("\n".join(lines))
        return 0
    copy, count = targets(sys.argv[2])
    first = [line[len("page 1: "):] for line in lines if line.startswith("page 1: ")]
    failed = 0
    for number in range(1, count + 1):
        own = "page %d" % number
        expected = []
        for line in first:
            target = re.search(r"-> (page \d+|none)$", line)
            # A destination that names no page of the copy is left out: that link goes nowhere.
            if target and target.group(1) != "page 1":
                continue
            expected.append("%s: %s" % (own, re.sub(r"-> page 1$", "-> " + own, line)))
        found = [line for line in copy if line.startswith(own + ": ")]
        if found != expected:
            print("%s leads to\n  %s\nnot to\n  %s" % (own, "\n  ".join(found), "\n  ".join(expected)))
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
