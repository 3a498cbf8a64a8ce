#!/usr/bin/python3
# copytemplate: the copy judge's first equality, copy 1 equals its template page.
#
# TemplateWalk walks output page 1 beside template page 1 as copyjudge's Walk does, and lets pass
# only the differences copyrules.ALLOWED declares; template_faults adds what the output's form
# and catalog must carry for the page. Used by copyjudge.py.
import base64
import hashlib
import re

import copyrules
from copyjudge import (TREE_DEPTH, Side, Walk, describe, font_names, is_field_like, is_ref, normalize_da,
                       normalize_name, show, stream_text, text_of)


class TemplateWalk(Walk):
    """Walks copy 1 (A) beside its template page (B): what differs must be one of copyrules'
    allowed differences, each noted in self.allowed by its row."""

    dr_as_fonts = True

    def __init__(self, a, b, row):
        super().__init__(a, b)
        self.row = row
        self.allowed = set()
        self.held = {}  # full name -> field, of the fields the template page holds
        for field in b.pdf.json.get("acroform", {}).get("fields", []):
            if field.get("pageposfrom1") == b.page and field.get("fullname"):
                self.held.setdefault(field["fullname"], field["object"])
        self.page_annots = {ref for ref in b.pdf.get(b.pdf.get(b.root).get("/Annots")) or [] if is_ref(ref)}
        self.kid_parents = {}  # widget -> the field whose Kids list it, of widgets naming no Parent
        form = b.pdf.form if isinstance(b.pdf.form, dict) else {}
        for field, _ in b.pdf.tree_items_of(form.get("/Fields"), "/Kids"):
            node = b.pdf.get(field)
            kids = b.pdf.get(node.get("/Kids")) if isinstance(node, dict) else None
            for kid in kids if isinstance(kids, list) else []:
                if is_ref(kid) and isinstance(b.pdf.get(kid), dict) and "/Parent" not in b.pdf.get(kid):
                    self.kid_parents[kid] = field

    def allow(self, key):
        """Notes that a difference passed by the row KEY of copyrules.ALLOWED."""
        if key not in copyrules.ROWS:
            raise RuntimeError("the judge allows a difference by %s, which its table lacks" % key)
        self.allowed.add(key)

    def names_no_page(self, path, x, y, tx, ty):
        if tx is None and not is_ref(x) and ty and ty.startswith("page ") and ty != "page +0":
            self.allow("other-page")
            return
        super().names_no_page(path, x, y, tx, ty)

    def removed(self, value):
        """The row that lets a copy leave out VALUE of the template, or None."""
        pdf = self.b.pdf
        value = pdf.get(value)
        if isinstance(value, list) and value:  # a Next chain: gone when each of its actions is
            rows = [self.removed(item) for item in value]
            return rows[0] if all(rows) else None
        if not isinstance(value, dict):
            return "annots-not-dict"
        kind = value.get("/S")
        if kind == "/GoTo":
            row = self.no_page_of_copy(value.get("/D"))
            if row:
                return row
        if kind == "/Thread" and "/F" not in value:
            return "thread"
        if kind == "/Movie" and not self.plays_here(value):
            return "movie-elsewhere"
        if kind == "/Rendition" and is_ref(value.get("/AN")) and value["/AN"] not in self.page_annots:
            return "rendition-elsewhere"
        if kind == "/Hide" and not self.hidden(value.get("/T")) \
                and not self.hidden(fields_by_name(self.b, value.get("/T"))):
            return "hide-elsewhere"
        if pdf.inherited(value, "/FT") == "/Sig" and pdf.inherited(value, "/V") is not None:
            return "signed"
        return None

    def no_page_of_copy(self, dest):
        """The row that leaves out a destination naming no page of the copy (a name the template
        does not define, another page of the template), or None."""
        pdf = self.b.pdf
        if isinstance(dest, str) and not is_ref(dest):
            dest = pdf.named_destination(dest)
            if dest is None:
                return "goto-undefined"
        dest = pdf.get(dest)
        if isinstance(dest, dict):
            dest = pdf.get(dest.get("/D"))
        if isinstance(dest, list) and dest and is_ref(dest[0]) and dest[0] != self.b.root:
            return "other-page"
        return None

    def cut(self, value):
        """Whether the copy leaves out the action VALUE (noting the rows that let it)."""
        action = self.b.pdf.get(value)
        row = self.removed(value) if isinstance(action, dict) else None
        if not row or row == "annots-not-dict":
            return False
        self.allow(row)
        self.allow("chain-cut")
        return True

    def next_links(self, action):
        """The actions the Next of the action dictionary ACTION runs, in their order."""
        follow = action.get("/Next")
        listed = self.b.pdf.get(follow)
        return list(listed) if isinstance(listed, list) else ([] if follow is None else [follow])

    def in_place_of(self, value):
        """What the copy holds in the place of the action VALUE (an entry's action, a Next or an
        element of a Next array): VALUE itself; where the copy leaves it out, the first action its
        Next chain keeps, whose Next runs its own actions and then those that followed it there,
        each in the place of its own (a Next of one action, of more, or none); None when the chain
        keeps none."""
        if not self.cut(value):
            return value
        pending = self.next_links(self.b.pdf.get(value))
        while pending:
            link = pending.pop(0)
            action = self.b.pdf.get(link)
            if not isinstance(action, dict):
                continue
            if self.cut(link):
                pending[0:0] = self.next_links(action)
                continue
            rest = [kept for kept in map(self.in_place_of, self.next_links(action) + pending) if kept is not None]
            head = {key: item for key, item in action.items() if key != "/Next"}
            if rest:
                head["/Next"] = rest[0] if len(rest) == 1 else rest
            return head
        return None

    def plays_here(self, action):
        """Whether the movie action's annotation, by reference or title, is on the template page."""
        target = action.get("/Annotation", action.get("/Annot"))
        if is_ref(target):
            return target in self.page_annots
        title = text_of(self.b.pdf.get(action.get("/T")))
        return title is None or any(text_of(self.b.pdf.get((self.b.pdf.get(ref) or {}).get("/T"))) == title
                                    for ref in self.page_annots if is_ref(ref))

    def hidden(self, targets):
        """What of a hide action's T the page holds: annotations of the page and names of its fields."""
        kept = []
        for target in targets if isinstance(targets, list) else [targets]:
            if is_ref(target) and target not in self.page_annots:
                continue
            # Where qpdf could not list the template's fields, a name is taken as the page's.
            if isinstance(target, str) and target[:2] in ("u:", "b:") and text_of(target) not in self.held \
                    and self.b.pdf.json.get("acroform"):
                continue
            kept.append(target)
        return kept

    def aligned(self, path, x, y):
        if path.endswith("/Next"):
            return x, [kept for kept in map(self.in_place_of, y) if kept is not None]
        if path.endswith("/Annots"):
            kept = []
            for item in y:
                row = self.removed(item) if (not isinstance(self.b.pdf.get(item), dict)
                                             or self.removed(item) == "signed") else None
                if row:
                    self.allow(row)
                else:
                    kept.append(item)
            return x, kept
        return x, y

    def only_in_b(self, path, key, value):
        row = self.removed(value) if key in ("/A", "/Next") or path.endswith("/AA") else None
        if row is None and key == "/Dest":
            row = self.no_page_of_copy(value)
        row = None if row == "annots-not-dict" else row
        if row is None and key == "/StructParents":
            row = "structure"
        if row is None and key == "/B" and path == "":
            row = "beads"
        if row is None and key in ("/V", "/DV", "/DA") and is_ref(value) and is_annotation(self.b.pdf.get(value)):
            row = "field-not-value"
        if row:
            self.allow(row)
            return
        super().only_in_b(path, key, value)

    def only_in_a(self, path, key, value, y):
        if key == "/Parent" and y.get("/Subtype") == "/Widget":
            self.allow("kids-parent")
            return
        if key == "/Resources" and not font_names(self.a.pdf, value) and not self.a.pdf.get(value):
            self.allow("no-resources")
            return
        super().only_in_a(path, key, value, y)

    def compare_dicts(self, path, x, y, todo, stream=False):
        a, b = self.a, self.b
        at, self.at = getattr(self, "at", (None, None)), (None, None)
        if "/S" not in y and (is_field_like(x) or is_field_like(y) or at[1] in self.kid_parents):
            if "/Parent" not in y and at[1] in self.kid_parents:
                self.allow("kids-parent")
                y = dict(y, **{"/Parent": self.kid_parents[at[1]]})
            own = set(y) | {"/Ff"}
            x, y = field_view(a, x, at[0]), field_view(b, y, at[1])
            if y.get("/Subtype") != "/Widget" and on_parent_loop(b.pdf, at[1]):
                # Its copy hangs below the widget's copy, in a tree without the loop: its
                # own entries are compared, not its name nor what it inherits.
                self.allow("parent-loop")
                x = {key: value for key, value in x.items() if key in own}
                y = {key: value for key, value in y.items() if key in own}
            self.da_name = re.match(r"/(\S+)", y.get("/DA") or "")
        else:
            x, y = dict(x), dict(y)
        self.annotation_links(x, y)
        for side, d in ((a, x), (b, y)):
            if self.page_token(side, d.get("/P")) == "page +0":
                del d["/P"]  # the annotation's own page, said or not
            if d.get("/Type") == "/Page":
                d["/Contents"] = content_of(side.pdf, d.get("/Contents"), side is a)
            if d.get("/Type") == "/Page" and side is b:
                for key in ("/Resources", "/MediaBox", "/CropBox", "/Rotate"):
                    if key not in d and b.pdf.inherited(d, key) is not None:
                        d[key] = b.pdf.inherited(d, key)
            for action, key in (("/Hide", "/T"), ("/ResetForm", "/Fields"), ("/SubmitForm", "/Fields")):
                if d.get("/S") == action and key in d:
                    d[key] = fields_by_name(side, d[key])
        for key in list(y):
            if (key in ("/A", "/Next") or (path.endswith("/AA") and key != "/Type")) \
                    and not isinstance(self.b.pdf.get(y[key]), list):
                successor = self.in_place_of(y[key])
                if successor is None:
                    del y[key]
                else:
                    y[key] = successor
        super().compare_dicts(path, x, y, todo, stream)

    def annotation_links(self, x, y):
        """An annotation's P names its own page whatever page the template's names; its IRT,
        Popup and (of a popup) Parent that name an annotation of another page are gone."""
        a, b = self.a, self.b
        if "/P" in y and self.page_token(a, x.get("/P")) == "page +0" and self.page_token(b, y["/P"]) != "page +0":
            self.allow("annot-page")
            del y["/P"]
        for key in ("/IRT", "/Popup", "/Parent"):
            if key == "/Parent" and y.get("/Subtype") != "/Popup":
                continue
            if key in y and key not in x and is_ref(y[key]) and y[key] not in self.page_annots:
                self.allow("annot-elsewhere")
                del y[key]

    def font_faults(self, path, x, y, name=None):
        """A template's Helv and ZaDb give way to the output's own of the same typeface; a font
        that the template's DA names but its DR lacks the output may add."""
        if isinstance(y, str) and y.startswith("(missing"):
            return []
        if name is None and getattr(self, "da_name", None):
            name = "/" + self.da_name.group(1)
        fx, fy = self.a.pdf.get(x), self.b.pdf.get(y)
        if name in ("/Helv", "/ZaDb") and isinstance(fx, dict) and isinstance(fy, dict) \
                and fx.get("/BaseFont") == fy.get("/BaseFont"):
            self.allow("form-dr")
            return []
        return super().font_faults(path, x, y, name)

    def normalize(self, path, x, y):
        font = y.get("(font of its DA)")
        if isinstance(font, str) and font.startswith("(missing /"):
            # A font no DR of the template holds: the one its widget's appearance, else its
            # page, draws with under that name, which the output's form holds for the field.
            found = self.b.pdf.resource_font(y, self.b.root, font[len("(missing "):-1])
            if found is not None:
                self.allow("da-font-found")
                y["(font of its DA)"] = found
        if "(full name)" in y:
            self.filling = y["(full name)"]
            if self.filling not in self.row:
                # A field the row leaves as it is keeps its value and look.
                for key in ("/V", "/AS"):
                    if key in x or key in y:
                        self.compare_values(path + "/" + key[1:], x.get(key), y.get(key))
            elif "/I" in y and "/I" not in x:  # the chosen items of the value given
                self.allow("value")
                del y["/I"]
            rich = rich_text(self.b.pdf, y.get("/RV"))
            if self.filling in self.row and rich is not None and rich_text(self.a.pdf, x.get("/RV")) == rich:
                # A viewer that draws rich text draws RV, not V.
                self.fault(path + "/RV", "the template's rich text %s stands beside the row's value %s"
                           % (show(rich), show(self.row[self.filling])))
            if self.filling in self.row and "/RV" in y and "/RV" not in x:
                self.allow("rich-text")
                del y["/RV"]
            if "/AP" in y and "/AP" not in x and y.get("/FT") in ("/Tx", "/Ch", "/Sig"):
                self.allow("field-look")
                del y["/AP"]
            if "/DA" not in y and x.get("/DA") == normalize_da(" ".join(text_of(self.a.pdf.get(
                    (self.a.pdf.form or {}).get("/DA")) or "").split())):
                self.allow("form-da")
                del x["/DA"]
                x.pop("(font of its DA)", None), y.pop("(font of its DA)", None)
        if y.get("/S") == "/Hide" and isinstance(y.get("/T"), list):
            kept = self.hidden(y["/T"])
            if len(kept) != len(y["/T"]):
                self.allow("hide-elsewhere")
                y["/T"] = kept

    def compare_values(self, path, x, y):
        if x != y and not (self.pairs.get(x) == y if is_ref(x) else False):
            self.fault(path, "%s, where %s has %s" % (show(x), self.b.label, show(y)))


