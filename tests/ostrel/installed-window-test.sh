#!/bin/sh
# Installs the build into a new prefix and drives the installed Ostrel's window from the
# keyboard alone under Xvfb: the guide is installed with the documentation and F1 finds it
# there (or says why no viewer starts), Tab reaches every button, Space and Enter press
# them, Ctrl+R runs, and a template that is missing is said before the save dialog.
# Usage: installed-window-test.sh BUILD_DIR TEMPLATE   (run under an X server; exit 77 =
# skipped)
set -u
build=$1
template=$2
sh "$(dirname "$0")/../require-judges.sh" xdotool qpdf cmake || exit $?
[ -n "${DISPLAY:-}" ] || { echo "skipped: no X display (run under an X server)"; exit 77; }

. "$(dirname "$0")/window-support.sh"
start_scratch

# The layout of an install: the program alone in bin, its guide with the documentation.
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; exit 1; }
guide="$prefix/share/doc/ostrel/ユーザーズガイド.pdf"
[ -f "$guide" ] || fail "no guide at $guide"
[ "$(ls "$prefix/bin")" = Ostrel ] || fail "bin holds $(ls "$prefix/bin" | tr '\n' ' ')"
program=$prefix/bin/Ostrel

export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch" HOME="$scratch"
export OSTREL_FILE_ANSWERS="$scratch/answers" OSTREL_OPENER="$scratch/opener"
printf 'name,age,note\nTaro,20,a\nHanako,31,b\nJiro,40,c\n' >"$scratch/rows.csv"
printf 'name,age\nSaburo,50\n' >"$scratch/one.csv"
{ echo "name,age,note"; seq 1 100000 | sed 's/.*/n&,&,x/'; } >"$scratch/long.csv"

# The installed program merges on the command line: it finds the installed library.
"$program" "$template" "$scratch/rows.csv" "$scratch/line.pdf" || fail "the command line ended with $?"
[ "$(qpdf --show-npages "$scratch/line.pdf" 2>/dev/null)" = 3 ] || fail "command-line output pages"

# The window starts with a template that is missing and the three-row inset file; the
# dialogs are answered in turn from the answers file.
mkdir -p "$scratch/config/Ostrel"
printf '[FILES]\nTEMPLATE=%s\nINSET_CSV=%s\n' "$scratch/none.pdf" "$scratch/rows.csv" >"$scratch/config/Ostrel/Ostrel.ini"
open_answers
{ echo "$scratch/out"; echo "$scratch/second"; echo "$scratch/one.csv"; echo "$scratch/third";
  echo "$scratch/long.csv"; } >&4

"$program" & pids="$pids $!"
wait_for find_windows Ostrel >/dev/null || { echo "FAIL: no window"; exit 1; }
window=$(find_windows Ostrel | head -n 1)
focus_window

# From the template box: Tab, Tab, Tab, Tab reaches the run button (past the template's
# open button, the inset box and its open button); Enter presses it. The missing template
# is said at once, and no save dialog has taken an answer.
press Tab Tab Tab Tab Return
wait_for find_windows メッセージ >/dev/null || fail "no message for the missing template"
close_message || fail "Enter did not close the message box"
focus_window
[ ! -e "$scratch/out.pdf" ] || fail "a merge ran with a missing template"

# The template typed into its box (Shift+Tab goes back past the buttons), then Enter on the
# run button: the first answer is the output. Each key goes to the window in turn; a press
# of a button is followed until its action is over (act).
press shift+Tab shift+Tab shift+Tab shift+Tab ctrl+a
xdotool type "$template"
act $run_face Tab Tab Tab Tab Return || fail "Enter on the run button"
[ -s "$scratch/out.pdf" ] || fail "Enter on the run button made no output (the save dialog was asked before the check)"
[ "$(qpdf --show-npages "$scratch/out.pdf" 2>/dev/null)" = 3 ] || fail "output pages"

# Ctrl+R runs from anywhere in the window.
act $run_face ctrl+r || fail "Ctrl+R"
[ -s "$scratch/second.pdf" ] || fail "Ctrl+R made no output"

# Space on the inset file's open button (back from the run button), then Space on the run
# button: the one-row file gives one page.
act $inset_open_face shift+Tab space || fail "Space on the inset file's open button"
act $run_face Tab space || fail "Space on the run button"
[ -s "$scratch/third.pdf" ] || fail "Space on the open and run buttons made no output"
[ "$(qpdf --show-npages "$scratch/third.pdf" 2>/dev/null)" = 1 ] || fail "the inset file chosen with Space was not used"

# A long merge started with Enter, cancelled with Tab and Enter on the cancel button: a
# sound output with fewer pages, and the message box. Tab and Enter are sent while the save
# dialog waits for its answer: the window takes them as the merge begins, with the cancel
# button shown.
act $inset_open_face shift+Tab Return || fail "Enter on the inset file's open button"
press Tab Return
hold_answer "$scratch/long" || fail "Enter on the run button asked for no output"
xdotool key Tab Return getmouselocation >/dev/null
release_answer
wait_for find_windows メッセージ >/dev/null || fail "no message box after the cancel"
pages=$(qpdf --show-npages "$scratch/long.pdf" 2>/dev/null || echo 0)
[ "$pages" -ge 1 ] && [ "$pages" -lt 100000 ] || fail "cancelled output pages $pages"
close_message || fail "the message box after the cancel stays"
focus_window

# F1 while the opener cannot be started says so; once it can, F1 starts it with the
# installed guide.
press F1
wait_for find_windows メッセージ >/dev/null || fail "F1 without a viewer said nothing"
close_message || fail "the message box of F1 stays"
focus_window
cat >"$scratch/opener" <<OPENER
#!/bin/sh
echo "\$1" >>"$scratch/opened.txt"
OPENER
chmod +x "$scratch/opener"
press F1
wait_for test -s "$scratch/opened.txt" || fail "F1 started no viewer"
opened=$(head -n 1 "$scratch/opened.txt")
[ "$(realpath "$opened" 2>/dev/null)" = "$(realpath "$guide")" ] || fail "F1 opened \"$opened\", not the installed guide"

# Tab to the quit button and Space ends the program.
press Tab space
wait_for count_windows Ostrel 0 || fail "Space on the quit button left the window open"

[ $failures -eq 0 ] && echo "installed window test passed"
exit $failures
