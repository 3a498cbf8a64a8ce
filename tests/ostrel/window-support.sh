# Helpers of the window tests, sourced by them: finding Ostrel's windows by name under
# xdotool, waiting for a condition, counting failures, and keys sent to the window found
# ($window) and to the message box.
failures=0

# A scratch folder ($scratch), removed on exit, when the programs started ($pids) end too.
start_scratch() {
    scratch=$(mktemp -d)
    pids=""
    trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$scratch"' EXIT
}
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The visible windows named exactly $1 (xdotool's own name search misses UTF-8 names).
find_windows() {
    found=1
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id" && found=0
    done
    return $found
}
count_windows() { [ "$(find_windows "$1" | wc -l)" -eq "$2" ]; }
# wait_for CONDITION...: until the condition holds. The 120 s are only where a test gives
# up: a loaded machine running a sanitizer build may take that long, and a passing test
# never waits them out.
wait_for() {
    i=0
    while [ $i -lt 1200 ]; do "$@" && return 0; sleep 0.1; i=$((i + 1)); done
    return 1
}

press() { xdotool key --delay 100 "$@"; sleep 0.3; }
focus_window() { xdotool windowfocus --sync "$window"; sleep 0.3; }
# Answers the message box with Enter and waits until it has gone; with a PICTURE path, keeps
# a picture of the box there first.
close_message() {  # close_message [PICTURE]
    box=$(find_windows メッセージ | head -n 1)
    [ -n "$box" ] || return 1
    [ -z "${1:-}" ] || import -window "$box" "$1"
    xdotool windowfocus --sync "$box"; sleep 0.3
    press Return
    wait_for count_windows メッセージ 0
}
