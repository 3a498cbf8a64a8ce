#!/usr/bin/python3
# Writes the inputs whose opening cost the hostile-template benchmark measures: the sample
# form (ostrel/sample/template.pdf) with one incremental update that adds what the page copy
# of a merge never uses or uses once, and two images that are large only inside.
#   outline-1m / outline-100k   an outline of 1,000,000 / 100,000 items
#   unreferenced-100k           100,000 objects nothing refers to (the cost of size alone)
#   states-50k                  a check box with 50,000 appearance states
#   names-100k                  a Dests name tree of 100,000 entries
#   annots-100k                 page 1's Annots naming one widget 100,000 times
#   next-chain                  a text field whose action has a Next chain of 100,000
#                               actions, and a combo box whose Opt holds 100,000 pairs
#   oc-order-self               an optional-content Order array that names itself twice
#   oc-order-doubling           30 Order arrays, each naming the next twice (no cycle)
#   oc-locked-20k               20,000 optional-content groups the page reaches, all OFF and Locked
#   labels-1m                   a PageLabels number tree of 1,000,000 entries
#   dests-1m                    a catalog Dests dictionary of 1,000,000 entries
#   names-1000x1000             a Dests name tree of 1,000 leaves of 1,000 entries each
#   thread-200k                 an article thread of 200,000 beads
#   links-100k                  100,000 links on page 1 naming destinations of a
#                               catalog Dests of 1,000,000 entries
#   files-100k                  an EmbeddedFiles name tree of 100,000 entries
#   scripts-100k                a JavaScript name tree of 100,000 scripts
#   co-kids-20k                 a text field with 20,000 widgets (its kids, all on page 1)
#                               that the form's calculation order lists 20,000 times
#   scripts-30k                 30,000 document scripts, all named "init"
#   movies-8k                   8,000 movie annotations on page 1, and a text field whose
#                               action's Next names each of them by title
#   fields-tree-100k            100,000 text fields on page 1: 1,000 fields of 100 kids each
#   fields-flat-100k            the same 100,000 text fields, each at the top of the form
#   fields-tree-Nk, fields-flat-Nk  the same shapes with N,000 fields (N a multiple of 0.1k)
#   radio-N                     a radio group "radio" of N widgets on page 1, widget I with
#                               the states sI and Off
#   kids-N                      its plain twin: a text field "text" of N widgets on page 1
#   named-N                     a text field under N nodes each named "a": its widget, named
#                               "leaf", has the full name a.a.(N times).leaf
#   unnamed-N                   its plain twin: the widget "leaf" under N nodes without names
#   inflate-300m.png            a 20000 x 5000 RGB PNG of zeros (300 MB of samples)
#   chain-70k.tif               a TIFF with 70,000 one-pixel directories in one chain
# Usage: /usr/bin/python3 bench/make-hostile-templates.py SAMPLE.pdf OUTDIR [NAME...]
# (NAME: one of the above without its extension; all of them when none is given)
import os
import re
import struct
import sys
import zlib



def original_object(data, number):
    """The body of object NUMBER as the sample writes it (none of them is a stream)."""
    match = re.search(rb"\n%d 0 obj\s*(.*?)\s*endobj" % number, data, re.S)
    return match.group(1).decode("latin-1")


def reference(body, key):
    """The object number that KEY of the dictionary BODY refers to."""
    return int(re.search(r"/%s\s+(\d+) 0 R" % key, body).group(1))


def find_sample_objects(data):
    """Sets the numbers of the sample's objects that the updates change (the sample is
    regenerated now and then, so they are looked up, not written down)."""
    global SAMPLE_SIZE, CATALOG, PAGE, TEXT_WIDGET, CHECK_WIDGET, ACROFORM, CHECK_STATES
    trailer = data[data.rindex(b"trailer"):].decode("latin-1")
    SAMPLE_SIZE = int(re.search(r"/Size\s+(\d+)", trailer).group(1))  # new objects start here
    CATALOG = reference(trailer, "Root")
    ACROFORM = reference(original_object(data, CATALOG), "AcroForm")
    fields = re.search(r"/Fields\s*\[([^]]*)\]", original_object(data, ACROFORM)).group(1)
    widgets = [int(number) for number in re.findall(r"(\d+) 0 R", fields)]
    TEXT_WIDGET = next(n for n in widgets if "/FT /Tx" in original_object(data, n))
    CHECK_WIDGET = next(n for n in widgets if "/FT /Btn" in original_object(data, n))
    PAGE = reference(original_object(data, TEXT_WIDGET), "P")
    normal = re.search(r"/N <<\s*(/Off \d+ 0 R /Yes \d+ 0 R)", original_object(data, CHECK_WIDGET))
    CHECK_STATES = normal.group(1)


