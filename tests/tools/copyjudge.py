#!/usr/bin/python3
# copyjudge: holds the three equalities every merged copy keeps, on one template.
#
# Copy 1 equals its template: what output page 1 reaches is walked beside what page 1 of TEMPLATE
# reaches, fields as a viewer sees them (a widget with its field's keys and its inherited values,
# by full name), streams by their decoded data, names of destinations and fields resolved; what
# differs must be one of the differences the README declares (copyrules.ALLOWED). The output's
# form must hold the fonts of the template's DR, its catalog the template's document scripts and
# none of what a copy leaves out. The prepared merge also equals the merge as objects, page by
# page, object by object.
#
# Copy N equals copy 1: page 1 of TEMPLATE is merged ROWS times (a different row of values each
# time) and what page N reaches is compared with what page 1 reaches, object by object through a
# walk from the page dictionary along references, after renumbering. Objects the pages share are
# equal; objects of their own may differ only in the row's values (V), the look's state (AS) and
# the "-N" a merge adds to partial names. Each copy must also show its own row: V as given, and
# every check box and radio widget in the state that value names.
#
# B after A equals B alone: an output holding page 1 of PARTNER then page 1 of TEMPLATE, and an
# output holding TEMPLATE alone (the same values): TEMPLATE's page must be the same in both
# (the same walk), have the same document scripts beside it, and render the same in poppler and
# MuPDF.
#
# The walk also follows what a viewer looks up by name: the font a field's DA names (in the
# widget's DR, else the form's), and a named destination (catalog Dests, or the Names tree); a
# reference to a page stands for its place relative to the walked page. Merges are made by
# FORMMERGE (tests/tools/formmerge.c); every PDF is read by qpdf --json (with VESK_JUDGE_CACHE set,
# qpdf's reading of TEMPLATE and PARTNER is kept in that directory for the rows that follow).
# Prints "ok TEMPLATE" or each fault with its object path, and exits 1 on a fault; a fault that
# copyrules.KNOWN lists is printed as known and passes. With --damage KIND the merge is damaged on
# purpose (copyrules.DAMAGES) before it is judged, and the judge exits 0 only when it reports the
# fault the damage makes.
# Usage: copyjudge.py [--damage links|font|next|value|field|script] FORMMERGE WORKDIR TEMPLATE [PARTNER]
import base64
import codecs
import glob
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

import copyrules

ROWS = 3
SHOWN_FAULTS = 8
TREE_DEPTH = 64


def is_ref(value):
    return isinstance(value, str) and value.endswith(" R") and value[:1].isdigit()


def text_of(value):
    """A PDF string as qpdf --json=2 writes it ("u:..." or "b:hex"), as text."""
    if isinstance(value, str) and value.startswith("u:"):
        return value[2:]
    if isinstance(value, str) and value.startswith("b:"):
        raw = bytes.fromhex(value[2:])
        if raw[:2] == b"\xfe\xff":
            return raw[2:].decode("utf-16-be", "replace")
        return raw.decode("latin-1")
    return value


