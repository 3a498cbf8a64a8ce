#!/bin/sh
# Measures what opening a template or image costs when it holds much more than a merge
# uses (the inputs of make-hostile-templates.py): Ostrel merges three rows of the sample's
# CSV into each template, and drawn_rows draws each image on three copies of the sample
# template. Everything runs on one core (taskset). Prints one line per input: the result
# (0 or the failure's first line), seconds, peak resident memory.
# Usage: bench/hostile-templates.sh BUILD_DIR [NAME...]   (targets Ostrel and drawn_rows;
# NAME as make-hostile-templates.py takes it, all of them when none is given). A run is
# stopped after BENCH_TIMEOUT seconds (default 120) and reported as refused.
set -eu
build=${1:?usage: bench/hostile-templates.sh BUILD_DIR [NAME...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
sample="$here/../ostrel/sample"
program="$build/ostrel/Ostrel"
drawn="$build/bench/drawn_rows"
core=${BENCH_CORE:-1}
limit=${BENCH_TIMEOUT:-120}
[ -x "$program" ] || { echo "no $program: build the target Ostrel first" >&2; exit 1; }
[ -x "$drawn" ] || { echo "no $drawn: build the target drawn_rows first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hostile-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"

/usr/bin/python3 "$here/make-hostile-templates.py" "$sample/template.pdf" "$work" "$@"
head -n 4 "$sample/rows.csv" >"$work/rows.csv"

# Runs the command after LABEL on one core; prints LABEL, the result, seconds and peak memory.
measure() {
    label=$1
    shift
    if taskset -c "$core" /usr/bin/time -f "%e %M" -o "$work/time" timeout "$limit" "$@" >/dev/null 2>"$work/errors"; then
        result=ok
    else
        result="refused: $(head -n 1 "$work/errors")"
    fi
    # On a failure time writes "Command exited ..." before the figures.
    figures=$(tail -n 1 "$work/time")
    seconds=${figures% *} peakKiB=${figures#* }
    awk -v l="$label" -v s="$seconds" -v m="$peakKiB" -v r="$result" \
        'BEGIN { printf "%-18s %7.2f s, peak %7.1f MiB  %s\n", l, s, m / 1024, r }'
}

for input in "$work"/*.pdf; do
    [ -e "$input" ] || continue
    name=$(basename "$input" .pdf)
    measure "$name" "$program" "$input" "$work/rows.csv" "$work/out.pdf"
done
for input in "$work"/*.png "$work"/*.tif; do
    [ -e "$input" ] || continue
    measure "$(basename "$input")" "$drawn" "$sample/template.pdf" "$input" "$work/out.pdf" 3
done
