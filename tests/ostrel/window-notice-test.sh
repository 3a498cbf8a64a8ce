#!/bin/sh
# Drives Ostrel's window under Xvfb for what it must tell and where the keyboard goes:
# the warnings of a merge shown in the message box after a merge that finished and after
# one that failed, F1 with an xdg-open that fails at once, fails later or succeeds, and
# the window during a merge: its boxes and their buttons take no input, and Tab stops at
# the cancel button only.
# Usage: window-notice-test.sh OSTREL TEMPLATE [SHOTS_DIR]   (run under an X server; exit 77
# = skipped). With SHOTS_DIR, the message boxes, the window after them and the focused
# cancel button are kept there as pictures, to be looked at.
set -u
program=$1
template=$2
shots=${3:-}
sh "$(dirname "$0")/../require-judges.sh" xdotool import convert qpdf || exit $?
[ -n "${DISPLAY:-}" ] || { echo "skipped: no X display (run under an X server)"; exit 77; }

. "$(dirname "$0")/window-support.sh"
start_scratch

export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch" HOME="$scratch"
export OSTREL_FILE_ANSWERS="$scratch/answers" PATH="$scratch/bin:$PATH"
unset OSTREL_OPENER
mkdir -p "$scratch/bin" "$scratch/config/Ostrel"
# Two titles name no field of the template, one of them twice.
printf 'name,zzz,note,yyy,yyy\nTaro,1,a,2,3\nHanako,4,b,5,6\n' >"$scratch/warned.csv"
{ echo "name,age,note"; seq 1 1000000 | sed 's/.*/n&,&,x/'; } >"$scratch/long.csv"
printf '[FILES]\nTEMPLATE=%s\nINSET_CSV=%s\n' "$template" "$scratch/warned.csv" >"$scratch/config/Ostrel/Ostrel.ini"
# The save dialog's answers in turn: a merge that finishes, one whose output folder is
# missing.
{ echo "$scratch/warned"; echo "$scratch/missing/out"; } >"$scratch/answers"

"$program" & first=$!
pids="$pids $first"
wait_for find_windows Ostrel >/dev/null || { echo "FAIL: no window"; exit 1; }
window=$(find_windows Ostrel | head -n 1)
# The message box's height: 196 for a text alone, more with a list of details under it.
box_height() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x//p'; }
# Where close_message keeps a picture of the box, with SHOTS_DIR.
picture() { [ -z "$shots" ] || echo "$shots/$1.png"; }
focus_window

# The warnings of the title row are listed under the result, whether the merge finished
# (the message line alone would say it finished normally) or failed.
# case | output made
while IFS='|' read -r name output; do
    press ctrl+r
    wait_for find_windows メッセージ >/dev/null || { fail "$name: no message box with the warnings"; continue; }
    box=$(find_windows メッセージ | head -n 1)
    [ "$(box_height "$box")" -gt 196 ] || fail "$name: the message box lists no warnings"
    close_message "$(picture "$name-warnings")" || fail "$name: the message box stays"
    focus_window
    [ -z "$shots" ] || import -window "$window" "$shots/$name-window.png"
    if [ -n "$output" ]; then
        [ "$(qpdf --show-npages "$output" 2>/dev/null)" = 2 ] || fail "$name: output pages"
    fi
done <<CASES
finished|$scratch/warned.pdf
failed|
CASES
[ ! -e "$scratch/missing" ] || fail "the failed merge made its output folder"