INHERITED = ("/FT", "/Ff", "/V", "/DV", "/DA", "/Q", "/Opt", "/MaxLen", "/DR")


def field_view(side, d, ref=None):
    """A widget or field as a viewer sees it, whatever the tree that holds it: its own keys and
    its field's (a widget without T belongs to its parent field), the inherited values (DA and Q
    from the form when no field gives them) and its full name; a merge may write the same field
    as one object or as a field and its widget."""
    pdf = side.pdf
    view = {key: value for key, value in d.items() if key not in ("/Parent", "/Kids", "/T")}
    parent = pdf.get(d.get("/Parent"))
    if "/T" not in d and isinstance(parent, dict):
        for key, value in parent.items():
            if key not in ("/Parent", "/Kids", "/T") and key not in view:
                view[key] = value
        if "/AA" in d and "/AA" in parent:
            view["/AA"] = dict(pdf.get(parent["/AA"]) or {}, **(pdf.get(d["/AA"]) or {}))
    form = pdf.form if isinstance(pdf.form, dict) else {}
    for key in INHERITED:
        value = pdf.inherited(d, key)
        if value is None and key in ("/DA", "/Q"):
            value = form.get(key, 0 if key == "/Q" else None)
        if key not in view and value is not None:
            view[key] = value
    view["/Ff"] = view.get("/Ff", 0)
    if isinstance(pdf.get(view.get("/DA")), str):
        view["/DA"] = " ".join(text_of(pdf.get(view["/DA"])).split())
    else:
        view.pop("/DA", None)  # a DA that is no string gives no font
    view["(full name)"] = normalize_name(full_name(pdf, d, ref), side)
    return view


