#!/usr/bin/python3
# formjudge: judges, as qpdf --json shows it, what copies of page 1 of
# merge-form-level.pdf carry of their template's form: the form's calculation
# order lists each page's "total" and "double" fields, page by page; each page's
# reset and submit actions list that page's own fields (a name that no page
# holds stays a name) with their flags; the movie actions name the page's own
# movie annotation, and those that cannot (a movie of page 2, a thread) are
# gone; the document scripts are listed once per template under the names
# given; the form has no XFA. Field names may carry the "-N" a merge adds.
# Prints each fault and exits 1 on one.
# FORM-PAGES lists the pages (from 1, comma-separated) that copy the form
# template; the others copy other templates.
# Usage: formjudge.py COPY FORM-PAGES SCRIPT-NAME...
import re
import sys

from resourcejudge import is_ref, load, resolve

faults = []


def fault(text):
    faults.append(text)


def main():
    path, scripts_wanted = sys.argv[1], sys.argv[3:]
    form_pages = [int(n) for n in sys.argv[2].split(",")]
    document, objects = load(path)
    pages = [page["object"] for page in document["pages"]]
    if len(pages) < max(form_pages):
        fault("%d pages, not %d" % (len(pages), max(form_pages)))
        form_pages = []

    def get(value, key):
        value = resolve(objects, value)
        return resolve(objects, value.get(key)) if isinstance(value, dict) else None

    def base_name(ref):
        parts, node, seen = [], ref, set()
        while is_ref(node) and node not in seen:
            seen.add(node)
            t = get(node, "/T")
            if isinstance(t, str):
                parts.insert(0, re.sub(r"-\d+$", "", t[2:] if t.startswith("u:") else t))
            node = resolve(objects, node).get("/Parent")
        return ".".join(parts)

    # The page each field node is on: its own or its kids' widgets.
    on_page, annots_of = {}, []
    for number, page in enumerate(pages, 1):
        annots = get(page, "/Annots") or []
        annots_of.append(annots)
        for annot in annots:
            on_page[annot] = number
            parent = get(annot, "/Parent")
            if parent is not None and "/T" not in resolve(objects, annot):
                on_page[resolve(objects, annot)["/Parent"]] = number

    def named(number, name):
        return next((a for a in annots_of[number - 1] if base_name(a) == name), None)

    def expect_fields(where, number, listed, wanted):
        got = []
        for element in listed or []:
            if is_ref(element):
                got.append("page %s %s" % (on_page.get(element, "none"), base_name(element)))
            else:
                got.append(str(element)[2:] if str(element).startswith("u:") else str(element))
        want = ["page %d %s" % (number, w) if not w.startswith("=") else w[1:] for w in wanted]
        if got != want:
            fault("%s Fields %s, not %s" % (where, got, want))

    form = get(get(document["qpdf"][1]["trailer"]["value"], "/Root"), "/AcroForm") or {}
    if "/XFA" in form:
        fault("the form carries XFA")
    order = resolve(objects, form.get("/CO")) or []
    want = ["page %d %s" % (n, f) for n in form_pages for f in ("total", "double")]
    got = ["page %s %s" % (on_page.get(c, "none"), base_name(c)) for c in order]
    if got != want:
        fault("CO %s, not %s" % (got, want))

    for number in form_pages:
        where = "page %d" % number
        reset, submit, play = (named(number, n) for n in ("reset", "submit", "play"))
        if not (reset and submit and play):
            fault(where + ": a button is missing")
            continue
        action = get(reset, "/A") or {}
        if action.get("/S") != "/ResetForm" or action.get("/Flags") != 1:
            fault(where + " reset: %s" % action)
        expect_fields(where + " reset", number, get(action, "/Fields"), ["a", "total", "choice", "=elsewhere"])
        nexts = [resolve(objects, n) for n in resolve(objects, action.get("/Next", [])) or []]
        if [n.get("/S") for n in nexts] != ["/JavaScript"]:
            fault(where + " reset Next %s" % nexts)
        action = get(submit, "/A") or {}
        if action.get("/S") != "/SubmitForm" or action.get("/Flags") != 0:
            fault(where + " submit: %s" % action)
        expect_fields(where + " submit", number, get(action, "/Fields"), ["choice", "double"])
        additional = get(submit, "/AA") or {}
        if "/E" in additional or (get(additional, "/X") or {}).get("/T") != "u:clip":
            fault(where + " submit AA %s" % additional)
        target = (get(play, "/A") or {}).get("/Annot")
        if get(target, "/T") != "u:clip" or on_page.get(target) != number:
            fault(where + " play names %s" % target)
        if "/D" in (get(play, "/AA") or {}):
            fault(where + " play keeps the movie of page 2")

    # No copy holds an action it cannot carry.
    for key, entry in objects.items():
        value = entry.get("value", entry)
        stack = [value]
        while stack:
            item = stack.pop()
            if isinstance(item, list):
                stack += item
            elif isinstance(item, dict):
                if item.get("/S") == "/Thread" and "/F" not in item:
                    fault("%s holds a thread action" % key)
                if item.get("/S") == "/Movie" and "/Annot" not in item and "/T" not in item:
                    fault("%s holds a movie action that names no movie" % key)
                stack += list(item.values())

    tree = get(get(get(document["qpdf"][1]["trailer"]["value"], "/Root"), "/Names"), "/JavaScript") or {}
    pairs = resolve(objects, tree.get("/Names", [])) or []
    names = [n[2:] if n.startswith("u:") else n for n in pairs[::2]]
    if names != scripts_wanted:
        fault("scripts %s, not %s" % (names, scripts_wanted))
    for value in pairs[1::2]:
        if get(value, "/S") != "/JavaScript":
            fault("script %s is no script" % value)

    for text in faults:
        print(text)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