class Pdf:
    def __init__(self, path, output=True):
        self.path = path
        cache = None if output else cached_json(path)
        if cache and os.path.exists(cache):
            with open(cache) as file:
                self.json = json.load(file)
        else:
            self.read_all(output)
            if cache:
                # Written whole under a name of its own, then renamed: a row running beside
                # this one reads the old file or the new one, never a part.
                part = "%s.%d" % (cache, os.getpid())
                with open(part, "w") as file:
                    json.dump(self.json, file)
                os.replace(part, cache)
        self.objects = self.json["qpdf"][1]
        self.pages = [page["object"] for page in self.json["pages"]]
        self.page_index = {ref: i for i, ref in enumerate(self.pages)}
        self.catalog = self.get(self.objects["trailer"]["value"].get("/Root"))
        self.form = self.get(self.catalog.get("/AcroForm")) if isinstance(self.catalog, dict) else None

    def read_all(self, output):
        try:
            self.json = self.read(["--json-key=qpdf", "--json-key=pages", "--json-key=acroform"])
        except RuntimeError:
            self.json = self.read(["--json-key=qpdf", "--json-key=pages"])
        self.objects = self.json["qpdf"][1]
        catalog = self.get(self.objects["trailer"]["value"].get("/Root"))
        # qpdf cannot list the fields of some damaged templates (which then give no row of
        # values) nor widgets without a form; an output's form it must list.
        try:
            if "acroform" not in self.json:
                self.json["acroform"] = self.read(["--json-key=acroform"])["acroform"]
        except RuntimeError:
            if output and isinstance(catalog, dict) and "/AcroForm" in catalog:
                raise
            self.json["acroform"] = {}

    def read(self, keys):
        run = subprocess.run(["qpdf", "--json=2", "--json-stream-data=inline", "--decode-level=generalized"] + keys
                             + [self.path], capture_output=True, text=True)
        if run.returncode not in (0, 3):
            raise RuntimeError("qpdf cannot read %s: %s" % (self.path, run.stderr.strip()))
        try:
            return json.loads(run.stdout)
        except json.JSONDecodeError:
            # qpdf writes a number as the file does, also "20." or ".5", which JSON does not allow.
            text = re.sub(r"(?<=[\s\[:,])(-?\d+)\.(?=\s*[,\]}])", r"\1.0", run.stdout)
            return json.loads(re.sub(r"(?<=[\s\[:,])(-?)\.(\d)", r"\g<1>0.\2", text))

    def field_names(self):
        if not hasattr(self, "names"):
            self.names = {field["fullname"] for field in self.json.get("acroform", {}).get("fields", [])}
        return self.names

    def on_a_page(self, ref):
        if not hasattr(self, "annots"):
            self.annots = set()
            for page in self.pages:
                annots = self.get(self.get(page).get("/Annots"))
                self.annots |= set(annots) if isinstance(annots, list) else set()
        return ref in self.annots

    def entry(self, ref):
        return self.objects.get("obj:" + ref)

    def get(self, value):
        """The value itself; for a reference, the dictionary or other value it names (a stream's
        dictionary for a stream), None for a missing object."""
        if is_ref(value):
            entry = self.entry(value)
            if entry is None:
                return None
            if "stream" in entry:
                return entry["stream"]["dict"]
            return entry.get("value")
        return value

    def lookup_tree(self, root, key):
        """The value KEY has in the name tree at ROOT, or None."""
        return next((value for name, value in self.tree_items(root) if name == key), None)

    def tree_items_of(self, roots, key):
        """(reference, depth) of every object reached from the list ROOTS through the lists under
        KEY, each once."""
        found, todo, seen = [], [(ref, 0) for ref in reversed(self.get(roots) or [])], set()
        while todo:
            ref, depth = todo.pop()
            if not is_ref(ref) or ref in seen or depth > TREE_DEPTH:
                continue
            seen.add(ref)
            found.append((ref, depth))
            kids = self.get((self.get(ref) if isinstance(self.get(ref), dict) else {}).get(key))
            todo.extend((kid, depth + 1) for kid in reversed(kids if isinstance(kids, list) else []))
        return found

    def tree_items(self, root):
        items, todo, seen = [], [(root, 0)], set()
        while todo:
            node, depth = todo.pop()
            if depth > TREE_DEPTH or (is_ref(node) and node in seen):
                continue
            if is_ref(node):
                seen.add(node)
            node = self.get(node)
            if not isinstance(node, dict):
                continue
            names = self.get(node.get("/Names"))
            if isinstance(names, list):
                items.extend((text_of(self.get(names[i])), names[i + 1]) for i in range(0, len(names) - 1, 2))
            kids = self.get(node.get("/Kids"))
            if isinstance(kids, list):
                todo.extend((kid, depth + 1) for kid in reversed(kids))
        return items

    def named_destination(self, name):
        """What a name stands for in the catalog's Dests; a string, in the Names tree's Dests, else
        in the catalog's Dests (as viewers read it)."""
        dests = self.get(self.catalog.get("/Dests"))
        if isinstance(name, str) and name.startswith("/"):
            return dests.get(name) if isinstance(dests, dict) else None
        names = self.get(self.catalog.get("/Names"))
        found = None
        if isinstance(names, dict) and "/Dests" in names:
            found = self.lookup_tree(names["/Dests"], text_of(name))
        if found is None and isinstance(dests, dict):
            found = dests.get("/" + text_of(name))
        return found

    def scripts(self):
        """The document scripts: (name, code) in the order of the catalog's name tree."""
        names = self.get(self.catalog.get("/Names"))
        if not isinstance(names, dict) or "/JavaScript" not in names:
            return []
        found = []
        for name, action in self.tree_items(names["/JavaScript"]):
            action = self.get(action)
            code = action.get("/JS") if isinstance(action, dict) else None
            if is_ref(code) and "stream" in (self.entry(code) or {}):
                code = base64.b64decode(self.entry(code)["stream"].get("data") or "").decode("latin-1")
            found.append((name, text_of(self.get(code))))
        return found

    def inherited(self, node, key, limit=TREE_DEPTH):
        seen = set()
        while isinstance(node, dict) and limit > 0:
            if key in node:
                return node[key]
            parent = node.get("/Parent")
            if not is_ref(parent) or parent in seen:
                return None
            seen.add(parent)
            node = self.get(parent)
            limit -= 1
        return None

    def da_font(self, widget):
        """The font a widget's (inherited) DA names, looked up as a viewer does; "(none)" when its
        DA names no font, "(missing /NAME)" when no DR holds it."""
        da = self.inherited(widget, "/DA")
        if da is None and isinstance(self.form, dict):
            da = self.form.get("/DA")
        da = text_of(self.get(da))
        match = re.search(r"/([^\s/\[\]()<>{}%]+)\s+[-+.\d]+\s+Tf", da if isinstance(da, str) else "")
        if not match:
            return "(none)"
        name = "/" + match.group(1)
        for holder in (self.inherited(widget, "/DR"), self.form.get("/DR") if isinstance(self.form, dict) else None):
            fonts = self.get(self.get(holder).get("/Font")) if isinstance(self.get(holder), dict) else None
            if isinstance(fonts, dict) and name in fonts:
                return fonts[name]
        return "(missing %s)" % name

    def resource_font(self, widget, page, name):
        """The font under NAME in the resources of WIDGET's appearance streams (normal, down,
        rollover, each state in turn), else in PAGE's resources; None when none holds it."""
        def fonts(resources):
            resources = self.get(resources)
            found = self.get(resources.get("/Font")) if isinstance(resources, dict) else None
            return found if isinstance(found, dict) else {}
        def is_stream(value):
            return is_ref(value) and "stream" in (self.entry(value) or {})
        appearance = self.get(widget.get("/AP"))
        for kind in ("/N", "/D", "/R"):
            entry = appearance.get(kind) if isinstance(appearance, dict) else None
            states = self.get(entry) if not is_stream(entry) else None
            for look in [entry] if is_stream(entry) else list(states.values()) if isinstance(states, dict) else []:
                held = fonts(self.get(look).get("/Resources")) if is_stream(look) else {}
                if name in held:
                    return held[name]
        return fonts(self.inherited(self.get(page), "/Resources")).get(name)


