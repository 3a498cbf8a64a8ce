#!/usr/bin/python3
# annotjudge: compares the annotations of page 1 of a template with those of
# every page of a copy, as qpdf --json shows them, references followed.
# References that leave the copied page are judged by the page copy's rule:
# a link that goes by name leads where the name does, and one that names no
# page of the copy (another page, an undefined name) has no Dest or go-to A; an annotation of the
# page (Popup, Parent, IRT, an action's target) names
# the copy made for the same page; a page names the copied page when it was
# page 1, else it is null; P names the copied page; a Popup, Parent or IRT
# whose target was not copied is gone. Prints each difference, exits 1 on one.
# Usage: annotjudge.py TEMPLATE COPY
import sys

from resourcejudge import Judge, is_ref, load, named_destination, resolve

LINKS = ("/Popup", "/Parent", "/IRT")


def is_page(objects, value):
    node = resolve(objects, value)
    return isinstance(node, dict) and node.get("/Type") in ("/Page", "/Pages")


class AnnotJudge(Judge):
    def __init__(self, template, copy, template_page, copy_page):
        super().__init__(template, copy)
        self.template_page, self.copy_page = template_page, copy_page
        left = resolve(template, template_page).get("/Annots", [])
        right = resolve(copy, copy_page).get("/Annots", [])
        left, right = resolve(template, left) or [], resolve(copy, right) or []
        self.annots = list(zip(left, right))
        self.annot_map = {a: b for a, b in self.annots if is_ref(a)}
        if len(left) != len(right):
            self.differences.append("Annots: %d annotations != %d" % (len(left), len(right)))

    def compare(self, a, b, path, depth=0):
        if is_ref(a) and is_page(self.left, a):
            expected = self.copy_page if a == self.template_page else None
            if b != expected:
                self.differences.append("%s: page %s became %r, not %r" % (path, a, b, expected))
            return
        if is_ref(a) and a in self.annot_map and depth > 0:
            # Named from inside an entry (an action's target): the copy made for this page.
            if b != self.annot_map[a]:
                self.differences.append("%s: annotation %s became %r, not %r" % (path, a, b, self.annot_map[a]))
            return
        left, right = resolve(self.left, a), resolve(self.right, b)
        if depth > 1 and isinstance(left, dict) and isinstance(right, dict) and "stream" not in left:
            if is_ref(a) and is_ref(b):
                if (a, b) in self.seen:
                    return
                self.seen.add((a, b))
            a, b = left, right
        super().compare(a, b, path, depth)

    def resolve_named(self, annot):
        # A link that goes by name is copied with the destination the name stands for.
        def explicit(dest):
            if isinstance(dest, str) and not is_ref(dest):
                return named_destination(self.left, dest)
            return dest
        def goes_to_copy(dest):
            dest = resolve(self.left, dest)
            return isinstance(dest, list) and len(dest) > 0 and dest[0] == self.template_page

        # A destination that names no page of the copy is left out: the link goes nowhere.
        if "/Dest" in annot:
            annot["/Dest"] = explicit(annot["/Dest"])
            if not goes_to_copy(annot["/Dest"]):
                annot.pop("/Dest")
        action = resolve(self.left, annot.get("/A"))
        if isinstance(action, dict) and action.get("/S") == "/GoTo" and "/D" in action:
            annot["/A"] = dict(action, **{"/D": explicit(action["/D"])})
            if not goes_to_copy(annot["/A"]["/D"]) and "/Next" not in action:
                annot.pop("/A")

    def judge(self):
        for index, (a, b) in enumerate(self.annots):
            path = "Annots[%d]" % index
            left, right = dict(resolve(self.left, a)), dict(resolve(self.right, b))
            if right.pop("/P", self.copy_page) != self.copy_page:
                self.differences.append(path + "/P: does not name the copied page")
            left.pop("/P", None)
            self.resolve_named(left)
            for key in LINKS:
                if is_ref(left.get(key)) and left[key] not in self.annot_map:
                    left.pop(key)
                    if key in right:
                        self.differences.append("%s%s: names an annotation that was not copied" % (path, key))
            self.compare(left, right, path, 1)


def main():
    template_doc, template = load(sys.argv[1])
    copy_doc, copy = load(sys.argv[2])
    template_page = template_doc["pages"][0]["object"]
    differences = []
    for page in copy_doc["pages"]:
        judge = AnnotJudge(template, copy, template_page, page["object"])
        judge.judge()
        differences += ["page%d/%s" % (page["pageposfrom1"], line) for line in judge.differences]
    for line in differences:
        print(line)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
