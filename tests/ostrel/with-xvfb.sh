#!/bin/sh
# Runs a command under a virtual X server of its own and exits with the command's status.
# The server picks a free display itself (-displayfd), so window tests run side by side,
# or by two builds at once, never start on the same display. It never resets (-noreset):
# a server resets each time its last client leaves (a program ends, a key is sent), and
# refuses a client that comes during the reset.
# Usage: with-xvfb.sh COMMAND [ARG...]
set -u
dir=$(mktemp -d)
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
# A test stopped from outside ends its server too.
trap 'exit 143' TERM INT
# The server writes its display there once it takes connections; a server that ends
# first ends the read with nothing.
display=""
read -r display <"$dir/display"
if [ -z "$display" ]; then
    echo "the virtual X server did not start:"
    cat "$dir/log"
    exit 1
fi
DISPLAY=:$display
export DISPLAY
"$@"