def cached_json(path):
    """Where qpdf's JSON of the input PATH (a template or partner, which every row of its form
    reads, and every row the partner) is kept for the rows that follow: a file named after the
    bytes of PATH and the qpdf that reads it, in the directory VESK_JUDGE_CACHE; None without
    that variable."""
    directory = os.environ.get("VESK_JUDGE_CACHE")
    if not directory:
        return None
    key = hashlib.sha256()
    with open(path, "rb") as file:
        key.update(file.read())
    # The qpdf that reads it: its program and library, by size and time of change.
    for program in [shutil.which("qpdf") or "qpdf"] + sorted(glob.glob("/usr/lib/*/libqpdf.so*")
                                                             + glob.glob("/usr/local/lib*/libqpdf.so*")):
        if os.path.exists(program):
            info = os.stat(program)
            key.update(("%s %d %d\n" % (os.path.realpath(program), info.st_size, info.st_mtime_ns)).encode())
    os.makedirs(directory, exist_ok=True)
    return os.path.join(directory, key.hexdigest() + ".json")


def normalize_name(text, side):
    """A field name as the template writes it: without the "-N" of output page N wherever a
    partial name ends (a template's own names are left as they are)."""
    return re.sub(r"-%d(?=\.|$)" % side.page, "", text) if side.renamed else text


# The comments and string literals of a script, in the order they stand.
SCRIPT_TOKENS = re.compile(r"//[^\n\r]*|/\*.*?(?:\*/|\Z)|\"(?:[^\"\\\n\r]|\\(?:\r\n|.))*\"|'(?:[^'\\\n\r]|\\(?:\r\n|.))*'",
                           re.S)


def unescaped(body):
    """The text of a string literal's BODY as a script reads its escapes; None when it cannot."""
    try:
        return codecs.decode(body.encode("latin-1", "backslashreplace"), "unicode_escape")
    except (UnicodeError, ValueError):
        return None


def script_unrenamed(script, side):
    """SCRIPT of an output page with each string literal whose text is the full name of a field of
    the page's copy ("name-N", "group-N.name-N") naming the field as the template does (without
    the "-N" wherever a partial name ends): the one difference a copy's script may have. Comments
    and all other text stay."""
    if not side.renamed:
        return script
    suffix = re.compile(r"-%d(?=\\?\.|$)" % side.page)

    def literal(match):
        token = match.group(0)
        body = token[1:-1]
        if token[:1] not in "\"'" or not suffix.search(body) or unescaped(body) not in side.pdf.field_names():
            return token
        return token[0] + suffix.sub("", body) + token[-1]
    return SCRIPT_TOKENS.sub(literal, script)


def stream_text(stream):
    """A script stream's data (qpdf --json, decoded) as text: UTF-16 behind FE FF, else bytes."""
    data = base64.b64decode(stream.get("data") or "")
    return data[2:].decode("utf-16-be", "replace") if data[:2] == b"\xfe\xff" else data.decode("latin-1")


def normalize_da(text):
    return re.sub(r"/[^\s/\[\]()<>{}%]+(\s+[-+.\d]+\s+Tf)", r"/(font)\1", text)


class Side:
    def __init__(self, pdf, page_number, label, renamed=True):
        self.pdf = pdf
        self.page = page_number
        self.root = pdf.pages[page_number - 1]
        self.label = label
        self.renamed = renamed  # an output page, whose field names carry "-N"


def is_field_like(value):
    """A field node or a widget. An annotation of another kind is none, whatever it holds: a
    markup annotation's T is its author, a popup's Parent the annotation it belongs to."""
    if not isinstance(value, dict) or value.get("/Subtype", "/Widget") != "/Widget":
        return False
    return "/FT" in value or "/T" in value or value.get("/Subtype") == "/Widget" \
        or ("/Parent" in value and value.get("/Type") != "/Page")