def append_update(data, objects, path):
    """Writes DATA and an update defining OBJECTS ({number: body}) to PATH."""
    prev = int(re.findall(rb"startxref\s+(\d+)", data)[-1])
    out = bytearray(data)
    if not out.endswith(b"\n"):
        out += b"\n"
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number].encode("latin-1") + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n"
    numbers = sorted(offsets)
    start = 0
    while start < len(numbers):  # one subsection per run of consecutive numbers
        end = start
        while end + 1 < len(numbers) and numbers[end + 1] == numbers[end] + 1:
            end += 1
        out += b"%d %d\n" % (numbers[start], end - start + 1)
        for number in numbers[start:end + 1]:
            out += b"%010d 00000 n \n" % offsets[number]
        start = end + 1
    size = max(SAMPLE_SIZE, numbers[-1] + 1)
    out += b"trailer\n<< /Size %d /Root %d 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (
        size, CATALOG, prev, xref)
    with open(path, "wb") as f:
        f.write(out)


def with_key(body, key, value):
    """The dictionary BODY with KEY set to VALUE (BODY must not hold KEY yet)."""
    assert body.startswith("<<")
    return "<< /%s %s %s" % (key, value, body[2:])


def outline(data, count):
    first = SAMPLE_SIZE + 1
    objects = {SAMPLE_SIZE: "<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>" % (
        first, first + count - 1, count)}
    for index in range(count):
        number = first + index
        links = "/Parent %d 0 R" % SAMPLE_SIZE
        if index > 0:
            links += " /Prev %d 0 R" % (number - 1)
        if index < count - 1:
            links += " /Next %d 0 R" % (number + 1)
        objects[number] = "<< /Title (Item %d) %s /Dest [%d 0 R /Fit] >>" % (index, links, PAGE)
    objects[CATALOG] = with_key(original_object(data, CATALOG), "Outlines", "%d 0 R" % SAMPLE_SIZE)
    return objects


def unreferenced(data, count):
    return {SAMPLE_SIZE + index: "<< /Unused %d >>" % index for index in range(count)}


def states(data, count):
    body = original_object(data, CHECK_WIDGET)
    looks = [int(number) for number in re.findall(r"(\d+) 0 R", CHECK_STATES)]
    states = " ".join("/S%d %d 0 R" % (index, looks[index % 2]) for index in range(count))
    changed = re.sub(r"/N <<\s*" + CHECK_STATES, "/N << %s %s" % (CHECK_STATES, states), body)
    assert changed != body
    return {CHECK_WIDGET: changed}


def names(data, count, leaf=100):
    return name_tree(data, "Dests", count, leaf, lambda index: "[%d 0 R /Fit]" % PAGE)


def annots(data, count):
    body = original_object(data, PAGE)
    repeated = " ".join(["%d 0 R" % TEXT_WIDGET] * count)
    changed = body.replace("/Annots [ ", "/Annots [ %s " % repeated, 1)
    assert changed != body
    return {PAGE: changed}


