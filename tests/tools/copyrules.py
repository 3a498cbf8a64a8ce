#!/usr/bin/python3
# copyrules: what a merged copy may change of its template page, as the README declares it.
#
# ALLOWED is the one table of differences the copy judge lets pass between a template page and
# its copy 1: each row names the difference (what key or object, under what condition), the
# README section that declares it and the words that declare it there. KNOWN lists faults the
# judge finds that are being mended elsewhere, by fixture and fault class, so the judge stays
# green until the mend lands. DAMAGES break a merged output on purpose, each with the fault the
# judge must then report.
# Run alone: copyrules.py README checks that every row's words stand in its section and that
# every item of the README's list of what a copy leaves out has a row; exits 1 when not.
import re
import sys
from collections import namedtuple

Allowed = namedtuple("Allowed", "key difference section readme")

CARRIES = "What a copy carries"
HOLDS = "What the output holds"
MERGE = "The merge program"
VIEWERS = "Which viewers draw a filled value"

ALLOWED = [
    Allowed("name", "a field's partial name T, and a field name in an action, gains -N (N: the output page)",
            HOLDS, "Every field of an output page gets `-N` appended to its own partial name"),
    Allowed("value", "a field the row fills: V and the widgets' AS are the row's",
            MERGE, "every field named in the CSV's title row gets the row's value"),
    Allowed("rich-text", "a field the row fills has no rich text value RV, on none of its widgets nor its "
            "field nodes up to its name", HOLDS, "A field the row fills has no rich text value `RV`"),
    Allowed("field-look", "a text, choice or signature field, filled or not: its widgets hold no appearance "
            "streams (AP)", VIEWERS, "holds no appearance streams for text, choice and signature fields, filled or not"),
    Allowed("form-da", "a field with no DA, in a form with none, has the output form's DA (/Helv 0 Tf 0 g)",
            CARRIES, "A field that no `DA` reaches"),
    Allowed("need-appearances", "the output form sets NeedAppearances",
            VIEWERS, "the output sets `NeedAppearances`"),
    Allowed("form-fonts", "a form font of DR gains a name of its own (F1_1), and DA names it so",
            CARRIES, "joins it under a name of its own (`F1_1`)"),
    Allowed("da-font-found", "a font a field's DA names that no DR of the template holds is the font of that "
            "name in its widget's appearance resources, else its page's, and the output form's DR holds it",
            CARRIES, "is the font of that name in the resources of the widget's appearance, else of the page"),
    Allowed("form-dr", "the output form's DR holds Helv and ZaDb and the fonts of every template",
            CARRIES, "the output form's `DR` holds `Helv` (Helvetica) and `ZaDb`"),
    Allowed("field-dr", "a field's own DR is the output form's DR",
            CARRIES, "A copied field with a `DR` of its own refers to the form's `DR` instead"),
    Allowed("kids-parent", "a widget listed in a field's Kids that names no Parent gains that Parent",
            CARRIES, "its copy joins the output's form under that field's name"),
    Allowed("no-resources", "a page without Resources gains empty Resources",
            CARRIES, "is copied and placed with empty resources"),
    Allowed("annots-not-dict", "an entry of Annots that is no dictionary is gone",
            CARRIES, "is no annotation and is left out"),
    Allowed("annot-page", "an annotation's P names its own page, where the template's names another page",
            CARRIES, "An annotation's `P` names the merged page it stands on"),
    Allowed("annot-elsewhere", "an annotation's IRT, Popup or (of a popup) Parent that names an annotation "
            "of another page is gone", CARRIES, "An entry of an annotation that names an annotation of another page"),
    Allowed("field-not-value", "a field's V, DV or DA that names an annotation is gone",
            CARRIES, "A field's `V`, `DV` or `DA` that names an annotation"),
    Allowed("parent-loop", "a field node on a loop of Parents that Annots lists is named and inherits from its "
            "copy's place, below the widget's copy", CARRIES, "a field node of the loop that the page's `Annots` lists"),
    Allowed("name-resolved", "a named destination of a link or go-to action is the destination it names",
            CARRIES, "the name is resolved while the page is copied"),
    Allowed("goto-undefined", "a go-to action or link whose name the template does not define is gone",
            CARRIES, "or a name the template does not define"),
    Allowed("other-page", "a destination on another page of the template is gone: a link has no Dest, a "
            "go-to action gives its place in its chain to the actions after it",
            CARRIES, "a link keeps its place and look and does nothing"),
    Allowed("chain-cut", "an action left out gives its place to the actions its Next ran after it",
            CARRIES, "a chain loses that one action only"),
    Allowed("field-by-name", "a field of the page named by its name in a hide, submit or reset action is "
            "named by its copy's reference", CARRIES, "names the field's copy by reference"),
    Allowed("script-names", "a string literal of a script the page's actions run whose whole text is the name "
            "of a field of the page names the field's copy (name-N)",
            CARRIES, "whose whole text is the full name of a field of the page names that field's copy"),
    Allowed("field-elsewhere", "a field the page does not hold, named by reference in a submit or reset "
            "action, is named by its name", CARRIES, "a field the page does not hold is named by its name"),
    Allowed("hide-elsewhere", "a hide action leaves out annotations of another page, and is gone when "
            "nothing is left", CARRIES, "a hide action leaves it out of what it hides"),
    Allowed("rendition-elsewhere", "a rendition action that plays an annotation of another page is gone",
            CARRIES, "a rendition action that plays it is left out"),
    Allowed("movie-elsewhere", "a movie action whose annotation is on another page is gone",
            CARRIES, "a movie action whose annotation is on another page"),
    Allowed("thread", "a thread action on one of the template's threads is gone",
            CARRIES, "a thread action on one of the template's threads"),
    Allowed("xfa", "the output form has no XFA", CARRIES, "the output form has no `XFA`"),
    Allowed("document-parts", "the output catalog has none of the template's Outlines, PageLabels, "
            "OpenAction, StructTreeRoot, MarkInfo, EmbeddedFiles",
            CARRIES, "What belongs to the template document rather than to its page"),
    Allowed("outlines", "no Outlines", CARRIES, "the outline (bookmarks, `Outlines`)"),
    Allowed("page-labels", "no PageLabels", CARRIES, "page labels (`PageLabels`)"),
    Allowed("open-action", "no OpenAction", CARRIES, "the open action (`OpenAction`)"),
    Allowed("structure", "no StructTreeRoot, MarkInfo; the page's StructParents go",
            CARRIES, "the structure tree (`StructTreeRoot`, `MarkInfo`)"),
    Allowed("attachments", "no EmbeddedFiles name tree", CARRIES, "attached files (the `EmbeddedFiles` name tree)"),
    Allowed("beads", "the page has no B (its article beads)", CARRIES, "The page's article beads (`B`)"),
    Allowed("encryption", "the output is not encrypted and has none of the template's permissions",
            CARRIES, "The template's encryption and its permissions"),
    Allowed("signed", "a signature field with a value and its widget are gone, and the form's SigFlags",
            CARRIES, "A signed signature field (one with a value, `V`)"),
]