class Walk:
    """Walks two pages side by side and collects where they differ."""

    # What the walk lets differ: the row's V and AS (fields' own values), and a field's DR
    # compared as the fonts it holds (a copy's DR may be the output form's, holding the fonts of
    # every template merged under names of their own) rather than object by object.
    row_values = True
    dr_as_fonts = False

    def __init__(self, a, b, template=None):
        self.a, self.b = a, b
        self.template = template
        self.lost = []
        self.pairs, self.back = {}, {}
        self.faults = []
        self.same_file = a.pdf is b.pdf

    def fault(self, path, text):
        self.faults.append("%s: %s" % (shown_path(path), text))

    def names_no_page(self, path, x, y, tx, ty):
        """Where one side names a page and the other another or none: a fault, unless allowed."""
        self.fault(path, "names %s, where %s names %s" % (tx or "no page", self.b.label, ty or "no page"))

    def aligned(self, path, x, y):
        """The lists to compare element by element: B's without the elements a copy may leave out."""
        return x, y

    def only_in_b(self, path, key, value):
        self.fault(path, "%s only in %s" % (key, self.b.label))

    def only_in_a(self, path, key, value, y):
        self.fault(path, "%s only in %s" % (key, self.a.label))

    def normalize(self, path, x, y):
        """Hook: rewrites the two dictionaries (copies) before they are compared."""

    def font_faults(self, path, x, y, name=None):
        """Where font X of A differs from font Y of B (NAME: the name B's resources give Y)."""
        return Walk(self.a, self.b).run(path, x, y)

    def dr_faults(self, path, x, y):
        """Every font of B's DR (a field's own DR, or the form's) stands in A's DR under its name
        or a name of its own (F1_1), the same font; a DR that A's field leaves out is the output
        form's."""
        a, b = self.a, self.b
        faults = []
        theirs = font_names(b.pdf, y.get("/DR"))
        ours = font_names(a.pdf, x.get("/DR") if "/DR" in x else (a.pdf.form or {}).get("/DR"))
        for name, font in sorted(theirs.items()):
            candidates = [ours[key] for key in ours if re.fullmatch(re.escape(name) + r"(_\d+)?", key)]
            if not any(not self.font_faults("", other, font, name) for other in candidates):
                faults.append("%s: the font %s of %s's DR (%s) is not in %s's DR" % (
                    shown_path(path + "/DR/Font/" + name[1:]), name, b.label, describe(b.pdf, font), a.label))
        return faults

    def allow(self, key):
        """Hook: notes that a difference copyrules.ALLOWED declares was met."""

    def script(self, side, text):
        """A script of SIDE as the template writes it (script_unrenamed)."""
        unrenamed = script_unrenamed(text, side)
        if unrenamed != text:
            self.allow("script-names")
        return unrenamed

    def lose(self, side, path, text):
        """Something a page reaches that the output does not carry, whatever the other page does."""
        self.lost.append("%s page %d at %s: %s" % (os.path.basename(side.pdf.path), side.page, path or "(page)", text))

    def check_names(self, path, side, names):
        """A field the template's action names by name must be named so in the output too."""
        if not self.template:
            return
        for name in names if isinstance(names, list) else [names]:
            if not (isinstance(name, str) and name[:2] in ("u:", "b:")):
                continue
            name = text_of(name)
            if name in self.template.field_names() and name not in side.pdf.field_names():
                self.lose(side, path, "the action names the field %s, which the output does not hold" % show(name))

    def page_token(self, side, ref):
        entry = side.pdf.get(ref)
        if isinstance(entry, dict) and entry.get("/Type") == "/Page":
            if ref in side.pdf.page_index:
                return "page %+d" % (side.pdf.page_index[ref] - (side.page - 1))
            return "a page outside the page tree"
        if isinstance(entry, dict) and entry.get("/Type") in ("/Pages", "/Catalog"):
            return entry.get("/Type")
        return None

    def run(self, path="", x=None, y=None):
        todo = [(path, x or self.a.root, y or self.b.root)]
        while todo and len(self.faults) < SHOWN_FAULTS:
            path, x, y = todo.pop()
            self.compare(path, x, y, todo)
        return self.faults

    def compare(self, path, x, y, todo):
        a, b = self.a, self.b
        if is_ref(x) or is_ref(y):
            tx = self.page_token(a, x) if is_ref(x) else None
            ty = self.page_token(b, y) if is_ref(y) else None
            if (tx or ty) and (path != "" or tx != "page +0"):
                if tx != ty:
                    self.names_no_page(path, x, y, tx, ty)
                return
            if is_ref(x) and is_ref(y):
                if x in self.pairs or y in self.back:
                    if self.pairs.get(x) != y or self.back.get(y) != x:
                        self.fault(path, "%s, where %s has %s; one of them stands elsewhere on the other page"
                                   % (describe(a.pdf, x), b.label, describe(b.pdf, y)))
                    return
                self.pairs[x], self.back[y] = y, x
                self.at = (x, y)
                if self.same_file and x == y:
                    return
                ex, ey = a.pdf.entry(x), b.pdf.entry(y)
                if ex is None or ey is None:
                    if (ex is None) != (ey is None):
                        self.fault(path, "missing object (%s)" % (("%s of %s" % (x, a.label)) if ex is None else ("%s of %s" % (y, b.label))))
                    return
                if ("stream" in ex) != ("stream" in ey):
                    self.fault(path, "a stream in %s only" % (a.label if "stream" in ex else b.label))
                    return
                if "stream" in ex:
                    sx, sy = ex["stream"], ey["stream"]
                    if path.endswith("/JS"):
                        differ = self.script(a, stream_text(sx)) != self.script(b, stream_text(sy))
                    else:
                        differ = sx.get("data") != sy.get("data")
                    if differ:
                        self.fault(path, "stream data differ (%d and %d bytes)"
                                   % (len(base64.b64decode(sx.get("data") or "")),
                                      len(base64.b64decode(sy.get("data") or ""))))
                    self.compare_dicts(path, sx["dict"], sy["dict"], todo, stream=True)
                    return
                x, y = ex.get("value"), ey.get("value")
            else:
                # One side direct, the other indirect: their contents are compared.
                x = a.pdf.get(x) if is_ref(x) else x
                y = b.pdf.get(y) if is_ref(y) else y
        if isinstance(x, dict) and isinstance(y, dict):
            self.compare_dicts(path, x, y, todo)
        elif isinstance(x, list) and isinstance(y, list):
            x, y = self.aligned(path, x, y)
            if len(x) != len(y):
                self.fault(path, "%d entries, where %s has %d" % (len(x), b.label, len(y)))
            for i in reversed(range(min(len(x), len(y)))):
                todo.append(("%s[%d]" % (path, i), x[i], y[i]))
        elif isinstance(x, (int, float)) and isinstance(y, (int, float)) and not isinstance(x, bool):
            if abs(x - y) > 1e-6:
                self.fault(path, "%s, where %s has %s" % (x, b.label, y))
        elif x != y:
            self.fault(path, "%s, where %s has %s" % (show(x), b.label, show(y)))

    def compare_dicts(self, path, x, y, todo, stream=False):
        a, b = self.a, self.b
        x, y = dict(x), dict(y)
        skipped = {"/Length"} if stream else set()
        if x.get("/Type") == "/Page":
            skipped |= {"/Parent"}
        if is_field_like(x) or is_field_like(y):
            # A field's DR serves a viewer only for the fonts its DA names, compared below as
            # "(font of its DA)": the DR itself may be the output form's, which holds the
            # fonts of every template merged, under names of their own where two clash.
            skipped |= {"/V", "/AS"} if self.row_values else set()
            skipped |= {"/DR"} if self.dr_as_fonts else set()
            if self.dr_as_fonts and ("/DR" in x or "/DR" in y):
                self.faults += self.dr_faults(path, x, y)
            for side, d in ((a, x), (b, y)):
                if isinstance(d.get("/T"), str):
                    d["/T"] = normalize_name(text_of(d["/T"]), side)
            if x.get("/Subtype") == "/Widget" and a.pdf.inherited(x, "/FT") is not None:
                x["(font of its DA)"] = a.pdf.da_font(x)
                y["(font of its DA)"] = b.pdf.da_font(y)
        for side, d in ((a, x), (b, y)):
            if isinstance(d.get("/DA"), str):
                d["/DA"] = normalize_da(text_of(d["/DA"]))
            # A font's FirstChar and LastChar give the codes of its Widths: without Widths (a
            # standard font) they tell nothing of how it draws.
            if "/BaseFont" in d and "/Widths" not in d:
                d.pop("/FirstChar", None), d.pop("/LastChar", None)
            # An action or link that names a destination: the destination the name stands for.
            for key in ("/D", "/Dest"):
                if isinstance(d.get(key), str) and (d[key].startswith("/") or d[key][:2] in ("u:", "b:")) \
                        and (key == "/Dest" or d.get("/S") == "/GoTo"):
                    target = side.pdf.named_destination(d[key])
                    if isinstance(side.pdf.get(target), dict) and "/D" in side.pdf.get(target):
                        target = side.pdf.get(target)["/D"]  # a destination dictionary: its D
                    if target is None and self.template and self.template.named_destination(d[key]) is not None:
                        self.lose(side, path, "the destination %s is gone from the output"
                                  % show(text_of(d[key])))
                    d[key] = target if target is not None else "(no such destination)"
            if d.get("/S") == "/JavaScript" and isinstance(d.get("/JS"), str) and d["/JS"][:2] in ("u:", "b:"):
                d["/JS"] = "u:" + self.script(side, text_of(d["/JS"]))
            # Names of fields in actions (Hide, reset, submit) carry the page's "-N" as the fields do.
            for action, key in (("/Hide", "/T"), ("/ResetForm", "/Fields"), ("/SubmitForm", "/Fields")):
                if d.get("/S") == action and key in d:
                    self.check_names(path, side, d[key])
                    d[key] = names_normalized(d[key], side)
            # An action naming an annotation: a viewer finds it only on a page.
            for key in ("/T", "/Annotation", "/AN"):
                if d.get("/S") in ("/Hide", "/Movie", "/Rendition") and key in d:
                    for ref in d[key] if isinstance(d[key], list) else [d[key]]:
                        if is_ref(ref) and not side.pdf.on_a_page(ref):
                            self.lose(side, path, "the action names %s, which no page of the output holds"
                                      % describe(side.pdf, ref))
        self.normalize(path, x, y)
        for key in sorted(set(x) | set(y)):
            if key in skipped:
                continue
            if key == "(font of its DA)" and key in x and key in y:
                # The same font drawn may be a font object shared with another template.
                self.faults += self.font_faults(path + "/" + key, x[key], y[key])
                continue
            if key not in y:
                self.only_in_a(path, key, x[key], y)
            elif key not in x:
                self.only_in_b(path, key, y[key])
            else:
                todo.append((path + "/" + key.lstrip("/"), x[key], y[key]))