def next_chain(data, count):
    first = SAMPLE_SIZE + 1
    objects = {}
    for index in range(count):
        following = " /Next %d 0 R" % (first + index + 1) if index < count - 1 else ""
        objects[first + index] = "<< /S /JavaScript /JS (app.beep\\(%d\\);)%s >>" % (index, following)
    objects[TEXT_WIDGET] = with_key(original_object(data, TEXT_WIDGET), "A", "%d 0 R" % first)
    options = " ".join("[(e%d) (Option %d)]" % (index, index) for index in range(count))
    objects[SAMPLE_SIZE] = (
        "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (choice) /P %d 0 R"
        " /Rect [ 200 305 360 323 ] /DA (/HeiKakuGo 11 Tf 0 g) /Opt [ %s ] /V (e1) >>" % (PAGE, options))
    for number in PAGE, ACROFORM:  # the combo box joins the page's Annots and the form's Fields
        body = original_object(data, number)
        objects[number] = re.sub(r"(/(Annots|Fields) \[[^]]*)\]", r"\g<1>%d 0 R ]" % SAMPLE_SIZE, body)
        assert objects[number] != body
    return objects


def optional_content(data, groups, order):
    """The text widget shown under GROUPS (OCG numbers, all OFF and Locked) through a
    membership dictionary, and ORDER ({number: body} whose first number is the Order)."""
    objects = dict(order)
    refs = " ".join("%d 0 R" % number for number in groups)
    for number in groups:
        objects[number] = "<< /Type /OCG /Name (g%d) >>" % number
    membership = max(list(groups) + list(order)) + 1
    objects[membership] = "<< /Type /OCMD /OCGs [%s] >>" % refs
    objects[TEXT_WIDGET] = with_key(original_object(data, TEXT_WIDGET), "OC", "%d 0 R" % membership)
    config = "<< /OFF [%s] /Locked [%s] /Order %d 0 R >>" % (refs, refs, min(order))
    objects[CATALOG] = with_key(original_object(data, CATALOG), "OCProperties",
                                "<< /OCGs [%s] /D %s >>" % (refs, config))
    return objects


def order_self(data):
    group = SAMPLE_SIZE + 1
    return optional_content(data, [group], {SAMPLE_SIZE: "[%d 0 R %d 0 R %d 0 R]" % (SAMPLE_SIZE, SAMPLE_SIZE, group)})


def order_doubling(data, count=30):
    group = SAMPLE_SIZE + count
    order = {}
    for index in range(count):
        number = SAMPLE_SIZE + index
        inner = number + 1 if index < count - 1 else group
        order[number] = "[%d 0 R %d 0 R]" % (inner, inner)
    return optional_content(data, [group], order)


def locked_groups(data, count):
    groups = range(SAMPLE_SIZE + 1, SAMPLE_SIZE + 1 + count)
    return optional_content(data, groups, {SAMPLE_SIZE: "[%s]" % " ".join("%d 0 R" % n for n in groups)})


def page_labels(data, count, leaf=1000):
    kids = []
    objects = {}
    number = SAMPLE_SIZE + 1
    for first in range(0, count, leaf):
        last = min(first + leaf, count) - 1
        pairs = " ".join("%d << /S /D /St %d >>" % (index, index + 1) for index in range(first, last + 1))
        objects[number] = "<< /Limits [%d %d] /Nums [%s] >>" % (first, last, pairs)
        kids.append("%d 0 R" % number)
        number += 1
    objects[SAMPLE_SIZE] = "<< /Kids [%s] >>" % " ".join(kids)
    objects[CATALOG] = with_key(original_object(data, CATALOG), "PageLabels", "%d 0 R" % SAMPLE_SIZE)
    return objects


def dests(data, count):
    entries = " ".join("/n%07d [%d 0 R /XYZ 0 %d 0]" % (index, PAGE, index % 800) for index in range(count))
    return {SAMPLE_SIZE: "<< %s >>" % entries,
            CATALOG: with_key(original_object(data, CATALOG), "Dests", "%d 0 R" % SAMPLE_SIZE)}


def links(data, count, destinations):
    objects = dests(data, destinations)
    first = SAMPLE_SIZE + 1
    for index in range(count):
        objects[first + index] = ("<< /Type /Annot /Subtype /Link /Rect [10 10 20 20] /Border [0 0 0]"
                                  " /Dest /n%07d >>" % (index * 7 % destinations))
    body = original_object(data, PAGE)
    listed = " ".join("%d 0 R" % (first + index) for index in range(count))
    objects[PAGE] = body.replace("/Annots [ ", "/Annots [ %s " % listed, 1)
    assert objects[PAGE] != body
    return objects


