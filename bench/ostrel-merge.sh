#!/bin/sh
# Measures Ostrel on the command line on a realistic one-page order form (about 28 KB: 20
# text fields, two check boxes, a combo box, Helvetica and a Japanese CID font, a JPEG
# logo; made by make-merge-template.py) with Shift-JIS CSV files from merge-rows.py: rows
# per second, peak resident memory and output bytes per row, for each ROWS given (default
# 1000, 10000 and 100000). For comparison, qpdf copies page 1 of the same form 1,000 times.
# Fails loudly when an output is wrong: the fields of a small merge must hold their rows,
# every output must have ROWS pages and pass xrefcheck, and the 10,000-row output must
# pass qpdf --check.
# Usage: bench/ostrel-merge.sh BUILD_DIR [ROWS...]   (best from a Release build with the
# targets Ostrel and xrefcheck)
set -eu
build=${1:?usage: bench/ostrel-merge.sh BUILD_DIR [ROWS...]}
shift
[ $# -gt 0 ] || set -- 1000 10000 100000
here=$(cd "$(dirname "$0")" && pwd)
program="$build/ostrel/Ostrel"
xrefcheck="$build/tests/tools/xrefcheck"
qpdfCopies=1000

fail() {
    echo "ostrel-merge.sh: $*" >&2
    exit 1
}
[ -x "$program" ] || fail "no $program: build the target Ostrel first"
[ -x "$xrefcheck" ] || fail "no $xrefcheck: build the target xrefcheck first (with the tests)"
command -v qpdf >/dev/null || fail "qpdf is missing"
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program keeps its lock and settings here, away from the user's own.
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"

convert -size 160x80 gradient:'#1d3f7a-#4a90d9' -fill white -draw "circle 40,40 40,14" \
    -fill '#f2b632' -draw "rectangle 80,25 146,55" -quality 80 "$work/logo.jpg"
/usr/bin/python3 "$here/make-merge-template.py" "$work/logo.jpg" "$work/form.pdf"
echo "template: $(stat -c %s "$work/form.pdf") bytes"

# Runs the command after "--" under /usr/bin/time; prints "LABEL COUNT UNIT: ..." for OUTPUT.
measure() {
    label=$1 count=$2 unit=$3 output=$4
    shift 5
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/errors" ||
        fail "$label failed on $count $unit: $(cat "$work/errors")"
    read -r seconds peakKiB <"$work/time"
    bytes=$(stat -c %s "$output")
    awk -v l="$label" -v n="$count" -v u="$unit" -v s="$seconds" -v b="$bytes" -v m="$peakKiB" 'BEGIN {
        printf "%-6s %6d %-5s %6.2f s, %6.0f %s/s, %5.0f bytes/%s, peak %.1f MiB\n",
               l, n, u ":", s, n / (s > 0 ? s : 0.01), u, b / n, substr(u, 1, length(u) - 1), m / 1024 }'
}

pages() {
    count=$(qpdf --show-npages "$1") || fail "qpdf cannot count the pages of $1"
    [ "$count" -eq "$2" ] || fail "$1 has $count pages, not $2"
}

# A small merge first: every field of every page holds its row.
/usr/bin/python3 "$here/merge-rows.py" write 3 "$work/rows.csv"
"$program" "$work/form.pdf" "$work/rows.csv" "$work/out.pdf" || fail "Ostrel failed on 3 rows"
/usr/bin/python3 "$here/merge-rows.py" check "$work/out.pdf" "$work/rows.csv" || fail "the fields do not hold their rows"

for rows in "$@"; do
    /usr/bin/python3 "$here/merge-rows.py" write "$rows" "$work/rows.csv"
    rm -f "$work/out.pdf"
    measure Ostrel "$rows" rows "$work/out.pdf" -- "$program" "$work/form.pdf" "$work/rows.csv" "$work/out.pdf"
    pages "$work/out.pdf" "$rows"
    "$xrefcheck" "$work/out.pdf" >/dev/null || fail "xrefcheck: $("$xrefcheck" "$work/out.pdf")"
    if [ "$rows" -eq 10000 ]; then
        qpdf --check "$work/out.pdf" >"$work/errors" 2>&1 || fail "qpdf --check on $rows rows: $(tail -n 5 "$work/errors")"
    fi
done
rm -f "$work/out.pdf" "$work/rows.csv"

range=$(awk -v n="$qpdfCopies" 'BEGIN { for (i = 0; i < n; i++) printf "%s1", (i ? "," : "") }')
measure qpdf "$qpdfCopies" pages "$work/copies.pdf" -- qpdf --empty --pages "$work/form.pdf" "$range" -- "$work/copies.pdf"
pages "$work/copies.pdf" "$qpdfCopies"