def shown_path(path):
    """An object path as a reader follows it: page → Annots[3] → A → Next[1] → JS."""
    steps = path.split("/")[1:]
    if steps[:1] == ["AcroForm"]:  # the output's form, reached from the catalog
        return " → ".join(steps)
    return "page" + "".join(" → " + step for step in steps)


def font_names(pdf, holder):
    """{name: font} of the Font dictionary of a resource dictionary HOLDER (or a reference to one)."""
    holder = pdf.get(holder)
    fonts = pdf.get(holder.get("/Font")) if isinstance(holder, dict) else None
    return fonts if isinstance(fonts, dict) else {}


def names_normalized(value, side):
    if isinstance(value, list):
        return [names_normalized(item, side) for item in value]
    if isinstance(value, str) and value[:2] in ("u:", "b:"):
        return "u:" + normalize_name(text_of(value), side)
    return value


def describe(pdf, ref):
    """An object as a reader knows it: a font by its name, a field by its name, else its number."""
    value = pdf.get(ref)
    if isinstance(value, dict):
        for key in ("/BaseFont", "/T"):
            if key in value:
                return "%s (%s %s)" % (ref, key[1:], show(text_of(pdf.get(value[key]))))
        if "/Subtype" in value:
            return "%s (%s)" % (ref, value["/Subtype"])
    return ref


def show(value):
    text = json.dumps(value, ensure_ascii=False)
    return text if len(text) < 80 else text[:77] + "..."


# ---- Rows of values ----