ROWS = {row.key: row for row in ALLOWED}

# Keys of the template's catalog that the output's catalog does not get, and the row that says so.
CATALOG_LEFT_OUT = {"/Outlines": "outlines", "/PageLabels": "page-labels", "/OpenAction": "open-action",
                    "/StructTreeRoot": "structure", "/MarkInfo": "structure"}

# Faults that mends on other branches remove: (fixture, merge path or None for both, fault class,
# a pattern of the fault's text, why). The lead removes a row when its mend lands.
Known = namedtuple("Known", "fixture path kind pattern reason")
KNOWN = [
]


def known_fault(fixture, merge_path, text):
    """The KNOWN row that covers a fault of FIXTURE (a path under the fixtures folder), or None."""
    for row in KNOWN:
        if fixture.endswith("/" + row.fixture) and row.path in (None, merge_path) and re.search(row.pattern, text):
            return row
    return None


# ---- Damages: an output broken on purpose, and the fault the judge must report ----

def damage_links(objects):
    """Every link annotation is taken out of every page's Annots."""
    for entry in objects.values():
        value = entry.get("value")
        if isinstance(value, dict) and value.get("/Type") == "/Page":
            annots = value.get("/Annots")
            if isinstance(annots, list):
                value["/Annots"] = [a for a in annots if subtype(objects, a) != "/Link"]


def damage_font(objects):
    """Every Helvetica becomes Courier."""
    for entry in objects.values():
        value = entry.get("value")
        if isinstance(value, dict) and value.get("/BaseFont") == "/Helvetica":
            value["/BaseFont"] = "/Courier"


def damage_next(objects):
    """Every action's Next chain loses its first action, in every copy alike."""
    for entry in objects.values():
        todo = [entry.get("value")]
        while todo:
            value = todo.pop()
            if isinstance(value, dict):
                if "/S" in value and isinstance(value.get("/Next"), list) and len(value["/Next"]) > 1:
                    del value["/Next"][0]
                elif "/S" in value and "/Next" in value:
                    del value["/Next"]
                todo.extend(value.values())
            elif isinstance(value, list):
                todo.extend(value)


