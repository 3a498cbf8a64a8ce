#!/bin/sh
# Measures the page copier on a one-page form template with fonts and an
# image: time per copy, output bytes per copy and peak resident memory, for
# each COUNT given (default 1000 and 10000). TEMPLATE names another template
# (bench/form-template.pdf: 23 fields of every kind, one font, one image).
# Usage: [TEMPLATE=PDF] bench/pagecopy.sh BUILD_DIR [COUNT...]   (BUILD_DIR built with the tests)
set -eu
build=${1:?usage: bench/pagecopy.sh BUILD_DIR [COUNT...]}
shift
[ $# -gt 0 ] || set -- 1000 10000
here=$(cd "$(dirname "$0")/.." && pwd)
template=${TEMPLATE:-$here/tests/fixtures/object-form.pdf}
tool="$build/tests/tools/pagecopy"
out="${TMPDIR:-/tmp}/pagecopy-bench.pdf"

[ -x "$tool" ] || { echo "no $tool: build with the tests first" >&2; exit 1; }
for count in "$@"; do
    stats=$( { /usr/bin/time -f "%e %M" "$tool" "$template" "$out" "$count" >/dev/null; } 2>&1 | tail -n 1)
    seconds=${stats% *}
    peakKiB=${stats#* }
    bytes=$(stat -c %s "$out")
    awk -v n="$count" -v s="$seconds" -v b="$bytes" -v m="$peakKiB" 'BEGIN {
        printf "pagecopy %6d copies: %.3f ms/copy, %.0f bytes/copy, peak %.1f MiB\n", n, s * 1000 / n, b / n, m / 1024 }'
    rm -f "$out"
done