def on_states(pdf, widget_ref):
    widget = pdf.get(widget_ref)
    ap = pdf.get(widget.get("/AP")) if isinstance(widget, dict) else None
    normal = pdf.get(ap.get("/N")) if isinstance(ap, dict) else None
    return [key for key in normal if key != "/Off"] if isinstance(normal, dict) else []


def choices(pdf, field):
    """The export values of a list or combo box."""
    options = pdf.get(pdf.inherited(pdf.get(field["object"]), "/Opt"))
    found = []
    for option in options if isinstance(options, list) else []:
        option = pdf.get(option)
        if isinstance(option, list) and option:
            option = pdf.get(option[0])
        if isinstance(option, str) and option[:2] in ("u:", "b:"):
            found.append(text_of(option))
    return found


def field_letters(index):
    """a, b, ..., z, aa, ab, ...: the letters that tell the INDEX-th text field of a row."""
    letters = ""
    index += 1
    while index:
        index, digit = divmod(index - 1, 26)
        letters = chr(ord("a") + digit) + letters
    return letters


class Kinds(dict):
    """{full name: how a field is judged}; exports: {full name: {export value: state}} of the
    radio groups whose Opt names their buttons' export values."""

    def __init__(self):
        super().__init__()
        self.exports = {}


def export_states(pdf, field):
    """{export value: state} of a radio group whose Opt gives the export value of each of its
    Kids in turn ({} when it has none)."""
    node = pdf.get(field["object"])
    while isinstance(node, dict) and "/T" not in node and is_ref(node.get("/Parent")):
        node = pdf.get(node["/Parent"])
    options = pdf.get(node.get("/Opt")) if isinstance(node, dict) else None
    kids = pdf.get(node.get("/Kids")) if isinstance(node, dict) else None
    if not isinstance(options, list) or not isinstance(kids, list):
        return {}
    found = {}
    for option, kid in zip(options, kids):
        option, states = text_of(pdf.get(option)), on_states(pdf, kid)
        if isinstance(option, str) and len(states) == 1 and option not in found:
            found[option] = states[0][1:]
    return found


def rows_for(template):
    """ROWS rows of values for the fields on page 1 of TEMPLATE: {full name: value}, and how each
    field is judged: {full name: (kind, [widget full names' states])}."""
    fields = {}
    for field in template.json.get("acroform", {}).get("fields", []):
        if field.get("pageposfrom1") != 1 or not field.get("fullname"):
            continue
        widget = field["annotation"]["object"]
        if widget != field["object"] and (template.get(widget) or {}).get("/Parent") != field["object"]:
            continue  # a widget that does not name the field is none of its widgets
        info = fields.setdefault(field["fullname"], {"field": field, "states": []})
        for state in on_states(template, field["annotation"]["object"]):
            if state not in info["states"]:
                info["states"].append(state)
    rows = [dict() for _ in range(ROWS)]
    kinds = Kinds()
    texts = 0
    for name, info in fields.items():
        field = info["field"]
        flags = field.get("fieldflags", 0)
        if field.get("istext"):
            # Each text field of a row its own value (R1a, R1b, ...), so that a value written
            # into another field of its row is seen.
            kinds[name] = "text"
            values = ["R%d%s" % (r + 1, field_letters(texts)) for r in range(ROWS)]
            texts += 1
        elif field.get("ischeckbox") and info["states"]:
            kinds[name] = "state"
            values = [info["states"][0][1:] if r % 2 == 0 else "Off" for r in range(ROWS)]
        elif field.get("isradiobutton") and info["states"]:
            kinds[name] = "state"
            values = [info["states"][r % len(info["states"])][1:] for r in range(ROWS)]
            # A group whose Opt gives its buttons' export values takes them too (every second
            # row): the merge sets the state of the button whose value it is.
            exports = export_states(template, field)
            if exports:
                kinds.exports[name] = exports
                by_state = {state: value for value, state in exports.items()}
                values = [by_state.get(value, value) if r % 2 else value for r, value in enumerate(values)]
        elif field.get("ischoice") and choices(template, field) and not flags & (1 << 21):
            kinds[name] = "choice"
            options = choices(template, field)
            values = [options[r % len(options)] for r in range(ROWS)]
        else:
            continue
        try:
            name.encode("cp932")
            for value in values:
                value.encode("cp932")
        except UnicodeEncodeError:
            del kinds[name]
            continue
        for r in range(ROWS):
            rows[r][name] = values[r]
    return rows, kinds


def merge(formmerge, output, pages, environment=None):
    """PAGES: [(template, row)]; writes OUTPUT (ENVIRONMENT: variables set for the merge)."""
    command = [formmerge, output]
    for template, row in pages:
        command += ["-p", template]
        for name, value in row.items():
            command += ["-f", name.encode("cp932"), value.encode("cp932")]
    run = subprocess.run(command, capture_output=True, env=dict(os.environ, **(environment or {})))
    if run.returncode != 0:
        raise RuntimeError("the merge failed: %s" % run.stderr.decode("utf-8", "replace").strip())


def renamed(name, page, fields=()):
    """NAME on output page PAGE: "-N" behind its own partial name and behind each leading part
    that is a field of FIELDS itself (a field whose kids are fields and widgets)."""
    parts = name.split(".")
    return ".".join(part + ("-%d" % page if i == len(parts) - 1 or ".".join(parts[:i + 1]) in fields else "")
                    for i, part in enumerate(parts))