def thread(data, count):
    head = SAMPLE_SIZE + 1
    objects = {SAMPLE_SIZE: "<< /Type /Thread /F %d 0 R /I << /Title (long) >> >>" % head}
    for index in range(count):
        number = head + index
        following = head + (index + 1) % count
        previous = head + (index - 1) % count
        first = " /T %d 0 R" % SAMPLE_SIZE if index == 0 else ""
        objects[number] = "<< /Type /Bead%s /N %d 0 R /V %d 0 R /P %d 0 R /R [0 0 10 10] >>" % (
            first, following, previous, PAGE)
    objects[CATALOG] = with_key(original_object(data, CATALOG), "Threads", "[%d 0 R]" % SAMPLE_SIZE)
    return objects


def name_tree(data, key, count, leaf, value):
    """The name dictionary holding one tree under KEY of COUNT entries (value(index) each)."""
    kids = []
    objects = {}
    number = SAMPLE_SIZE + 1
    for first in range(0, count, leaf):
        last = min(first + leaf, count) - 1
        pairs = " ".join("(n%07d) %s" % (index, value(index)) for index in range(first, last + 1))
        objects[number] = "<< /Limits [(n%07d) (n%07d)] /Names [%s] >>" % (first, last, pairs)
        kids.append("%d 0 R" % number)
        number += 1
    objects[SAMPLE_SIZE] = "<< /Kids [%s] >>" % " ".join(kids)
    objects[CATALOG] = with_key(original_object(data, CATALOG), "Names", "<< /%s %d 0 R >>" % (key, SAMPLE_SIZE))
    return objects


def add_to_list(data, number, key, added):
    """Object NUMBER of the sample with ADDED appended to its array under KEY."""
    body = original_object(data, number)
    changed = re.sub(r"(/%s \[[^]]*)\]" % key, lambda m: "%s %s ]" % (m.group(1), added), body, count=1)
    assert changed != body
    return changed


def co_kids(data, count):
    node = SAMPLE_SIZE
    kids = ["%d 0 R" % (node + 1 + index) for index in range(count)]
    objects = {node: "<< /FT /Tx /T (calculated) /DA (/HeiKakuGo 11 Tf 0 g) /Kids [ %s ]"
                     " /AA << /C << /S /JavaScript /JS (event.value = 1;) >> >> >>" % " ".join(kids)}
    for index in range(count):
        objects[node + 1 + index] = ("<< /Type /Annot /Subtype /Widget /Parent %d 0 R /P %d 0 R"
                                     " /Rect [ 20 20 30 30 ] /F 4 >>" % (node, PAGE))
    objects[PAGE] = add_to_list(data, PAGE, "Annots", " ".join(kids))
    form = add_to_list(data, ACROFORM, "Fields", "%d 0 R" % node)
    objects[ACROFORM] = with_key(form, "CO", "[ %s ]" % " ".join(["%d 0 R" % node] * count))
    return objects


def scripts(data, count):
    pairs = " ".join("(init) << /S /JavaScript /JS (var a%d = 1;) >>" % index for index in range(count))
    tree = "<< /Names [ %s ] >>" % pairs
    return {SAMPLE_SIZE: tree,
            CATALOG: with_key(original_object(data, CATALOG), "Names", "<< /JavaScript %d 0 R >>" % SAMPLE_SIZE)}


def movies(data, count):
    first = SAMPLE_SIZE + 1
    objects = {}
    for index in range(count):
        objects[first + index] = ("<< /Type /Annot /Subtype /Movie /P %d 0 R /Rect [ 20 20 30 30 ] /T (m%d)"
                                  " /Movie << /F (m%d.mov) >> >>" % (PAGE, index, index))
    plays = " ".join("<< /S /Movie /T (m%d) >>" % index for index in range(count))
    objects[SAMPLE_SIZE] = "<< /S /JavaScript /JS (var a = 1;) /Next [ %s ] >>" % plays
    objects[TEXT_WIDGET] = with_key(original_object(data, TEXT_WIDGET), "A", "%d 0 R" % SAMPLE_SIZE)
    objects[PAGE] = add_to_list(data, PAGE, "Annots", " ".join("%d 0 R" % (first + i) for i in range(count)))
    return objects


