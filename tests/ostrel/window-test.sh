#!/bin/sh
# Drives Ostrel's window under Xvfb with xdotool: choosing both files through the
# (scripted) dialogs, a merge from the run button, hover looks, a second instance, F1
# with a recording opener, the version box, a cancel during a long merge, and the
# settings file after quitting from the menu.
# Usage: window-test.sh OSTREL TEMPLATE [REFERENCE.png]   (run under an X server; exit 77 =
# skipped). The window as it first shows is compared with REFERENCE within a tolerance;
# with OSTREL_UPDATE_REFERENCE=1 the picture is written to REFERENCE instead.
set -u
program=$1
template=$2
reference=${3:-}
sh "$(dirname "$0")/../require-judges.sh" xdotool import convert qpdf || exit $?
[ -n "${DISPLAY:-}" ] || { echo "skipped: no X display (run under an X server)"; exit 77; }

scratch=$(mktemp -d)
pids=""
# The recording viewer outlives the window by design: end it here too, whatever failed.
cleanup() {
    for p in $pids $(cut -d' ' -f1 "$scratch/opened.txt" 2>/dev/null); do kill "$p" 2>/dev/null; done
    rm -rf "$scratch"
}
trap cleanup EXIT
. "$(dirname "$0")/window-support.sh"

export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch" HOME="$scratch"
export OSTREL_FILE_ANSWERS="$scratch/answers" OSTREL_OPENER="$scratch/opener"
# The opener records its pid, whether it got SIGCHLD in its default state (a viewer must
# be able to wait for its own children) and its argument; then it stays as a viewer would.
cat >"$scratch/opener" <<OPENER
#!/usr/bin/python3
import os, signal, sys
state = "default" if signal.getsignal(signal.SIGCHLD) == signal.SIG_DFL else "changed"
with open("$scratch/opened.txt", "a") as out:
    out.write("%d %s %s\\n" % (os.getpid(), state, " ".join(sys.argv[1:])))
os.execvp("sleep", ["sleep", "600"])
OPENER
chmod +x "$scratch/opener"
printf 'name,age,note\nTaro,20,a\nHanako,31,b\nJiro,40,c\n' >"$scratch/rows.csv"
{ echo "name,age,note"; seq 1 100000 | sed 's/.*/n&,&,x/'; } >"$scratch/long.csv"
open_answers
{ echo "$template"; echo "$scratch/rows.csv"; echo "$scratch/out"; echo "$scratch/long.csv"; } >&4

"$program" & first=$!
pids="$pids $first"
wait_for find_windows Ostrel >/dev/null || { echo "FAIL: no window"; exit 1; }
window=$(find_windows Ostrel | head -n 1)
[ -n "$window" ] || { echo "FAIL: no window"; exit 1; }
wait_for window_drawn || fail "the window does not draw itself"

# The first look of the window (empty settings) against the reference picture: at most
# 1% of the pixels may differ by more than 10%.
if [ -n "$reference" ]; then
    import -window "$window" "$scratch/first.png"
    if [ "${OSTREL_UPDATE_REFERENCE:-0}" = 1 ]; then
        cp "$scratch/first.png" "$reference"
    else
        differing=$(compare -metric AE -fuzz 10% "$scratch/first.png" "$reference" null: 2>&1 | cut -d' ' -f1)
        [ "${differing%.*}" -le 1750 ] 2>/dev/null || fail "the window differs from $reference in $differing pixels"
    fi
fi

# Size of the window: the client area and the menu bar.
size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$size" = "648x270" ] || fail "window size $size"

# A second instance ends at once without a window.
"$program" & second=$!
wait_for ended $second || fail "the second instance still runs"
count_windows Ostrel 1 || fail "a second window appeared"

# Hover: the run button lightens under the mouse and returns when the mouse leaves.
is_colour $run_face "$plain_red" || fail "the run button is not plain: $(colour $run_face)"
wait_for lights $run_face || fail "the run button does not lighten under the mouse: $(colour $run_face)"
xdotool mousemove --window "$window" 100 $((10 + menu))
wait_for is_colour $run_face "$plain_red" || fail "the run button stays lit: $(colour $run_face)"