def row_faults(pdf, page, row, kinds):
    """Where output page PAGE does not show ROW: a field's value, or a widget's state."""
    faults = []
    widgets = {}
    for field in pdf.json.get("acroform", {}).get("fields", []):
        if field.get("pageposfrom1") == page:
            widgets.setdefault(field["fullname"], []).append(field)
    for name, value in row.items():
        full = renamed(name, page, kinds)
        found = widgets.get(full)
        if not found:
            faults.append("page %d: no field %s" % (page, full))
            continue
        kind = kinds[name]
        # An export value sets the state of the button whose value it is.
        value = getattr(kinds, "exports", {}).get(name, {}).get(value, value)
        for widget in found:
            got = widget.get("value")
            got = got[1:] if kind == "state" and isinstance(got, str) and got.startswith("/") else text_of(got)
            if kind != "state" or value != "Off":
                if got != value:
                    faults.append("page %d: %s has the value %s, not %s" % (page, full, show(got), show(value)))
                    break
            elif got not in (None, "Off", ""):
                faults.append("page %d: %s has the value %s, not Off" % (page, full, show(got)))
                break
            if kind == "state":
                states = on_states(pdf, widget["annotation"]["object"])
                want = "/" + value if "/" + value in states else "/Off"
                state = widget["annotation"].get("appearancestate") or "(none)"
                if state != want:
                    faults.append("page %d: a widget of %s shows %s, not %s (the value is %s)"
                                  % (page, full, state, want, show(got)))
                    break
    return faults


def render(pages, work):
    """PAGES ([(path, page)]) rendered at 72 dpi by poppler and by MuPDF: {viewer: [Image]}, an
    image for each page in turn. MuPDF draws them all in one run, into one file of images."""
    shown = {"poppler": [], "MuPDF": []}
    for i, (path, page) in enumerate(pages):
        poppler = os.path.join(work, "shown-%d-poppler" % i)
        subprocess.run(["pdftoppm", "-r", "72", "-f", str(page), "-l", str(page), "-singlefile", path, poppler],
                       check=True, capture_output=True)
        shown["poppler"] += ppm_images(poppler + ".ppm")
    mupdf = os.path.join(work, "shown-mupdf.ppm")
    command = ["mutool", "draw", "-q", "-r", "72", "-o", mupdf]
    for path, page in pages:
        command += [path, str(page)]
    subprocess.run(command, check=True, capture_output=True)
    shown["MuPDF"] = ppm_images(mupdf)
    for viewer, images in shown.items():
        if len(images) != len(pages):
            raise RuntimeError("%s drew %d images of %d pages" % (viewer, len(images), len(pages)))
    return shown


class Image:
    """A binary PPM image (P6, depth 255) in a file: its size and where its pixels stand."""

    def __init__(self, path, width, height, start):
        self.path, self.width, self.height, self.start = path, width, height, start
        self.length = width * height * 3

    def pixels(self):
        with open(self.path, "rb") as file:
            file.seek(self.start)
            return file.read(self.length)


PPM_HEADER = re.compile(rb"P6\s+(\d+)\s+(\d+)\s+255\s")


def ppm_images(path):
    """The images of a file of PPM images, one behind the other."""
    images, at, size = [], 0, os.path.getsize(path)
    with open(path, "rb") as file:
        while at < size:
            file.seek(at)
            match = PPM_HEADER.match(file.read(64))
            if not match:
                raise RuntimeError("%s holds no PPM image at byte %d" % (path, at))
            images.append(Image(path, int(match.group(1)), int(match.group(2)), at + match.end()))
            at = images[-1].start + images[-1].length
    if at != size:
        raise RuntimeError("%s ends within an image" % path)
    return images


def same_pixels(x, y, chunk=1 << 16):
    """Whether the images X and Y hold the same pixels, read a piece at a time into two buffers
    (fresh memory for a whole image costs more than the reading)."""
    if x.length != y.length:
        return False
    bx, by = bytearray(chunk), bytearray(chunk)
    with open(x.path, "rb") as fx, open(y.path, "rb") as fy:
        fx.seek(x.start), fy.seek(y.start)
        left = x.length
        while left:
            n = min(chunk, left)
            if fx.readinto(memoryview(bx)[:n]) != n or fy.readinto(memoryview(by)[:n]) != n:
                return False
            if (bx != by) if n == chunk else (bx[:n] != by[:n]):
                return False
            left -= n
    return True


