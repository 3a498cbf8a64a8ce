#!/usr/bin/python3
# actionjudge: judges, as qpdf --json shows it, what copies of page 1 of
# merge-action-targets.pdf carry of the actions of their page: every hide
# action names the page's own "amount" field by reference (its name may have
# changed to "amount-N"), a widget of page 2 is named by none and is nowhere
# in the file, nor is page 2's screen annotation; the rendition action that
# plays it is gone, as is the movie action of page 2 in a hide action's Next;
# every go-to action (a button's, one in a Next chain, the page's own on open
# and close) goes to its own page by an explicit destination. Prints each
# fault and exits 1 on one.
# Usage: actionjudge.py COPY PAGE-COUNT
import re
import sys

from resourcejudge import is_ref, load, resolve

faults = []


def fault(text):
    faults.append(text)


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    document, objects = load(path)
    pages = [page["object"] for page in document["pages"]]
    if len(pages) != count:
        fault("%d pages, not %d" % (len(pages), count))

    def get(value, key):
        value = resolve(objects, value)
        return resolve(objects, value.get(key)) if isinstance(value, dict) else None

    def name_of(ref):
        t = get(ref, "/T")
        if not isinstance(t, str):
            t = get(get(ref, "/Parent"), "/T")
        t = t[2:] if isinstance(t, str) and t.startswith("u:") else t
        return re.sub(r"-\d+$", "", t) if isinstance(t, str) else None

    on_page = {}
    for number, page in enumerate(pages, 1):
        for annot in get(page, "/Annots") or []:
            on_page[annot] = number
            if "/T" not in resolve(objects, annot) and "/Parent" in resolve(objects, annot):
                on_page[resolve(objects, annot)["/Parent"]] = number

    def goes_to_page(where, action, number):
        dest = get(action, "/D")
        if not isinstance(dest, list) or dest[:1] != [pages[number - 1]]:
            fault("%s goes to %s, not page %d" % (where, dest, number))

    def hides(where, action, number, wanted):
        if get(action, "/S") != "/Hide":
            fault("%s is no hide action: %s" % (where, action))
            return
        targets = resolve(objects, action).get("/T")
        targets = resolve(objects, targets) if isinstance(resolve(objects, targets), list) else [targets]
        got = ["page %s %s" % (on_page.get(t, "none"), name_of(t)) if is_ref(t) else str(t) for t in targets]
        if got != ["page %d amount" % number] * wanted:
            fault("%s hides %s" % (where, got))

    for number, page in enumerate(pages, 1):
        where = "page %d" % number
        buttons = {name_of(a): a for a in get(page, "/Annots") or []}
        if any(b not in buttons for b in ("hide-name", "hide-list", "hide-other", "go-name", "go-next", "play-other")):
            fault(where + ": a button is missing: %s" % sorted(k for k in buttons if k))
            continue
        hides(where + " hide-name", get(buttons["hide-name"], "/A"), number, 1)
        hides(where + " hide-list", get(buttons["hide-list"], "/A"), number, 2)
        hides(where + " hide-other", get(buttons["hide-other"], "/A"), number, 1)
        if "/Next" in (get(buttons["hide-other"], "/A") or {}):
            fault(where + " hide-other keeps the movie of page 2 in its Next")
        if "/A" in resolve(objects, buttons["play-other"]):
            fault(where + " play-other keeps the rendition of page 2's screen")
        goes_to_page(where + " go-name", get(buttons["go-name"], "/A"), number)
        chain = resolve(objects, get(get(buttons["go-next"], "/A"), "/Next")) or []
        chain = chain if isinstance(chain, list) else [chain]
        if len(chain) != 1:
            fault(where + " go-next Next %s" % chain)
        for action in chain:
            goes_to_page(where + " go-next Next", action, number)
        for key in ("/O", "/C"):
            goes_to_page(where + " AA " + key, get(get(page, "/AA"), key), number)

    # Nothing of page 2 came along, and no action goes by a name the output lacks.
    for key, entry in objects.items():
        stack = [entry.get("value", entry)]
        while stack:
            item = stack.pop()
            if isinstance(item, list):
                stack += item
            elif isinstance(item, dict):
                if item.get("/T") in ("u:secret", "u:screen", "u:clip") or item.get("/V") == "u:not for page 1":
                    fault("%s holds page 2's %s" % (key, item.get("/T")))
                if item.get("/S") == "/GoTo" and not isinstance(resolve(objects, item.get("/D")), list):
                    fault("%s goes by the name %s" % (key, item.get("/D")))
                stack += list(item.values())

    for text in faults:
        print(text)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
