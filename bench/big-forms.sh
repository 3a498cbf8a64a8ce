#!/bin/sh
# Measures what a big form costs per field: Ostrel merges one and two rows of the sample's
# CSV into forms of N thousand text fields on page 1, as a tree (fields of 100 kids) and
# flat (every field at the top of the form), made by make-hostile-templates.py. Prints one
# line per form and row count: seconds, peak resident memory, KiB per field, and the tree's
# time and memory against the flat form's of the same size.
# Usage: bench/big-forms.sh BUILD_DIR [THOUSANDS...]   (target Ostrel; default 10 20 50 100).
# Set BENCH_KEEP=DIR to keep the outputs there (to compare two builds' outputs with cmp).
# The machine's load is printed with each size, since figures taken under load differ.
set -eu
build=${1:?usage: bench/big-forms.sh BUILD_DIR [THOUSANDS...]}
shift
[ $# -gt 0 ] || set -- 10 20 50 100
here=$(cd "$(dirname "$0")" && pwd)
sample="$here/../ostrel/sample"
program="$build/ostrel/Ostrel"
[ -x "$program" ] || { echo "no $program: build the target Ostrel first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/big-forms-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"
keep=${BENCH_KEEP:-}
head -n 2 "$sample/rows.csv" >"$work/rows-1.csv"
head -n 3 "$sample/rows.csv" >"$work/rows-2.csv"

# Merges ROWS rows into INPUT; sets seconds and peakKiB, fails when the merge fails.
merge() {
    input=$1 rows=$2 output="$work/out.pdf"
    [ -z "$keep" ] || output="$keep/$(basename "$input" .pdf)-$rows.pdf"
    if ! /usr/bin/time -f "%e %M" -o "$work/time" "$program" "$input" "$work/rows-$rows.csv" \
        "$output" >/dev/null 2>"$work/errors"; then
        echo "$(basename "$input") with $rows rows failed: $(tail -n 1 "$work/errors")" >&2
        exit 1
    fi
    figures=$(tail -n 1 "$work/time")
    seconds=${figures% *} peakKiB=${figures#* }
}

for thousands in "$@"; do
    fields=$((thousands * 1000))
    /usr/bin/python3 "$here/make-hostile-templates.py" "$sample/template.pdf" "$work" \
        "fields-tree-${thousands}k" "fields-flat-${thousands}k"
    echo "$fields fields ($(uptime | sed 's/.*load/load/'))"
    for rows in 1 2; do
        merge "$work/fields-flat-${thousands}k.pdf" "$rows"
        flatSeconds=$seconds flatKiB=$peakKiB
        merge "$work/fields-tree-${thousands}k.pdf" "$rows"
        awk -v n="$fields" -v r="$rows" -v fs="$flatSeconds" -v fm="$flatKiB" -v ts="$seconds" -v tm="$peakKiB" 'BEGIN {
            printf "  %d row%s  flat %7.2f s %7.1f MiB %5.2f KiB/field   tree %7.2f s %7.1f MiB %5.2f KiB/field   tree/flat %.2fx time %.2fx memory\n",
                r, (r > 1 ? "s" : " "), fs, fm / 1024, fm / n, ts, tm / 1024, tm / n, ts / fs, tm / fm }'
    done
    rm -f "$work"/fields-*.pdf
done
