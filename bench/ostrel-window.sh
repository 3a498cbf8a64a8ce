#!/bin/sh
# Measures a merge from Ostrel's window against the same merge on the command line: the
# sample template and a CSV file of ROWS rows (default 200000) made on the fly. The window
# runs under a virtual X server (xvfb-run), starts the merge with Ctrl+R and is timed
# until its output is finished; prints both times, elapsed and processor, and the window's
# over the command line's.
# Fails loudly when an output lacks pages.
# Usage: bench/ostrel-window.sh BUILD_DIR [ROWS]   (best from a Release build of Ostrel)
set -eu
build=${1:?usage: bench/ostrel-window.sh BUILD_DIR [ROWS]}
rows=${2:-200000}
here=$(cd "$(dirname "$0")" && pwd)
program="$build/ostrel/Ostrel"
template="$here/../ostrel/sample/template.pdf"

fail() {
    echo "ostrel-window.sh: $*" >&2
    exit 1
}
[ -x "$program" ] || fail "no $program: build the target Ostrel first"
for tool in xvfb-run xdotool qpdf; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-window-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program keeps its lock, settings and dialog answers here, away from the user's own.
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" HOME="$work"
export OSTREL_FILE_ANSWERS="$work/answers"

# The sample's titles, every row different.
{ echo "name,company,amount,date"; seq 1 "$rows" | sed 's/.*/name &,company &,&,2026-01-15/'; } >"$work/rows.csv"
mkdir -p "$work/config/Ostrel"
printf '[FILES]\nTEMPLATE=%s\nINSET_CSV=%s\n' "$template" "$work/rows.csv" >"$work/config/Ostrel/Ostrel.ini"
echo "$work/window.pdf" >"$work/answers"

pages() {
    count=$(qpdf --show-npages "$1") || fail "qpdf cannot count the pages of $1"
    [ "$count" -eq "$rows" ] || fail "$1 has $count pages, not $rows"
}

# Both merges run in the same session under the virtual X server, the command line's while
# the window waits, so that a busy machine weighs on both alike. The window's output takes
# its name only when it is finished, so its appearance ends the merge.
window=$(xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    "$1" & program=$!
    id=""
    for i in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^Ostrel\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { kill "$program"; exit 1; }
    /usr/bin/time -f "%e %U %S" -o "$6" "$1" "$3" "$4" "$5" || { kill "$program"; exit 1; }
    xdotool windowfocus --sync "$id"
    # Its processor time in clock ticks, user and system, from /proc.
    ticks() { cut -d")" -f2 "/proc/$program/stat" | awk "{ print \$12 + \$13 }"; }
    begin=$(date +%s.%N) beginTicks=$(ticks)
    xdotool key --window "$id" ctrl+r
    while [ ! -e "$2" ]; do sleep 0.05; done
    echo "$begin $(date +%s.%N) $beginTicks $(ticks) $(getconf CLK_TCK)" |
        awk "{ printf \"%.2f %.2f\", \$2 - \$1, (\$4 - \$3) / \$5 }"
    kill "$program"
' sh "$program" "$work/window.pdf" "$template" "$work/rows.csv" "$work/line.pdf" "$work/time") ||
    fail "the window did not start, or the command line failed"
line=$(awk '{ printf "%.2f %.2f", $1, $2 + $3 }' "$work/time")
pages "$work/line.pdf"
pages "$work/window.pdf"

# Elapsed seconds and processor seconds of each: on a busy machine the second tells more.
echo "$line $window" | awk -v n="$rows" '{
    printf "%d rows: command line %.2f s (cpu %.2f s), window %.2f s (cpu %.2f s), window / command line %.2f (cpu %.2f)\n",
           n, $1, $2, $3, $4, $3 / $1, $4 / $2 }'