def rich_text(pdf, value):
    """A rich text value RV (a string or a stream) as text; None when there is none."""
    entry = pdf.entry(value) if is_ref(value) else None
    if entry and "stream" in entry:
        return stream_text(entry["stream"])
    value = pdf.get(value)
    return text_of(value) if isinstance(value, str) else None


def content_of(pdf, contents, output):
    """A page's content as one text: its streams' data joined; of an output page, without the
    q and Q around the template's content that a merge writes to keep its state apart."""
    refs = pdf.get(contents)
    refs = refs if isinstance(refs, list) else [contents]
    data = b"\n".join(base64.b64decode((pdf.entry(ref) or {}).get("stream", {}).get("data") or "")
                      for ref in refs if is_ref(ref))
    if output and re.fullmatch(rb"\s*q\s(.*\s)?Q\s*", data, re.S):
        data = re.sub(rb"(^|\s)Q$", b"", re.sub(rb"^q\s", b"", data.strip()))
    return "(content) " + hashlib.sha1(data.strip()).hexdigest()


def fields_by_name(side, targets):
    """The fields an action names, each by its full name as the template writes it (a field
    named by reference included); an annotation that is no field stays a reference."""
    out = []
    for target in targets if isinstance(targets, list) else [targets]:
        value = side.pdf.get(target) if is_ref(target) else None
        if is_field_like(value) and ("/T" in value or "/Parent" in value):
            target = "u:" + normalize_name(full_name(side.pdf, value), side)
        elif isinstance(target, str) and target[:2] in ("u:", "b:"):
            target = "u:" + normalize_name(text_of(target), side)
        out.append(target)
    return out if isinstance(targets, list) else out[0]


