# Helpers of the window tests, sourced by them: finding Ostrel's windows by name under
# xdotool, waiting for a condition, and counting failures.
failures=0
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
wait_for() {  # wait_for CONDITION...: up to 10 s
    i=0
    while [ $i -lt 100 ]; do "$@" && return 0; sleep 0.1; i=$((i + 1)); done
    return 1
}