def damage_value(objects):
    """The value of the first text field of page 1 moves to the field of page 2 and back."""
    found = {}
    for entry in objects.values():
        value = entry.get("value")
        if isinstance(value, dict) and value.get("/FT") == "/Tx" and isinstance(value.get("/T"), str):
            match = re.match(r"u:(.*)-([12])$", value["/T"])
            if match and "/V" in value:
                found.setdefault(match.group(1), {})[match.group(2)] = value
    for pair in found.values():
        if len(pair) == 2:
            pair["1"]["/V"], pair["2"]["/V"] = pair["2"]["/V"], pair["1"]["/V"]
            return


def damage_field(objects):
    """The values of the first two text fields of page 1 trade places: each value stands in
    another field of its own row (as a slot off by one would write it)."""
    found = []
    for entry in objects.values():
        value = entry.get("value")
        if isinstance(value, dict) and value.get("/FT") == "/Tx" and isinstance(value.get("/T"), str) \
                and re.match(r"u:.*-1$", value["/T"]) and "/V" in value:
            found.append(value)
    if len(found) > 1:
        found[0]["/V"], found[1]["/V"] = found[1]["/V"], found[0]["/V"]


def damage_script(objects):
    """Every script string renames a field's name inside a longer literal, as a literal naming the
    field whole is renamed: "amount total" becomes "amount-1 total"."""
    for entry in objects.values():
        value = entry.get("value")
        if isinstance(value, dict) and value.get("/S") == "/JavaScript" and isinstance(value.get("/JS"), str):
            value["/JS"] = value["/JS"].replace("amount total", "amount-1 total")


Damage = namedtuple("Damage", "rewrite fault")
DAMAGES = {
    "links": Damage(damage_links, r"copy 1 differs from the template at page → Annots: \d+ entries, where the template has \d+"),
    "font": Damage(damage_font, r"copy 1 differs from the template at .*BaseFont: \"/Courier\", where the template has \"/Helvetica\""),
    "next": Damage(damage_next, r"copy 1 differs from the template at .*Next"),
    "value": Damage(damage_value, r"page 1: \S+-1 has the value \"R2[a-z]+\", not \"R1[a-z]+\""),
    "field": Damage(damage_field, r"page 1: \S+-1 has the value \"R1([a-z]+)\", not \"R1(?!\1\")[a-z]+\""),
    "script": Damage(damage_script, r"copy 1 differs from the template at .*JS"),
}


def subtype(objects, ref):
    entry = objects.get("obj:" + ref) if isinstance(ref, str) else None
    value = entry.get("value") if entry else ref
    return value.get("/Subtype") if isinstance(value, dict) else None


def object_number(key):
    match = re.match(r"obj:(\d+) ", key)
    return int(match.group(1)) if match else -1


# ---- The README check ----

def section(text, heading):
    """The text under the heading (any level) up to the next heading."""
    match = re.search(r"^#+ %s\n(.*?)(?=^#+ |\Z)" % re.escape(heading), text, re.M | re.S)
    return match.group(1) if match else None


def flat(text):
    return " ".join(text.split())


def leave_out_items(carries):
    """Each item of the list under "What a copy leaves out:", nested items on their own."""
    match = re.search(r"^What a copy leaves out:\n(.*)", carries, re.M | re.S)
    if not match:
        return []
    items = []
    for line in match.group(1).splitlines():
        bullet = re.match(r"^(\s*)- (.*)", line)
        if bullet:
            items.append(bullet.group(2))
        elif line.strip() and items:
            items[-1] += " " + line.strip()
    return [flat(item) for item in items]


def readme_faults(readme):
    with open(readme, encoding="utf-8") as file:
        text = file.read()
    faults = []
    for row in ALLOWED:
        body = section(text, row.section)
        if body is None:
            faults.append("row %s: the README has no section %s" % (row.key, row.section))
        elif flat(row.readme) not in flat(body):
            faults.append("row %s: the README's section %s does not say \"%s\"" % (row.key, row.section, row.readme))
    items = leave_out_items(section(text, CARRIES) or "")
    if not items:
        faults.append("the README's section %s lists nothing under \"What a copy leaves out:\"" % CARRIES)
    for item in items:
        if not any(flat(row.readme) in item for row in ALLOWED):
            faults.append("no row of the judge's table stands for the README's \"%s\"" % item[:70])
    return faults


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: copyrules.py README\n")
        sys.exit(2)
    found = readme_faults(sys.argv[1])
    for line in found:
        print("fault %s" % line)
    if not found:
        print("ok %s: %d allowed differences" % (sys.argv[1], len(ALLOWED)))
    sys.exit(1 if found else 0)