def is_annotation(value):
    return isinstance(value, dict) and ("/Subtype" in value or is_field_like(value))


def on_parent_loop(pdf, ref):
    """Whether the Parent entries from the object REF lead back to it."""
    node, seen = pdf.get(ref), set()
    while isinstance(node, dict) and is_ref(node.get("/Parent")) and len(seen) < TREE_DEPTH:
        parent = node["/Parent"]
        if parent == ref:
            return True
        if parent in seen:
            return False
        seen.add(parent)
        node = pdf.get(parent)
    return False


def full_name(pdf, node, ref=None, limit=TREE_DEPTH):
    """The full name of a field (its partial names joined by "."), from a field or widget dictionary
    (REF: its reference, where a loop of parents would come back to it)."""
    parts, seen = [], {ref}
    while isinstance(node, dict) and limit > 0:
        if isinstance(pdf.get(node.get("/T")), str):
            parts.append(text_of(pdf.get(node["/T"])))
        parent = node.get("/Parent")
        if not is_ref(parent) or parent in seen:
            break
        seen.add(parent)
        node = pdf.get(parent)
        limit -= 1
    return ".".join(reversed(parts))


# The entries whose place in the field tree a copy keeps: each stands on the node (or the widget)
# of the copy that stands for the node of the template holding it, and nowhere else.
NODE_KEYS = ("/FT", "/Ff", "/TU", "/TM", "/V", "/DV", "/DA", "/Q", "/Opt", "/I", "/TI", "/MaxLen", "/DS",
             "/RV", "/Rect", "/MK")
