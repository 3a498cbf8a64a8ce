#!/bin/sh
# Measures Ostrel on the command line on three one-page forms, with Shift-JIS CSV files
# from merge-rows.py whose titles are the fields' full names:
#   order   a realistic order form (about 28 KB: 20 text fields, two check boxes, a combo
#           box, Helvetica and a Japanese CID font, a JPEG logo; make-merge-template.py)
#   office  a delivery slip exported by LibreOffice (office-form.pdf, made by
#           make-office-form.sh: 25 widgets, two radio groups, a dotted field hierarchy)
#   stub    a delivery note with a tear-off stub: each field one dictionary with two
#           widgets (make-stub-form.py)
# and the C interface drawing a label and an image on each copy of the order form
# (drawn_rows). Prints one line per form and ROWS (default 1000, 10000 and 100000): rows
# per second, CPU seconds, output bytes per row, peak resident memory; then qpdf copying
# page 1 of the order form 1,000 times, for comparison.
# Fails loudly when an output is wrong: the fields of a small merge of each form must hold
# their rows, every output must have ROWS pages and pass xrefcheck, and each 10,000-row
# output must pass qpdf --check.
# Usage: bench/ostrel-merge.sh BUILD_DIR [ROWS...]   (best from a Release build with the
# targets Ostrel, drawn_rows and xrefcheck)
set -eu
build=${1:?usage: bench/ostrel-merge.sh BUILD_DIR [ROWS...]}
shift
[ $# -gt 0 ] || set -- 1000 10000 100000
here=$(cd "$(dirname "$0")" && pwd)
program="$build/ostrel/Ostrel"
drawn="$build/bench/drawn_rows"
xrefcheck="$build/tests/tools/xrefcheck"
qpdfCopies=1000
forms="order office stub"

fail() {
    echo "ostrel-merge.sh: $*" >&2
    exit 1
}
[ -x "$program" ] || fail "no $program: build the target Ostrel first"
[ -x "$drawn" ] || fail "no $drawn: build the target drawn_rows first"
[ -x "$xrefcheck" ] || fail "no $xrefcheck: build the target xrefcheck first (with the tests)"
command -v qpdf >/dev/null || fail "qpdf is missing"
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program keeps its lock and settings here, away from the user's own.
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"

convert -size 160x80 gradient:'#1d3f7a-#4a90d9' -fill white -draw "circle 40,40 40,14" \
    -fill '#f2b632' -draw "rectangle 80,25 146,55" -quality 80 "$work/logo.jpg"
/usr/bin/python3 "$here/make-merge-template.py" "$work/logo.jpg" "$work/order.pdf"
cp "$here/office-form.pdf" "$work/office.pdf"
/usr/bin/python3 "$here/make-stub-form.py" "$work/stub.pdf"

# Runs the command after "--" under /usr/bin/time; prints "LABEL COUNT UNIT: ..." for OUTPUT.
measure() {
    label=$1 count=$2 unit=$3 output=$4
    shift 5
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/errors" ||
        fail "$label failed on $count $unit: $(cat "$work/errors")"
    read -r seconds user system peakKiB <"$work/time"
    bytes=$(stat -c %s "$output")
    awk -v l="$label" -v n="$count" -v u="$unit" -v s="$seconds" -v c="$user" -v k="$system" -v b="$bytes" \
        -v m="$peakKiB" 'BEGIN {
        printf "%-13s %6d %-5s %6.2f s, %6.0f %s/s, cpu %6.2f s, %5.0f bytes/%s, peak %6.1f MiB\n",
               l, n, u ":", s, n / (s > 0 ? s : 0.01), u, c + k, b / n, substr(u, 1, length(u) - 1), m / 1024 }'
}

pages() {
    count=$(qpdf --show-npages "$1") || fail "qpdf cannot count the pages of $1"
    [ "$count" -eq "$2" ] || fail "$1 has $count pages, not $2"
}

# Every output: ROWS pages, a sound cross-reference table, and at 10,000 rows qpdf's check.
sound() {
    pages "$1" "$2"
    "$xrefcheck" "$1" >/dev/null || fail "xrefcheck: $("$xrefcheck" "$1")"
    if [ "$2" -eq 10000 ]; then
        qpdf --check "$1" >"$work/errors" 2>&1 || fail "qpdf --check on $2 rows of $3: $(tail -n 5 "$work/errors")"
    fi
}

# Runs Ostrel on FORM and the rows in rows.csv; under gdb, when there is one, it prints how
# many rows were written from a prepared page (CPreparedPage::Write runs once for each).
prepared_merge() {
    set -- "$program" "$work/$1.pdf" "$work/rows.csv" "$work/out.pdf"
    if ! command -v gdb >/dev/null; then
        "$@" && echo "? (no gdb)"
        return
    fi
    gdb -q -batch -return-child-result -ex 'set breakpoint pending on' -ex 'break CPreparedPage::Write' \
        -ex 'ignore 1 1000000' -ex run -ex 'info breakpoints' --args "$@" >"$work/gdb" 2>&1 || return 1
    hits=$(sed -n 's/.*already hit \([0-9]*\) time.*/\1/p' "$work/gdb")
    echo "${hits:-0}"
}

# A small merge of each form first: every field of every page holds its row.
smallRows=10
for form in $forms; do
    /usr/bin/python3 "$here/merge-rows.py" write "$form" "$smallRows" "$work/rows.csv"
    prepared=$(prepared_merge "$form") || fail "Ostrel failed on $smallRows rows of $form"
    /usr/bin/python3 "$here/merge-rows.py" check "$form" "$work/out.pdf" "$work/rows.csv" ||
        fail "the fields of $form do not hold their rows"
    echo "template $form: $(stat -c %s "$work/$form.pdf") bytes," \
        "$prepared of $smallRows rows written from a prepared page"
done

for form in $forms; do
    for rows in "$@"; do
        /usr/bin/python3 "$here/merge-rows.py" write "$form" "$rows" "$work/rows.csv"
        rm -f "$work/out.pdf"
        measure "Ostrel $form" "$rows" rows "$work/out.pdf" -- \
            "$program" "$work/$form.pdf" "$work/rows.csv" "$work/out.pdf"
        sound "$work/out.pdf" "$rows" "$form"
    done
done
rm -f "$work/out.pdf" "$work/rows.csv"

for rows in "$@"; do
    measure "drawn order" "$rows" rows "$work/out.pdf" -- \
        "$drawn" "$work/order.pdf" "$work/logo.jpg" "$work/out.pdf" "$rows"
    sound "$work/out.pdf" "$rows" "drawn rows"
done
rm -f "$work/out.pdf"

range=$(awk -v n="$qpdfCopies" 'BEGIN { for (i = 0; i < n; i++) printf "%s1", (i ? "," : "") }')
measure qpdf "$qpdfCopies" pages "$work/copies.pdf" -- qpdf --empty --pages "$work/order.pdf" "$range" -- "$work/copies.pdf"
pages "$work/copies.pdf" "$qpdfCopies"