def text_fields(data, groups, kids):
    """GROUPS * KIDS text fields, each its own widget on page 1: under GROUPS fields of KIDS
    kids each, or all at the top of the form when GROUPS is 1 and KIDS the count."""
    objects = {}
    number = SAMPLE_SIZE
    tops, widgets = [], []
    for group in range(groups):
        parent = None
        if groups > 1:
            parent = number
            number += 1
            tops.append("%d 0 R" % parent)
        children = []
        for kid in range(kids):
            inherited = "/Parent %d 0 R" % parent if parent is not None else "/FT /Tx /DA (/HeiKakuGo 11 Tf 0 g)"
            rect = "[ %d %d %d %d ]" % (20 + kid % 10 * 50, 20 + kid // 10 * 20, 60 + kid % 10 * 50, 36 + kid // 10 * 20)
            objects[number] = ("<< /Type /Annot /Subtype /Widget %s /T (f%d) /P %d 0 R /Rect %s /F 4 >>"
                               % (inherited, group * kids + kid, PAGE, rect))
            children.append("%d 0 R" % number)
            number += 1
        widgets += children
        if parent is not None:
            objects[parent] = ("<< /FT /Tx /T (g%d) /DA (/HeiKakuGo 11 Tf 0 g) /Kids [ %s ] >>"
                               % (group, " ".join(children)))
        else:
            tops += children
    objects[PAGE] = add_to_list(data, PAGE, "Annots", " ".join(widgets))
    objects[ACROFORM] = add_to_list(data, ACROFORM, "Fields", " ".join(tops))
    return objects


def one_field(data, node, widgets):
    """The field NODE ({number: body}, its first number on the form's Fields) with WIDGETS
    ({number: body}) added to page 1's Annots."""
    objects = dict(node)
    objects.update(widgets)
    objects[PAGE] = add_to_list(data, PAGE, "Annots", " ".join("%d 0 R" % n for n in sorted(widgets)))
    objects[ACROFORM] = add_to_list(data, ACROFORM, "Fields", "%d 0 R" % min(node))
    return objects


def kids_field(data, count, radio):
    """A field of COUNT widgets, its kids: a radio group, widget I showing sI when on, or a
    text field."""
    node = SAMPLE_SIZE
    looks = [int(number) for number in re.findall(r"(\d+) 0 R", CHECK_STATES)]
    widgets = {}
    for index in range(count):
        rect = "[ %d %d %d %d ]" % (20 + index % 20 * 25, 20 + index // 20 % 30 * 20,
                                    36 + index % 20 * 25, 36 + index // 20 % 30 * 20)
        looked = " /AP << /N << /s%d %d 0 R /Off %d 0 R >> >>" % (index, looks[1], looks[0]) if radio else ""
        widgets[node + 1 + index] = ("<< /Type /Annot /Subtype /Widget /Parent %d 0 R /P %d 0 R /Rect %s /F 4%s >>"
                                     % (node, PAGE, rect, looked))
    kids = " ".join("%d 0 R" % n for n in sorted(widgets))
    kind = "/FT /Btn /Ff 49152 /T (radio) /V /Off" if radio else "/FT /Tx /T (text)"
    return one_field(data, {node: "<< %s /DA (/HeiKakuGo 11 Tf 0 g) /Kids [ %s ] >>" % (kind, kids)}, widgets)


def deep_field(data, depth, named):
    """A text widget named "leaf" under DEPTH nodes, each named "a" when NAMED."""
    nodes = {}
    for level in range(depth):
        number = SAMPLE_SIZE + level
        up = " /Parent %d 0 R" % (number - 1) if level > 0 else " /FT /Tx /DA (/HeiKakuGo 11 Tf 0 g)"
        name = " /T (a)" if named else ""
        nodes[number] = "<<%s%s /Kids [ %d 0 R ] >>" % (up, name, number + 1)
    widget = SAMPLE_SIZE + depth
    return one_field(data, nodes, {widget: "<< /Type /Annot /Subtype /Widget /Parent %d 0 R /T (leaf) /P %d 0 R"
                                           " /Rect [ 20 20 200 36 ] /F 4 >>" % (widget - 1, PAGE)})


def png(path, width=20000, height=5000):
    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))
    row = b"\0" * (1 + 3 * width)  # filter byte None, then black samples
    packer = zlib.compressobj(9)
    idat = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", idat))
        f.write(chunk(b"IEND", b""))