WIDGET_KEYS = ("/Rect", "/MK")
# Of these, what the row gives a field it fills.
ROW_KEYS = ("/V", "/I", "/RV")


def field_chain(pdf, ref, parents=None):
    """The widget REF and the field nodes above it, each once: [dict]. PARENTS: {widget: field}
    of widgets that name no Parent but a field's Kids list."""
    chain, seen = [], set()
    while is_ref(ref) and ref not in seen and len(chain) < TREE_DEPTH and isinstance(pdf.get(ref), dict):
        seen.add(ref)
        chain.append(pdf.get(ref))
        ref = chain[-1].get("/Parent", (parents or {}).get(ref))
    return chain


def entry_places(pdf, chain, keys, merged):
    """{key: {place}} of the entries KEYS of CHAIN (a widget and the nodes above it): a place is
    (the count of names from the top down to the node, "widget" or "node"). MERGED: the widget
    is also the node of its name (a field of one widget written as one object)."""
    places = {}
    for i, node in enumerate(chain):
        depth = sum(1 for above in chain[i:] if "/T" in above)
        role = "widget" if i == 0 or (merged and depth == merged) else "node"
        for key in keys:
            # A widget's own place and border: of the widget alone, also where a field node
            # above it is a widget too. A value that names an annotation is none (the README's
            # field-not-value).
            if key in node and (i == 0 or key not in WIDGET_KEYS) \
                    and not (is_ref(node[key]) and is_annotation(pdf.get(node[key]))):
                places.setdefault(key, set()).add((depth, role))
    return places


def show_places(places, names):
    return ", ".join(sorted("the widget" if role == "widget" else "the node %s" % names.get(depth, depth)
                            for depth, role in places)) or "nowhere"