# F1 with an xdg-open on the PATH: one that ends with 3 (no viewer for PDF files), at once
# or after a while, is told with the guide's path; one that ends with 0 is not, and the
# window reaps it. The xdg-open that fails later waits until the test lets it go on, once
# the window has shown that it goes on meanwhile (its run button lights under the mouse).
# case | xdg-open's body | message box
mkfifo "$scratch/go"
while IFS='|' read -r name body boxes; do
    printf '#!/bin/sh\necho $$ >"%s/opener.pid"\n%s\n' "$scratch" "$body" >"$scratch/bin/xdg-open"
    chmod +x "$scratch/bin/xdg-open"
    rm -f "$scratch/opener.pid"
    press F1
    wait_for test -s "$scratch/opener.pid" || { fail "$name: F1 started no xdg-open"; continue; }
    opener=$(cat "$scratch/opener.pid")
    if [ "$name" = "fails later" ]; then
        wait_for lights $run_face || fail "$name: the window waits for xdg-open"
        xdotool mousemove --window "$window" 100 $((10 + menu))
        count_windows メッセージ 0 || fail "$name: a message box while xdg-open runs"
        timeout 120 sh -c 'echo go >"$1"' - "$scratch/go" || fail "$name: xdg-open does not read"
    fi
    if [ "$boxes" = 1 ]; then
        wait_for find_windows メッセージ >/dev/null || { fail "$name: F1 said nothing of the failed xdg-open"; continue; }
        close_message "$(picture "guide-$(echo "$name" | tr ' ' '-')")" || fail "$name: the message box stays"
        focus_window
    else
        # The window tells a failed xdg-open as it reaps it; once reaped, and once the
        # window has handled the mouse since (its run button lights, which no message box
        # over it would let happen), no message box comes.
        wait_for sh -c '[ -z "$(ps -o stat= -p "$1" 2>/dev/null)" ]' - "$opener" || fail "$name: xdg-open was not reaped"
        wait_for lights $run_face || fail "$name: the window does not take the mouse after xdg-open"
        xdotool mousemove --window "$window" 100 $((10 + menu))
        count_windows メッセージ 0 || fail "$name: a message box for an xdg-open that succeeded"
    fi
done <<CASES
fails at once|exit 3|1
fails later|read go <"$scratch/go"; exit 3|1
succeeds|exit 0|0
CASES

# During a merge the boxes and their open buttons take no input and look inactive, the run
# button is greyed as the quit button is, and Tab stops at the cancel button only: a merge
# started from the template box, then Tab and a key, leaves both paths as they were (the
# key would have replaced the inset box's path, which Tab selects), and Space after the Tab
# cancels the merge. Each step waits on what the window shows. The merge has begun once
# every button shows busy, the quit button last; the program is then stopped while the
# window is looked at and the keys are queued, so that the cancel lands near the merge's
# start whatever the speed of the machine.
press alt+f x
wait_for count_windows Ostrel 0 || fail "the window stays"
# One window at a time: a second program would end at once while the first still runs.
wait_for ended $first || fail "the program runs on without its window"
printf '[FILES]\nTEMPLATE=%s\nINSET_CSV=%s\n' "$template" "$scratch/long.csv" >"$scratch/config/Ostrel/Ostrel.ini"
echo "$scratch/long" >"$scratch/answers"
"$program" & second=$!
pids="$pids $second"
wait_for find_windows Ostrel >/dev/null || { echo "FAIL: no window again"; exit 1; }
window=$(find_windows Ostrel | head -n 1)
wait_for is_colour 560 55 "$white" || fail "the template box is not drawn as one that takes input: $(colour 560 55)"
focus_window
xdotool key ctrl+r
wait_for is_colour 510 198 190,190,190 || fail "the quit button is not greyed during the merge: $(colour 510 198)"
kill -STOP $second
isnt_colour $cancel_face "$white" || fail "no cancel button during the merge"
[ -z "$shots" ] || import -window "$window" "$shots/merging.png"
for box in "560 55" "560 123"; do
    isnt_colour $box "$white" || fail "a path box at $box looks as if it took input during the merge"
done
is_colour 370 198 190,190,190 || fail "the run button is not greyed during the merge: $(colour 370 198)"
xdotool key Tab x space getmouselocation >/dev/null
kill -CONT $second
if wait_for find_windows メッセージ >/dev/null; then
    close_message "$(picture cancelled)" || fail "the message box after the cancel stays"
    pages=$(qpdf --show-npages "$scratch/long.pdf" 2>/dev/null || echo 0)
    [ "$pages" -ge 1 ] && [ "$pages" -lt 1000000 ] || fail "cancelled output pages $pages"
else
    fail "Space after Tab did not cancel the merge"
    xdotool mousemove --window "$window" 306 $((179 + menu)) click 1
    wait_for find_windows メッセージ >/dev/null && close_message
fi
focus_window
wait_for is_colour 560 55 "$white" || fail "the template box is not drawn as one that takes input after the merge"
press alt+f x
wait_for count_windows Ostrel 0 || fail "the window stays after the merge"
ini="$scratch/config/Ostrel/Ostrel.ini"
wait_for grep -q "^INSET_CSV=" "$ini"
grep -qx "TEMPLATE=$template" "$ini" || fail "the template box changed during the merge: $(grep TEMPLATE "$ini")"
grep -qx "INSET_CSV=$scratch/long.csv" "$ini" || fail "the inset box changed during the merge: $(grep INSET_CSV "$ini")"

[ $failures -eq 0 ] && echo "window notice test passed"
exit $failures