def tiff(path, count=70000):
    """Little-endian TIFF: COUNT directories of a 1x1 grey image, each linking to the next."""
    entries = [(256, 3, 1, 1), (257, 3, 1, 1), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, 8), (277, 3, 1, 1), (278, 3, 1, 1), (279, 4, 1, 1)]
    size = 2 + 12 * len(entries) + 4
    out = bytearray(b"II*\0" + struct.pack("<I", 16) + b"\0" * 8)  # header; the pixel at 8
    for index in range(count):
        following = 16 + (index + 1) * size if index < count - 1 else 0
        out += struct.pack("<H", len(entries))
        for tag, kind, number, value in entries:
            packed = struct.pack("<H", value) + b"\0\0" if kind == 3 else struct.pack("<I", value)
            out += struct.pack("<HHI", tag, kind, number) + packed
        out += struct.pack("<I", following)
    with open(path, "wb") as f:
        f.write(out)


def main():
    sample, outdir, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(sample, "rb") as f:
        data = f.read()
    find_sample_objects(data)
    templates = {
        "outline-1m": lambda: outline(data, 1000000),
        "outline-100k": lambda: outline(data, 100000),
        "unreferenced-100k": lambda: unreferenced(data, 100000),
        "states-50k": lambda: states(data, 50000),
        "names-100k": lambda: names(data, 100000),
        "annots-100k": lambda: annots(data, 100000),
        "next-chain": lambda: next_chain(data, 100000),
        "oc-order-self": lambda: order_self(data),
        "oc-order-doubling": lambda: order_doubling(data),
        "oc-locked-20k": lambda: locked_groups(data, 20000),
        "labels-1m": lambda: page_labels(data, 1000000),
        "dests-1m": lambda: dests(data, 1000000),
        "names-1000x1000": lambda: names(data, 1000000, 1000),
        "thread-200k": lambda: thread(data, 200000),
        "links-100k": lambda: links(data, 100000, 1000000),
        "files-100k": lambda: name_tree(data, "EmbeddedFiles", 100000, 100,
                                        lambda index: "<< /Type /Filespec /F (f%d.txt) >>" % index),
        "scripts-100k": lambda: name_tree(data, "JavaScript", 100000, 100,
                                          lambda index: "<< /S /JavaScript /JS (var n%d = 1;) >>" % index),
        "co-kids-20k": lambda: co_kids(data, 20000),
        "scripts-30k": lambda: scripts(data, 30000),
        "movies-8k": lambda: movies(data, 8000),
        "fields-tree-100k": lambda: text_fields(data, 1000, 100),
        "fields-flat-100k": lambda: text_fields(data, 1, 100000),
    }
    images = {"inflate-300m": lambda path: png(path + ".png"), "chain-70k": lambda path: tiff(path + ".tif")}
    for name in wanted or list(templates) + list(images):
        sized = re.fullmatch(r"fields-(tree|flat)-(\d+)k", name)
        if sized and name not in templates:
            count = int(sized.group(2)) * 1000
            groups, kids = (count // 100, 100) if sized.group(1) == "tree" else (1, count)
            templates[name] = lambda: text_fields(data, groups, kids)
        shaped = re.fullmatch(r"(radio|kids|named|unnamed)-(\d+)", name)
        if shaped and name not in templates:
            shape, count = shaped.group(1), int(shaped.group(2))
            templates[name] = (lambda: kids_field(data, count, shape == "radio")) if shape in ("radio", "kids") \
                else (lambda: deep_field(data, count, shape == "named"))
        if name in templates:
            append_update(data, templates[name](), os.path.join(outdir, name + ".pdf"))
        else:
            images[name](os.path.join(outdir, name))


if __name__ == "__main__":
    main()