def tree_faults(walk):
    """Each entry of NODE_KEYS stands on the node of copy 1's field tree that stands for the
    template's node holding it: a widget gains no entry of its field (Opt, I, TU), a node loses
    none (a radio group's TU), a kid keeps its own DA beside its field's. A field written as one
    object with its one widget stands for both; what a copy changes by the README (the row's
    values, the output form's DA for a field no DA reaches) is let pass."""
    a, b = walk.a.pdf, walk.b.pdf
    faults = []
    for x, y in sorted(walk.pairs.items()):
        widget = b.get(y)
        if not (isinstance(widget, dict) and widget.get("/Subtype") == "/Widget" and b.inherited(widget, "/FT")):
            continue
        if on_parent_loop(b, y) or on_parent_loop(a, x):
            continue
        ours, theirs = field_chain(a, x), field_chain(b, y, walk.kid_parents)
        name = ".".join(text_of(b.get(node["/T"])) for node in reversed(theirs) if "/T" in node)
        keys = [key for key in NODE_KEYS if not (key in ROW_KEYS and name in walk.row)]
        # Where no node gives DA or Q, the copy's widget takes its form's (the README's form-da).
        keys = [key for key in keys if key not in ("/DA", "/Q") or any(key in node for node in theirs)]
        # The node of the widget's name: the widget itself, or a node above it. Where one side
        # writes the widget and the node of its name as one object, so does the other.
        depth = sum(1 for node in theirs if "/T" in node)
        merged = depth if ("/T" in ours[0]) != ("/T" in theirs[0]) else 0
        places_ours = entry_places(a, ours, keys, merged)
        places_theirs = entry_places(b, theirs, keys, merged)
        names = {}
        for i, node in enumerate(theirs):
            if "/T" in node:
                names[sum(1 for above in theirs[i:] if "/T" in above)] = full_name(b, node)
        for key in keys:
            here, there = places_ours.get(key, set()), places_theirs.get(key, set())
            if here != there:
                text = "%s (%s): %s stands on %s, where the template's stands on %s" % (
                    describe(a, x), name, key, show_places(here, names), show_places(there, names))
                if text not in faults:
                    faults.append(text)
    return faults


def template_faults(pdf, template, row):
    """Copy 1 equals its template page, apart from copyrules.ALLOWED; and the form and the
    catalog carry what the template's page needs of them."""
    walk = TemplateWalk(Side(pdf, 1, "copy 1"), Side(template, 1, "the template", renamed=False), row)
    faults = ["copy 1 differs from the template at %s" % text for text in walk.run()]
    faults += ["copy 1's field tree differs from the template's at %s" % text for text in tree_faults(walk)]
    # A widget that the template's form reaches, the output's form reaches too (a viewer
    # fills and renames no other).
    listed = {pdf_: {field["annotation"]["object"] for field in pdf_.json.get("acroform", {}).get("fields", [])}
              for pdf_ in (pdf, template)}
    for ref in pdf.get(pdf.get(pdf.pages[0]).get("/Annots")) or []:
        theirs = walk.pairs.get(ref)
        widget = pdf.get(ref)
        if is_ref(ref) and theirs in listed[template] and ref not in listed[pdf] and isinstance(widget, dict) \
                and widget.get("/Subtype") == "/Widget":
            faults.append("copy 1's widget %s (%s) is no widget of the output's form, where the template's form "
                          "holds it" % (describe(pdf, ref), full_name(pdf, widget)))
    catalog = pdf.catalog if isinstance(pdf.catalog, dict) else {}
    for key, rule in sorted(copyrules.CATALOG_LEFT_OUT.items()):
        if key in catalog and key in (template.catalog or {}):
            faults.append("the output's catalog holds %s, which a copy leaves out (%s)" % (key, rule))
    names = pdf.get(catalog.get("/Names"))
    if isinstance(names, dict) and "/EmbeddedFiles" in names:
        faults.append("the output's Names hold EmbeddedFiles, which a copy leaves out")
    have = [(name, code or "") for name, code in pdf.scripts()]
    for name, code in template.scripts():
        code = code or ""
        if (name, code) not in have:
            faults.append("the document script %s of the template is missing or changed" % show(name))
    form, theirs = pdf.form if isinstance(pdf.form, dict) else {}, template.form
    if isinstance(theirs, dict) and not isinstance(pdf.form, dict) and not pdf.json.get("acroform", {}).get("fields") \
            and all(walk.removed(ref) == "signed" for ref in walk.held.values()):
        # Every field of the page is signed and left out: the output has no form at all.
        walk.allow("signed")
        theirs = None
    if isinstance(theirs, dict):
        if "/XFA" in form:
            faults.append("the output form holds XFA, which a copy leaves out")
        faults += ["the output form differs from the template's at %s" % text for text in
                   walk.dr_faults("/AcroForm", form, theirs)]
        held = {name for name in walk.held}
        order = [full_name(template, template.get(ref)) for ref in (template.get(theirs.get("/CO")) or [])]
        order = [name for name in order if name in held]
        listed = [normalize_name(full_name(pdf, pdf.get(ref)), walk.a) for ref in (pdf.get(form.get("/CO")) or [])]
        if [name for name in listed if name in held] != order:
            faults.append("the output form's CO lists %s, where the template's CO lists %s for the page"
                          % (show([name for name in listed if name in held]), show(order)))
    return faults
