#!/bin/sh
# Measures what a field's shape costs against its plain twin, through the whole Ostrel command
# line (the title check and the merge) with a one-row CSV naming the field: a radio group of
# N widgets against a text field of N widgets, and a text field under N named nodes (its full
# name a.a.(N times).leaf) against one under N nodes without names. Templates are made by
# make-hostile-templates.py. Prints one line per shape and size: the CPU seconds (user and
# system, which a busy machine inflates less than the elapsed time) and peak memory of both,
# and the shape's time against its twin's. A run is stopped after BENCH_TIMEOUT seconds
# (default 300) and told as such.
# Usage: bench/field-shapes.sh BUILD_DIR [N...]   (target Ostrel; default 1000 3000 8000 10000).
set -eu
build=${1:?usage: bench/field-shapes.sh BUILD_DIR [N...]}
shift
[ $# -gt 0 ] || set -- 1000 3000 8000 10000
here=$(cd "$(dirname "$0")" && pwd)
sample="$here/../ostrel/sample"
program="$build/ostrel/Ostrel"
limit=${BENCH_TIMEOUT:-300}
[ -x "$program" ] || { echo "no $program: build the target Ostrel first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/field-shapes-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"

# The one-row CSV of template NAME of size N: its field's full name and a value that fills
# it, beside the sample's field company.
rows() {
    case $1 in
    radio-*) title=radio value=s$(($2 / 2)) ;;
    kids-*) title=text value=filled ;;
    unnamed-*) title=leaf value=filled ;;
    named-*) title=$(/usr/bin/python3 -c 'import sys; print("a." * int(sys.argv[1]) + "leaf")' "$2") value=filled ;;
    esac
    printf 'company,%s\r\nACME,%s\r\n' "$title" "$value" >"$work/$1.csv"
}

# Merges the row into template NAME of size N; sets seconds and peakKiB (seconds "-" when
# the merge failed or was stopped, with the reason on standard error).
merge() {
    /usr/bin/python3 "$here/make-hostile-templates.py" "$sample/template.pdf" "$work" "$1"
    rows "$1" "$2"
    if timeout "$limit" /usr/bin/time -f "%U %S %M" -o "$work/time" "$program" "$work/$1.pdf" "$work/$1.csv" \
        "$work/out.pdf" >/dev/null 2>"$work/errors"; then
        seconds=$(tail -n 1 "$work/time" | awk '{ printf "%.2f", $1 + $2 }')
        peakKiB=$(tail -n 1 "$work/time" | awk '{ print $3 }')
    else
        echo "$1: failed or stopped after $limit s: $(tail -n 1 "$work/errors")" >&2
        seconds=- peakKiB=0
    fi
    rm -f "$work/$1.pdf" "$work/out.pdf"
}

# Prints the figures of SHAPE against TWIN at size N.
compare() {
    merge "$1-$3" "$3"
    shapeSeconds=$seconds shapeKiB=$peakKiB
    merge "$2-$3" "$3"
    awk -v n="$3" -v a="$1" -v b="$2" -v as="$shapeSeconds" -v am="$shapeKiB" -v bs="$seconds" -v bm="$peakKiB" 'BEGIN {
        ratio = (as == "-" || bs == "-" || bs == 0) ? "-" : sprintf("%.2fx", as / bs)
        printf "  %6d  %-7s %8s s CPU %7.1f MiB   %-7s %8s s CPU %7.1f MiB   %s\n", n, a, as, am / 1024, b, bs, bm / 1024, ratio }'
}

echo "load: $(uptime | sed 's/.*load average: //')"
for n in "$@"; do
    compare radio kids "$n"
    compare named unnamed "$n"
done
