#!/bin/sh
# Runs a command under a virtual X server of its own and exits with the command's status.
# The server picks a free display itself (-displayfd), so window tests run side by side,
# or by two builds at once, never start on the same display.
# Usage: with-xvfb.sh COMMAND [ARG...]
set -u
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
i=0
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ $i -ge 200 ]; then
        echo "the virtual X server did not start:"
        cat "$dir/log"
        exit 1
    fi
    sleep 0.05
    i=$((i + 1))
done
DISPLAY=:$(head -n 1 "$dir/display")
export DISPLAY
"$@"