def ppm_difference(x, y):
    """Where the images X and Y differ, or None."""
    if (x.width, x.height) != (y.width, y.height):
        return "%dx%d pixels, not %dx%d" % (x.width, x.height, y.width, y.height)
    if same_pixels(x, y):  # the usual verdict, without a look at each pixel
        return None
    px, py, wx = x.pixels(), y.pixels(), x.width
    changed = [i // 3 for i in range(0, len(px), 3) if px[i:i + 3] != py[i:i + 3]]
    if not changed:
        return None
    xs = [i % wx for i in changed]
    ys = [i // wx for i in changed]
    return "%d pixels differ, within x %d-%d, y %d-%d" % (len(changed), min(xs), max(xs), min(ys), max(ys))


def paths_faults(formmerge, work, pages, pdf):
    """The other merge path writes every page of PDF alike, object by object."""
    other = os.path.join(work, "copies-objects.pdf")
    merge(formmerge, other, pages, {"VESK_PREPARED_PAGES": "0"})
    objects = Pdf(other)
    if len(objects.pages) != len(pdf.pages):
        return ["the merge as objects has %d pages, the prepared merge %d" % (len(objects.pages), len(pdf.pages))]
    faults = []
    for n in range(1, len(pdf.pages) + 1):
        walk = Walk(Side(pdf, n, "page %d of the prepared merge" % n), Side(objects, n, "the merge as objects"))
        walk.row_values = False
        faults += ["page %d of the prepared merge differs from the merge as objects at %s" % (n, text)
                   for text in walk.run()]
    return faults


def damaged(path, kind):
    """PATH rewritten with copyrules.DAMAGES[KIND] (through qpdf's JSON)."""
    run = subprocess.run(["qpdf", "--json=2", "--json-stream-data=inline", path], capture_output=True, text=True)
    data = json.loads(run.stdout)
    copyrules.DAMAGES[kind].rewrite(data["qpdf"][1])
    with open(path + ".json", "w") as file:
        json.dump(data, file)
    out = path[:-4] + "-damaged.pdf"
    subprocess.run(["qpdf", "--json-input", path + ".json", out], check=True, capture_output=True)
    return out


def main():
    # copytemplate builds on this module's walk: run as a program, this module is the one it
    # imports, not a second copy of it.
    sys.modules.setdefault("copyjudge", sys.modules[__name__])
    import copytemplate
    args = sys.argv[1:]
    damage = None
    if args[:1] == ["--damage"] and len(args) > 1 and args[1] in copyrules.DAMAGES:
        damage, args = args[1], args[2:]
    if len(args) not in (3, 4):
        sys.stderr.write("usage: copyjudge.py [--damage %s] FORMMERGE WORKDIR TEMPLATE [PARTNER]\n"
                         % "|".join(copyrules.DAMAGES))
        return 2
    formmerge, work, template_path = args[:3]
    partner_path = args[3] if len(args) == 4 and not damage else None
    os.makedirs(work, exist_ok=True)
    faults = []
    template = Pdf(template_path, output=False)
    rows, kinds = rows_for(template)

    # Copy N equals copy 1.
    copies = os.path.join(work, "copies.pdf")
    pages = [(template_path, row) for row in rows]
    merge(formmerge, copies, pages)
    if damage:
        copies = damaged(copies, damage)
    pdf = Pdf(copies)
    if len(pdf.pages) != ROWS:
        faults.append("the merge of %d rows has %d pages" % (ROWS, len(pdf.pages)))
    else:
        faults += copytemplate.template_faults(pdf, template, rows[0])
        if os.environ.get("VESK_PREPARED_PAGES") != "0" and not damage:
            faults += paths_faults(formmerge, work, pages, pdf)
        first = Side(pdf, 1, "copy 1")
        for n in range(2, ROWS + 1):
            walk = Walk(Side(pdf, n, "copy %d" % n), first, template)
            for text in walk.run():
                faults.append("copy %d differs from copy 1 at %s" % (n, text))
            faults += [text for text in walk.lost if text not in faults]
        for n in range(1, ROWS + 1):
            faults += row_faults(pdf, n, rows[n - 1], kinds)

    # B after A equals B alone.
    if partner_path:
        partner = Pdf(partner_path, output=False)
        partner_rows, _ = rows_for(partner)
        after_path, alone_path = os.path.join(work, "after.pdf"), os.path.join(work, "alone.pdf")
        merge(formmerge, after_path, [(partner_path, partner_rows[0]), (template_path, rows[0])])
        merge(formmerge, alone_path, [(template_path, rows[0])])
        after, alone = Pdf(after_path), Pdf(alone_path)
        if len(after.pages) != 2 or len(alone.pages) != 1:
            faults.append("the merges after the partner and alone have %d and %d pages"
                          % (len(after.pages), len(alone.pages)))
        else:
            walk = Walk(Side(after, 2, "the page merged after"), Side(alone, 1, "the page merged alone"), template)
            walk.dr_as_fonts = True
            for text in walk.run():
                faults.append("after %s, the page differs from the page merged alone at %s"
                              % (os.path.basename(partner_path), text))
            faults += [text for text in walk.lost if text not in faults]
            faults += row_faults(after, 2, rows[0], kinds)
            # Both templates' scripts: those the page merged alone has, and the partner's own.
            have = [code for _, code in after.scripts()]
            for source, scripts in (("the page merged alone", alone.scripts()),
                                    (os.path.basename(partner_path), partner.scripts())):
                for name, code in scripts:
                    if code in have:
                        have.remove(code)
                    else:
                        faults.append("after %s, the document script %s of %s is missing"
                                      % (os.path.basename(partner_path), show(name), source))
            shown = render([(after_path, 2), (alone_path, 1)], work)
            for viewer in ("poppler", "MuPDF"):
                difference = ppm_difference(*shown[viewer])
                if difference:
                    faults.append("after %s, %s draws the page otherwise than merged alone: %s"
                                  % (os.path.basename(partner_path), viewer, difference))

    merge_path = "objects" if os.environ.get("VESK_PREPARED_PAGES") == "0" else "prepared"
    if damage:
        caught = [text for text in faults if re.search(copyrules.DAMAGES[damage].fault, text)]
        for text in faults:
            print("%s %s: %s" % ("caught" if text in caught else "also", template_path, text))
        print("%s: the judge %s the damage %s" % (template_path, "reports" if caught else "misses", damage))
        return 0 if caught else 1
    counted = []
    for text in faults:
        known = copyrules.known_fault(template_path, merge_path, text)
        if known:
            print("known fault %s (%s: %s): %s" % (template_path, known.kind, known.reason, text))
        else:
            counted.append(text)
            print("fault %s: %s" % (template_path, text))
    if counted:
        return 1
    print("ok %s" % template_path)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (RuntimeError, subprocess.CalledProcessError) as error:
        print("fault %s: %s" % (sys.argv[3] if len(sys.argv) > 3 else "", error))
        sys.exit(1)
