# Helpers of the window tests, sourced by them: finding Ostrel's windows by name under
# xdotool, waiting for what a window shows, counting failures, and keys sent to the window
# found ($window) and to the message box. No step waits a fixed time: each waits for
# something it sees (a window, a colour of a window, a file, a process that ended).
failures=0
menu=25   # the menu bar above the client area of the main window
white=255,255,255
plain_red=167,63,63   # a button's face, plain
lit_red=214,96,96     # a button's face under the mouse
# Points of the main window's client area on the faces of its buttons, clear of their
# captions and of the frame that marks the keyboard's focus.
template_open_face_x=617 template_open_face_y=54
template_open_face="$template_open_face_x $template_open_face_y"
inset_open_face_x=617 inset_open_face_y=122
inset_open_face="$inset_open_face_x $inset_open_face_y"
run_face="368 198"
cancel_x=282 cancel_y=179
cancel_face="$cancel_x $cancel_y"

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
    deadline=$(($(date +%s) + 120))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
# Whether process $1 has ended: gone, or a zombie that its parent has not reaped yet.
ended() {
    case $(ps -o stat= -p "$1" 2>/dev/null) in
    "" | Z*) return 0 ;;
    esac
    return 1
}

# The colour "R,G,B" of the point X,Y of window WINDOW (its client area, below the menu bar,
# for the main window).
window_colour() {  # window_colour WINDOW X Y
    import -window "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3/p'
}
colour() { window_colour "$window" "$1" $(($2 + menu)); }
is_colour() { [ "$(colour "$1" "$2")" = "$3" ]; }
isnt_colour() { c=$(colour "$1" "$2") && [ -n "$c" ] && [ "$c" != "$3" ]; }

click_at() { xdotool mousemove --window "$window" "$1" $(($2 + menu)) click 1; }  # click_at X Y
# A summary of the pixels of the rectangle W x H at X,Y of the main window's client area,
# and whether it changed from an earlier one.
pixels() { import -window "$window" -crop "$3x$4+$1+$(($2 + menu))" -depth 8 txt:- 2>/dev/null | cksum; }
changed() { p=$(pixels "$1" "$2" "$3" "$4") && [ "$p" != "$5" ]; }  # changed X Y W H BEFORE
# click_until X Y AREA: clicks the button at client point X,Y and waits until the area
# (X Y W H of the client area) shows what the click changes: the name of a file chosen, the
# result of a merge. A click cannot be followed by the button's looks: the window lights
# the button under the mouse again as the click's action ends.
click_until() {  # click_until X Y AX AY AW AH
    before=$(pixels "$3" "$4" "$5" "$6")
    click_at "$1" "$2"
    wait_for changed "$3" "$4" "$5" "$6" "$before"
}
template_label="272 20 340 18"
inset_label="272 88 340 18"
message_line="40 188 310 20"

# The main window has drawn itself: its footer band shows. The window draws all its
# controls into one picture that it then shows at once, so the rest shows too.
window_drawn() { is_colour 640 236 "$plain_red"; }

# lights X Y: moves the mouse onto the point X,Y of a button's face, one pixel aside from
# where the last look put it (so that every look is a movement the window sees), and tells
# whether the button shows its look under the mouse. A button lights only in its plain
# look: neither busy during a merge nor pressed while its own action runs.
nudge=0
lights() {
    nudge=$((1 - nudge))
    xdotool mousemove --window "$window" $(($1 + nudge)) $(($2 + menu)) &&
        is_colour "$1" "$2" "$lit_red"
}
# act X Y KEY...: presses the button whose face shows at X,Y with KEYs sent to the focused
# window, and waits until its action is over, a merge included. The mouse rests on the
# button first, so the button is lit (the mouse only looks: it presses nothing); the press
# turns it to its pressed look, and it lights again only once the action is over and the
# window has handled every event sent before. The mouse then leaves it.
act() {
    x=$1 y=$2
    shift 2
    wait_for lights "$x" "$y" || { echo "the button at $x,$y does not light under the mouse"; return 1; }
    xdotool key "$@"
    wait_for isnt_colour "$x" "$y" "$lit_red" || { echo "the button at $x,$y was not pressed"; return 1; }
    wait_for lights "$x" "$y" || { echo "the action of the button at $x,$y does not end"; return 1; }
    xdotool mousemove --window "$window" 100 $((10 + menu))
}

# The file dialogs' answers through a pipe ($scratch/answers, held open here as descriptor 4),
# so that a dialog can be kept waiting: hold_answer PATH gives the next dialog all of PATH
# but its last character and returns once the program has read that much. The program
# then waits in the dialog, taking no event of its windows, until release_answer gives it
# the rest. Input sent meanwhile (by one xdotool that ends with a question to the X server,
# so that the server has passed the input on before the answer is released) is taken as
# the merge the answer starts begins.
open_answers() {
    mkfifo "$scratch/answers"
    exec 4<>"$scratch/answers"
}
answers_read() { ! bash -c 'read -t 0 -u 4' 2>/dev/null; }
hold_answer() {
    held=$1
    printf '%s' "${held%?}" >&4
    wait_for answers_read
}
release_answer() { printf '%s\n' "${held#"${held%?}"}" >&4; }

press() { xdotool key "$@"; }
# The keyboard's events go to the main window from here on; they come to it in the order
# they are sent, after the focus.
focus_window() { xdotool windowfocus --sync "$window"; }
# Answers the message box with Enter and waits until it has gone; with a PICTURE path, keeps
# a picture of the box there first, once the box has drawn itself (its band shows).
close_message() {  # close_message [PICTURE]
    box=$(find_windows メッセージ | head -n 1)
    [ -n "$box" ] || return 1
    if [ -n "${1:-}" ]; then
        wait_for box_drawn "$box"
        import -window "$box" "$1"
    fi
    xdotool windowfocus --sync "$box" && xdotool key Return
    wait_for count_windows メッセージ 0
}
box_drawn() { [ "$(window_colour "$1" 600 20)" = "$plain_red" ]; }