# Both files through the open buttons, then a merge to the chosen output ("out" + ".pdf").
# The message line changes as the merge begins (the cancel button shows over its top), so
# the output is looked at once the run button lights again: its action is over.
click_until $template_open_face $template_label || fail "the template's open button shows no file"
click_until $inset_open_face $inset_label || fail "the inset file's open button shows no file"
click_until $run_face $message_line || fail "the run button: no change on the message line"
wait_for lights $run_face || fail "the run button's merge does not end"
[ -s "$scratch/out.pdf" ] || fail "no output"
[ "$(qpdf --show-npages "$scratch/out.pdf" 2>/dev/null)" = "3" ] || fail "output pages"
qpdf --check "$scratch/out.pdf" >/dev/null 2>&1 || fail "output check"

# F1 starts the recording opener with the guide; the window does not wait for it.
xdotool key --window "$window" F1
wait_for grep -q 'ユーザーズガイド.pdf$' "$scratch/opened.txt" || fail "F1 opened nothing"
grep -q "^[0-9]* default " "$scratch/opened.txt" || fail "the viewer's SIGCHLD is not in its default state: $(cat "$scratch/opened.txt")"

# The version box from the menu; a key closes it.
xdotool key --window "$window" alt+h a
wait_for count_windows Ostrel 2 || fail "no version box"
about=$(find_windows Ostrel | grep -v "^$window\$" | head -n 1)
# The box closes on the key press, so sending the release fails: that error is expected.
xdotool key --window "${about:-$window}" Escape 2>/dev/null
wait_for count_windows Ostrel 1 || fail "the version box stays"

# A cancel during a long merge: a valid output with fewer pages, and the message box. The
# click on the cancel button is sent while the save dialog waits for its answer: the
# window takes it as the merge begins, with the cancel button shown.
click_until $inset_open_face $inset_label || fail "the inset file's open button shows no new file"
click_at $run_face
hold_answer "$scratch/long.pdf" || fail "the run button asked for no output"
xdotool mousemove --window "$window" $cancel_x $((cancel_y + menu)) click 1 getmouselocation >/dev/null
release_answer
wait_for find_windows メッセージ >/dev/null || fail "no message box after the cancel"
pages=$(qpdf --show-npages "$scratch/long.pdf" 2>/dev/null || echo 0)
[ "$pages" -ge 1 ] && [ "$pages" -lt 100000 ] || fail "cancelled output pages $pages"
qpdf --check "$scratch/long.pdf" >/dev/null 2>&1 || fail "cancelled output check"
box=$(find_windows メッセージ | head -n 1)
xdotool mousemove --window "$box" 316 145 click 1
wait_for count_windows メッセージ 0 || fail "the message box stays"

# Clicks that come while an action waits are taken in their order once it is over, each
# action after the one before it has ended: a button's new look draws itself without taking
# input, so two dialogs never take each other's answers. While the template's dialog waits,
# the inset file's open button and the template's are clicked: the inset file's dialog takes
# the next answer, the template's the one after it.
click_at $template_open_face
hold_answer "$scratch/first.pdf" || fail "the template's open button asked for no file"
xdotool mousemove --window "$window" $inset_open_face_x $((inset_open_face_y + menu)) click 1 \
    mousemove --window "$window" $template_open_face_x $((template_open_face_y + menu)) click 1 getmouselocation >/dev/null
release_answer
printf '%s\n%s\n' "$scratch/long.csv" "$template" >&4
wait_for answers_read || fail "the dialogs did not take both answers"

# Quit from the menu: the settings hold both files and the output folder.
xdotool key --window "$window" alt+f x
wait_for count_windows Ostrel 0 || fail "the window stays"
wait_for ended $first || fail "the program runs on without its window"
ini="$scratch/config/Ostrel/Ostrel.ini"
grep -qx "TEMPLATE=$template" "$ini" || fail "TEMPLATE in $(cat "$ini")"
grep -qx "INSET_CSV=$scratch/long.csv" "$ini" || fail "INSET_CSV in $(cat "$ini")"
grep -qx "OUTPUT_DIR=$scratch/" "$ini" || fail "OUTPUT_DIR in $(cat "$ini")"

# The viewer outlives the window: it is neither waited for nor ended.
viewer=$(cut -d' ' -f1 "$scratch/opened.txt" | head -n 1)
kill -0 "$viewer" 2>/dev/null || fail "the viewer was ended with the window"
kill "$viewer" 2>/dev/null

[ $failures -eq 0 ] && echo "window test passed"
exit $failures
